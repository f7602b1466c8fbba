// Scripts that loop without ending a turn, run by the real engine: every
// requested frame is still drawn, and the log keeps the engine's memory flat
// however long such a loop runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/Log.h"

namespace {
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

TEST(ScriptLoopE2E, AJumpOverManyBlankLinesDrawsEveryFrameAndSaysSoOnce) {
    // Every jump back runs over 100 000 lines holding one blank: some 600 000
    // tokens a round, several frames' worth of work.
    std::string script = "top: \r\n";
    for (int i = 0; i < 100000; ++i) script += " \r\n";
    script += "@jump *top\r\n";
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", script);
    game.Build();
    auto r = game.Run({"--frame-ms", "16", "--frames", "40", "--screenshot", "38:late.png"}, 90);
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    EXPECT_FALSE(ReadScreenshot(game.dir() / "late.png").Empty()) << "frame 38 was not drawn";
    const std::vector<std::string> lines = LogLines(r.err);
    EXPECT_EQ(CountLines(lines, "without ending a turn"), 1);
    // The loop goes round: its jump is logged (later rounds are folded).
    EXPECT_GE(CountLines(lines, "JUMP"), 1);
}

// One of the unknown words of the logging loop.
std::string Word(int i) {
    return std::to_string(i) + std::string(200, 'x');
}

// A game whose story logs some 90 KB in 300 distinct lines every second
// frame for ever: unknown words, then a wait that ends the turn.
class LoggingLoopGame {
  public:
    static constexpr int kWords = 300;

    LoggingLoopGame() {
        std::string script = "top:\r\n";
        for (int i = 0; i < kWords; ++i) script += Word(i) + "\r\n";
        script += "@wait 1\r\n@jump *top\r\n";
        game_.AddText("system", "SCP\\startup.scp", script);
        game_.SetLogPrefix(prefix_);
        game_.Build();
    }
    ~LoggingLoopGame() { RemoveLogFiles(); }

    // Runs that many frames without echoing the log; S and W are held at the
    // end, so the log file is written.
    testsupport::ProcessResult Run(int frames) {
        RemoveLogFiles();
        const fs::path input =
            game_.WriteFile("input.txt", std::to_string(frames - 2) + " keydown S\n" +
                                             std::to_string(frames - 2) + " keydown W\n");
        return testsupport::RunProcess(
            ADVPLAY_EXE,
            {"--game", game_.dir().string(), "--headless", "--start", "--frame-ms", "16",
             "--frames", std::to_string(frames), "--input", input.string()},
            game_.dir(), {{"XDG_RUNTIME_DIR", game_.runtimeDir().string()}}, 240);
    }

    std::vector<fs::path> LogFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(ProgramDir())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix_ + "_20", 0) == 0 && e.path().extension() == ".log")
                found.push_back(e.path());
        }
        return found;
    }

  private:
    void RemoveLogFiles() const {
        for (const fs::path& p : LogFiles()) fs::remove(p);
    }

    std::string prefix_ = "e2e_loop_" + std::to_string(::getpid());
    GameFixture game_;
};

TEST(ScriptLoopE2E, ALoggingLoopKeepsMemoryAndTheLogFileBounded) {
    LoggingLoopGame game;
    // About 4 MB of log with the lines' bookkeeping: the baseline.
    auto shortRun = game.Run(100);
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err.substr(0, 2000);
    // About 90 MB of log: far past the bound.
    auto longRun = game.Run(2000);
    ASSERT_EQ(longRun.exitCode, 0) << longRun.err.substr(0, 2000);

    std::vector<fs::path> files = game.LogFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string log = app::DecodeLogFile(testsupport::ReadFile(files[0]));
    EXPECT_LE(log.size(), app::Log::kMaxQueueBytes);
    EXPECT_NE(log.find("lines were dropped here"), std::string::npos);
    // The start of the run and its newest lines are both kept.
    EXPECT_NE(log.find("Enter mainloop"), std::string::npos);
    EXPECT_NE(log.find("(" + Word(LoggingLoopGame::kWords - 1) + ")\n"), std::string::npos);

    // Checked from outside: the long run's peak memory is the short run's.
    // Under the address sanitizer freed memory is held back in quarantine,
    // so there only the file says that the queue stayed bounded.
    if (kAddressSanitizer) return;
    EXPECT_LT(longRun.maxRssKb - shortRun.maxRssKb, 24 * 1024)
        << "short run " << shortRun.maxRssKb << " KB, long run " << longRun.maxRssKb << " KB";
}

}  // namespace
