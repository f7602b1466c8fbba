// The demo game as the build makes it, played with the keyboard alone from
// the opening to the ending and back to the title, through every screen:
// the in-game menu, saving, the text history, the settings, the galleries
// with a picture viewed, the sound mode, loading from the title, the title
// question and the quit question. The log's screen changes show the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

class DemoPlaythrough : public ::testing::Test {
  protected:
    DemoPlaythrough() { fs::copy(ADVPLAY_DEMO_GAME, dir_.path(), fs::copy_options::recursive); }

    testsupport::ProcessResult Run(int frames, const std::string& input) {
        const fs::path file = dir_.path() / "input.txt";
        testsupport::WriteFile(file, input);
        return testsupport::RunProcess(
            ADVPLAY_EXE,
            {"--game", dir_.path().string(), "--headless", "--log-stderr", "--frame-ms", "16",
             "--frames", std::to_string(frames), "--input", file.string()},
            dir_.path(), {{"XDG_RUNTIME_DIR", runtime_.path().string()}}, 300);
    }

    // Every text of `expected` in the log, in that order.
    static void ExpectInOrder(const testsupport::ProcessResult& result,
                              const std::vector<std::string>& expected) {
        const std::vector<std::string> lines = LogLines(result.err);
        std::size_t at = 0;
        for (const std::string& text : expected) {
            while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
            ASSERT_LT(at, lines.size()) << "\"" << text << "\" missing or out of order\n"
                                        << result.err;
        }
    }

    testsupport::TempDir dir_, runtime_;
};

// Key presses, one every `step` frames from `first`, as --input lines.
std::string Keys(int first, int step, const std::vector<std::string>& keys) {
    std::string lines;
    for (const std::string& key : keys) {
        lines += std::to_string(first) + " key " + key + "\n";
        first += step;
    }
    return lines;
}

TEST_F(DemoPlaythrough, KeyboardAloneFromTheOpeningToTheEndingAndThroughEveryScreen) {
    // First run: the opening skipped, a new game, a few pages, the menu's
    // save button saving in the first slot, the history paged back and
    // forth, the settings from the menu, then the story held on Ctrl
    // (Return for the choices) to its ending, which Escape closes.
    std::string input = Keys(2, 1, {"Escape"}) + Keys(10, 1, {"Return"});
    input += Keys(60, 20, {"Return", "Return", "Return", "Return", "Return"});
    input += Keys(200, 30, {"Backspace", "Right", "Return", "Return", "Escape", "Escape"});
    input += Keys(400, 10, {"PageUp", "PageUp", "PageDown", "Escape"});
    input += Keys(460, 30, {"Backspace", "Left", "Left", "Return", "Down", "Escape", "Escape"});
    input += "700 keydown Left Ctrl\n";
    for (int frame = 710; frame < 2400; frame += 10)
        input += std::to_string(frame) + " key Return\n";
    input += "2400 keyup Left Ctrl\n2420 key Escape\n";
    const testsupport::ProcessResult first = Run(2700, input);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ExpectInOrder(first, {"the opening was skipped", "screen mode 6 -> 2", "screen mode 2 -> 3",
                          "saved to SAVE/0.dat", "screen mode 3 -> 2", "screen mode 2 -> 5",
                          "screen mode 5 -> 2", "screen mode 2 -> 4", "screen mode 4 -> 2",
                          "Load Script [afternoon.scp]", "ending.ogg", "screen mode 2 -> 6"});
    EXPECT_TRUE(fs::exists(dir_.path() / "SAVE" / "0.bmp"));
    EXPECT_TRUE(fs::exists(dir_.path() / "system.dat"));

    // Second run, with what the first one kept: the CG gallery with its
    // first picture viewed (a click ends the view), the memories gallery,
    // the sound mode playing a piece, loading the saved game from the
    // title, the menu's title question answered yes, then the quit question
    // answered yes, which ends the run before its last frame.
    input = Keys(2, 1, {"Escape"});
    input += Keys(10, 10, {"Down", "Down", "Return"});
    input += Keys(50, 20, {"Right", "Return"}) + Keys(130, 50, {"Return", "Escape"});
    input += Keys(220, 10, {"Down", "Return"}) + Keys(250, 1, {"Escape"});
    input += Keys(280, 10, {"Down", "Return", "Right", "Return"}) + Keys(330, 1, {"Escape"});
    input += Keys(360, 10, {"Up", "Up", "Up", "Return"}) + Keys(410, 1, {"Return"});
    input += Keys(450, 30, {"Backspace", "Left", "Return", "Left", "Return"});
    input += Keys(620, 10, {"Up", "Up", "Return"}) + Keys(660, 20, {"Left", "Return"});
    const testsupport::ProcessResult second = Run(900, input);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ExpectInOrder(second, {"the opening was skipped", "screen mode 6 -> 8", "screen mode 8 -> 2",
                           "screen mode 2 -> 8", "screen mode 8 -> 6", "screen mode 6 -> 9",
                           "screen mode 9 -> 6", "screen mode 6 -> 12", "playing SOUND\\BGM\\",
                           "screen mode 12 -> 6", "screen mode 6 -> 3", "loaded SAVE/0.dat",
                           "screen mode 3 -> 2", "screen mode 2 -> 6", "frames: 680 run"});
    for (const char* broken : {"Load fail", "no such picture", "no such script"})
        EXPECT_EQ(second.err.find(broken), std::string::npos) << broken;
}

}  // namespace
