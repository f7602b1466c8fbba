/*
 * Runs the real engine headless through GameFixture and checks what a run leaves behind: its exit
 * code, stderr, the log file next to the program, text.dat, screenshots and input records. Each
 * test builds a fixture, writes an input script where needed, runs with "--frame-ms 16" and a
 * timeout, then reads the results. UniqueLogPrefix keeps log files apart by test name and process
 * id and deletes them before and after a case. ReadPng decodes screenshots with PngDecoder into
 * 8-bit RGB rows, so pixel size and colour can be checked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "GameFixture.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PngReader.h"

namespace {
namespace fs = std::filesystem;

// Log files of one prefix next to the program, whatever their date.
std::vector<fs::path> LogFilesOf(const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(ProgramDir())) {
        std::string name = e.path().filename().string();
        // rfind at position 0 only tests the start of the name, and the "_20" that must follow the
        // prefix stops a longer name from matching: with prefix "a", "ab_20x.log" is skipped.
        if (name.rfind(prefix + "_20", 0) == 0 && e.path().extension() == ".log")
            found.push_back(e.path());
    }
    return found;
}

// A log prefix no other test or run uses; its files are removed on both ends.
class UniqueLogPrefix {
  public:
    // The process id keeps concurrent test processes apart, and removing files here clears
    // anything an earlier run with the same prefix left.
    explicit UniqueLogPrefix(const std::string& test)
        : prefix_("e2e_input_" + test + "_" + std::to_string(::getpid())) {
        RemoveFiles();
    }
    ~UniqueLogPrefix() { RemoveFiles(); }
    const std::string& str() const { return prefix_; }

  private:
    void RemoveFiles() const {
        for (const fs::path& p : LogFilesOf(prefix_)) fs::remove(p);
    }
    std::string prefix_;
};

TEST(InputE2E, LogIsWrittenOnlyWhenSAndWAreHeldAtTheEnd) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::string> extra;
        bool written;
    } cases[] = {
        {"held at the window's close", "1 keydown S\n1 keydown W\n3 quit\n", {}, true},
        {"held at the quit request", "1 keydown W\n2 keydown S\n", {"--frames", "4"}, true},
        {"W released first", "1 keydown S\n1 keydown W\n2 keyup W\n4 quit\n", {}, false},
        {"S alone", "1 keydown S\n3 quit\n", {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n gives each case its own prefix ("log0" to "log3"), so one case never counts another
        // case's files.
        UniqueLogPrefix prefix("log" + std::to_string(n++));
        GameFixture game;
        game.SetLogPrefix(prefix.str());
        game.Build();
        fs::path input = game.WriteFile("input.txt", c.script);
        std::vector<std::string> args = {"--frame-ms", "16", "--input", input.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = game.Run(args, 60);
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
        std::vector<fs::path> files = LogFilesOf(prefix.str());
        // For the unwritten cases, any file under the prefix is a failure, whatever its date.
        if (!c.written) {
            EXPECT_TRUE(files.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.what;
        // The log is stored in Shift-JIS, so the expected lines are converted with Sjis before the
        // search, and Utf8 turns them back for the failure message.
        std::string log = app::DecodeLogFile(testsupport::ReadFile(files[0]));
        for (const std::string& line :
             {platform::Sjis(
                  "[ : 0] テストゲーム Version 1.00 BUILD 1 (2007/12/06)を起動しました。\n"),
              platform::Sjis("[ : 0] フルインストール\n"), std::string("[ : 0] Enter mainloop\n")})
            EXPECT_NE(log.find(line), std::string::npos) << c.what << ": " << platform::Utf8(line);
    }
}

TEST(InputE2E, ScriptedQuitTakesTheCloseRoadAndSavesReadText) {
    GameFixture game;
    game.Build();
    fs::path input = game.WriteFile("input.txt", "# the player closes the window\n3 quit\n");
    auto r = game.Run({"--frame-ms", "16", "--input", input.string(), "--frames", "100"}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(game.dir() / "text.dat"));

    // The quit request of the frame limit saves nothing.
    GameFixture other;
    other.Build();
    // With no --input, the only quit is the one the frame limit raises after frame 3.
    auto q = other.Run({"--frame-ms", "16", "--frames", "3"}, 60);
    ASSERT_EQ(q.exitCode, 0) << q.err;
    EXPECT_FALSE(fs::exists(other.dir() / "text.dat"));
}

// The decoded picture of a PNG file, RGB rows top first.
struct Picture {
    int width = 0, height = 0, colorType = -1;
    std::vector<std::uint8_t> rgb;
};

Picture ReadPng(const fs::path& path) {
    Picture pic;
    std::string file = testsupport::ReadFile(path);
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    PngDecoder png(bytes);
    // When the header cannot be read, width and height stay 0 and colorType stays -1, so every
    // check on the picture fails.
    if (!png.ReadHeader()) return pic;
    pic.width = png.Width();
    pic.height = png.Height();
    pic.colorType = png.ColorType();
    // Only 8-bit RGB is decoded. Any other form leaves rgb empty, and the size ASSERT stops that
    // case.
    if (pic.colorType != PNG_COLOR_TYPE_RGB || png.BitDepth() != 8) return pic;
    png.KeepSamples();
    // For 800 x 600 this is 1,440,000 bytes; each row pointer steps 2,400 bytes further.
    pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height * 3);
    std::vector<std::uint8_t*> rows;
    for (int y = 0; y < pic.height; ++y)
        rows.push_back(pic.rgb.data() + static_cast<size_t>(y) * pic.width * 3);
    // A failed decode clears the pixels, so a partly filled buffer never passes the black check.
    if (!png.ReadImage(rows.data(), static_cast<size_t>(pic.width) * 3)) pic.rgb.clear();
    return pic;
}

TEST(InputE2E, ScreenshotsAreBlack800x600RgbPngs) {
    GameFixture game;
    game.Build();
    // Frame 4 is the last one: the quit request ends the run after it.
    auto r = game.Run({"--frame-ms", "16", "--frames", "4", "--screenshot", "2:first.png",
                       "--screenshot", "4:last.png"},
                      60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"first.png", "last.png"}) {
        Picture pic = ReadPng(game.dir() / name);
        EXPECT_EQ(pic.width, 800) << name;
        EXPECT_EQ(pic.height, 600) << name;
        EXPECT_EQ(pic.colorType, PNG_COLOR_TYPE_RGB) << name;
        ASSERT_EQ(pic.rgb.size(), 800u * 600u * 3u) << name;
        // Black means every byte of every channel is zero.
        EXPECT_EQ(std::count(pic.rgb.begin(), pic.rgb.end(), 0), static_cast<long>(pic.rgb.size()))
            << name << " is not black";
    }
    // Fails on any file in the game folder whose name still contains ".tmp" after the run.
    for (const auto& e : fs::directory_iterator(game.dir()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "left behind: " << e.path();
}

// A requested picture that is not there at the end fails the run (exit 2)
// and is named on stderr; the run still goes to its end and writes the
// pictures it can.
TEST(InputE2E, MissingScreenshotFailsTheRunNamingIt) {
    GameFixture game;
    game.Build();
    // Because taken.png is a folder, writing the picture to that path fails, and the folder must
    // still be there afterwards.
    fs::create_directories(game.dir() / "taken.png");  // a folder where the file should go
    struct Case {
        std::string request;
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {"9:never.png", "never.png", "the run ended before frame 9"},
        {"3:no-such-folder/shot.png", "no-such-folder/shot.png", "cannot write the file"},
        {"3:taken.png", "taken.png", "cannot write the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // good.png is removed first, so its presence proves that this run wrote it despite the
        // failing request.
        fs::remove(game.dir() / "good.png");
        auto r = game.Run({"--frame-ms", "16", "--frames", "4", "--screenshot", "2:good.png",
                           "--screenshot", c.request},
                          60);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // The path in the message follows a "/", which is why the search starts with one.
        EXPECT_NE(r.err.find("/" + c.path + " not written: " + c.why), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(game.dir() / "good.png"));
        EXPECT_TRUE(fs::is_directory(game.dir() / "taken.png"));
    }
}

TEST(InputE2E, MalformedInputStopsStartUpNamingTheLine) {
    GameFixture game;
    game.Build();
    fs::path input = game.WriteFile("input.txt", "# fine\n1 keydown S\n2 press Return\n3 quit\n");
    auto r = game.Run({"--frame-ms", "16", "--input", input.string()}, 30);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(input.string() + ":3: unknown event 'press'"), std::string::npos) << r.err;
    // "Enter mainloop" missing from stderr shows that start-up stopped before the main loop.
    EXPECT_EQ(r.err.find("Enter mainloop"), std::string::npos);

    // A missing input file also ends the run with exit 2 and names the file.
    auto missing = game.Run({"--input", (game.dir() / "none.txt").string()}, 30);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

TEST(InputE2E, AltReturnSwitchesDisplayModeAndTheRunEndsCleanly) {
    GameFixture game;
    game.Build();
    // Into full screen at frame 2, back to the window at frame 5.
    fs::path input = game.WriteFile(
        "input.txt",
        "1 keydown Left Alt\n2 key Return\n3 move 799 599\n5 key Return\n6 keyup Left Alt\n"
        "7 click 400 300\n9 quit\n");
    // The shot at frame 3 is taken in full screen and the one at frame 8 in the window; both must
    // still be 800 x 600.
    auto r = game.Run({"--frame-ms", "16", "--integer-scale", "--input", input.string(),
                       "--screenshot", "3:full.png", "--screenshot", "8:window.png"},
                      60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("present failed"), std::string::npos) << r.err;
    for (const char* name : {"full.png", "window.png"}) {
        Picture pic = ReadPng(game.dir() / name);
        EXPECT_EQ(pic.width, 800) << name;
        EXPECT_EQ(pic.height, 600) << name;
    }
}

// The first frame's pointer as the recorder wrote it.
bool FirstMove(const std::string& record, int* x, int* y) {
    // The search needs a newline before the "1 move" line. sscanf starts at that newline, and the
    // function is true only when both numbers parse.
    std::size_t at = record.find("\n1 move ");
    return at != std::string::npos && std::sscanf(record.c_str() + at, "\n1 move %d %d", x, y) == 2;
}

TEST(InputE2E, PointerOverTheBarsIsOutsideThePicture) {
    // Headless, the pointer rests at the window's top left corner. Full
    // screen on the larger desktop with whole-number scaling leaves bars
    // around the picture; the corner is on them.
    GameFixture game;
    game.Build();
    fs::path record = game.dir() / "record.txt";
    auto r = game.Run({"--frame-ms", "16", "--frames", "2", "--record", record.string(), "-full",
                       "--integer-scale"},
                      60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int x = 0, y = 0;
    ASSERT_TRUE(FirstMove(testsupport::ReadFile(record), &x, &y)) << testsupport::ReadFile(record);
    // A negative coordinate means the corner lies on a bar to the left of or above the picture.
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);

    // In the window the picture fills the client area: the corner is (0, 0).
    auto w = game.Run({"--frame-ms", "16", "--frames", "2", "--record", record.string()}, 60);
    ASSERT_EQ(w.exitCode, 0) << w.err;
    ASSERT_TRUE(FirstMove(testsupport::ReadFile(record), &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(InputE2E, RecordedInputReplaysToTheSameRecord) {
    GameFixture game;
    game.Build();
    fs::path input = game.WriteFile(
        "input.txt",
        "1 keydown Left Ctrl\n2 key Page Up\n3 click 10 20\n4 rclick -5 700\n5 wheel -2\n"
        "6 focus off\n7 focus on\n8 keyup Left Ctrl\n8 keydown S\n9 mousedown middle\n"
        "10 mouseup middle\n12 quit\n");
    fs::path first = game.dir() / "first.txt", second = game.dir() / "second.txt";
    auto a =
        game.Run({"--frame-ms", "16", "--input", input.string(), "--record", first.string()}, 60);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // The first record is replayed as input, so the recorder's output must itself be valid input
    // and reproduce itself byte for byte.
    auto b =
        game.Run({"--frame-ms", "16", "--input", first.string(), "--record", second.string()}, 60);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    std::string recorded = testsupport::ReadFile(first);
    EXPECT_EQ(testsupport::ReadFile(second), recorded);
    // The recorder splits "key Page Up" into a keydown at 2 and a keyup at 3, writes "click 10 20"
    // as a mousedown plus a move at 3, and keeps out-of-range coordinates such as -5 as given.
    for (const char* line :
         {"\n1 keydown Left Ctrl\n", "\n2 keydown PageUp\n", "\n3 keyup PageUp\n",
          "\n3 mousedown left\n", "\n3 move 10 20\n", "\n4 move -5 700\n", "\n5 wheel -2\n",
          "\n6 focus off\n", "\n12 quit\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << "in\n" << recorded;
}

}  // namespace
