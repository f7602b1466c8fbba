// Frames that show nothing new are neither drawn nor presented, and the
// player's screenshot key; the real engine on the demo game, headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "GameFixture.h"

namespace {
namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the demo game in a folder of its own.
class DemoRun {
  public:
    DemoRun() { fs::copy(ADVPLAY_DEMO_GAME, dir_.path(), fs::copy_options::recursive); }
    const fs::path& dir() const { return dir_.path(); }

    // Runs `frames` frames of 16 ms with the input lines and extra arguments.
    testsupport::ProcessResult Run(int frames, const std::string& input,
                                   std::vector<std::string> args) const {
        const fs::path inputFile = dir() / "input.txt";
        std::ofstream(inputFile, std::ios::binary) << input;
        std::vector<std::string> all = {
            "--game", dir().string(), "--headless",           "--log-stderr", "--frame-ms",
            "16",     "--frames",     std::to_string(frames), "--input",      inputFile.string()};
        all.insert(all.end(), args.begin(), args.end());
        return testsupport::RunProcess(ADVPLAY_EXE, all, dir(),
                                       {{"XDG_RUNTIME_DIR", runtime_.path().string()},
                                        {"XDG_DATA_HOME", runtime_.path().string()}},
                                       300);
    }

  private:
    testsupport::TempDir dir_;
    testsupport::TempDir runtime_;
};

// The frames run and drawn, from the line the engine logs at its end.
struct FrameCounts {
    int run = -1, drawn = -1;
};
FrameCounts CountsOf(const std::string& err) {
    static const std::regex line(R"(frames: (\d+) run, (\d+) drawn)");
    std::smatch m;
    FrameCounts counts;
    if (std::regex_search(err, m, line)) {
        counts.run = std::stoi(m[1]);
        counts.drawn = std::stoi(m[2]);
    }
    return counts;
}

std::string Repeat(int from, int to, int step, const std::string& event) {
    std::string lines;
    for (int f = from; f < to; f += step) lines += std::to_string(f) + " " + event + "\n";
    return lines;
}

// Every screenshot of a run is byte for byte the one of the same run with
// every frame drawn, while the run left frames out.
TEST(FrameE2E, LeavingOutUnchangedFramesKeepsEveryScreenshot) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int frames;
        int shotEvery;
        bool staysStill;  // some frames repeat the one before
    };
    const Case cases[] = {
        // The opening moves in every frame.
        {"opening and title", {}, "", 240, 12, false},
        {"title to the story's first pages",
         {},
         "200 key Return\n" + Repeat(260, 420, 40, "key Return"),
         420,
         10},
        {"story pages and transitions",
         {"--start"},
         Repeat(60, 400, 45, "key Return"),
         400,
         9,
         true},
        // Past the movie of the city lights (about frame 1100).
        {"second script with its movie, Ctrl held",
         {"--start", "afternoon"},
         "2 keydown Left Ctrl\n" + Repeat(10, 1200, 10, "key Return"),
         1200,
         20,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun game;
        std::vector<std::string> shots;
        for (int f = c.shotEvery; f <= c.frames; f += c.shotEvery) {
            shots.push_back("--screenshot");
            shots.push_back(std::to_string(f) + ":" + (game.dir() / "saving-").string() +
                            std::to_string(f) + ".png");
            shots.push_back("--screenshot");
            shots.push_back(std::to_string(f) + ":" + (game.dir() / "always-").string() +
                            std::to_string(f) + ".png");
        }
        auto withOnly = [&](const char* prefix) {
            std::vector<std::string> args = c.args;
            for (std::size_t i = 0; i < shots.size(); i += 2)
                if (shots[i + 1].find(prefix) != std::string::npos)
                    args.insert(args.end(), {shots[i], shots[i + 1]});
            return args;
        };
        const testsupport::ProcessResult saving = game.Run(c.frames, c.input, withOnly("saving-"));
        ASSERT_EQ(saving.exitCode, 0) << saving.err;
        std::vector<std::string> alwaysArgs = withOnly("always-");
        alwaysArgs.push_back("--redraw-always");
        const testsupport::ProcessResult always = game.Run(c.frames, c.input, alwaysArgs);
        ASSERT_EQ(always.exitCode, 0) << always.err;

        for (int f = c.shotEvery; f <= c.frames; f += c.shotEvery) {
            const std::string a = FileBytes(game.dir() / ("saving-" + std::to_string(f) + ".png"));
            const std::string b = FileBytes(game.dir() / ("always-" + std::to_string(f) + ".png"));
            ASSERT_FALSE(a.empty()) << "frame " << f;
            EXPECT_TRUE(a == b) << "frame " << f << " differs";
        }
        const FrameCounts left = CountsOf(saving.err), all = CountsOf(always.err);
        EXPECT_EQ(left.run, c.frames);
        if (c.staysStill) {
            EXPECT_LT(left.drawn, c.frames);
        }
        EXPECT_EQ(all.drawn, c.frames);
    }
}

// The first page waits for a click; a right click hides the message window,
// and from then on nothing on screen moves: a longer wait draws no frame more.
TEST(FrameE2E, WaitingPageWithHiddenWindowPresentsNoNewFrame) {
    DemoRun game;
    const std::string input = "150 rclick 400 300\n";
    const testsupport::ProcessResult shorter = game.Run(200, input, {"--start"});
    ASSERT_EQ(shorter.exitCode, 0) << shorter.err;
    const testsupport::ProcessResult longer = game.Run(320, input, {"--start"});
    ASSERT_EQ(longer.exitCode, 0) << longer.err;
    const FrameCounts a = CountsOf(shorter.err), b = CountsOf(longer.err);
    ASSERT_EQ(a.run, 200) << shorter.err;
    ASSERT_EQ(b.run, 320) << longer.err;
    EXPECT_EQ(b.drawn, a.drawn);
}

// On that still page an uncovered or resized window makes exactly the frame
// of its line draw again (the desktop needs the picture back), and the
// picture is the same. A resize to the size the window has is no change.
TEST(FrameE2E, ExposeOrResizeDrawsTheNextFrameOfAStillPage) {
    constexpr int kLineFrame = 300, kLater = 320;
    struct Case {
        const char* line;  // at kLineFrame
        int moreDrawn;
    };
    const Case cases[] = {{"", 0},
                          {"expose", 1},
                          {"resize 640 480", 1},
                          {"resize 1024 768", 1},
                          {"resize 800 600", 0}};
    DemoRun game;
    const fs::path baseShot = game.dir() / "base.png";
    int baseDrawn[2] = {-1, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string input = "150 rclick 400 300\n";
        if (*c.line) input += std::to_string(kLineFrame) + " " + c.line + "\n";
        const fs::path shot = *c.line ? game.dir() / "shot.png" : baseShot;
        // Ending at the line's frame shows that frame itself is the one drawn;
        // ending later, that the frames after it are left out again.
        const int ends[2] = {kLineFrame, kLater};
        for (int i = 0; i < 2; ++i) {
            const testsupport::ProcessResult run = game.Run(
                ends[i], input,
                {"--start", "--screenshot", std::to_string(kLineFrame) + ":" + shot.string()});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const FrameCounts counts = CountsOf(run.err);
            ASSERT_EQ(counts.run, ends[i]) << run.err;
            if (!*c.line) baseDrawn[i] = counts.drawn;
            EXPECT_EQ(counts.drawn, baseDrawn[i] + c.moreDrawn) << "run of " << ends[i];
            if (*c.line) {
                const std::string picture = FileBytes(shot);
                ASSERT_FALSE(picture.empty());
                EXPECT_TRUE(picture == FileBytes(baseShot));
            }
        }
    }
}

std::vector<fs::path> PngsIn(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".png") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// F12 writes the logical picture of the frame, Shift+F12 the window's; each
// press gives a file of its own, named by date and time.
TEST(FrameE2E, ScreenshotKeyWritesTheFrameIntoScreenshots) {
    DemoRun game;
    const fs::path shot = game.dir() / "shot.png";
    const fs::path shot9 = game.dir() / "shot9.png";
    const testsupport::ProcessResult r = game.Run(
        12, "8 key F12\n9 key F12\n10 keydown Left Shift\n10 key F12\n",
        {"--start", "--screenshot", "8:" + shot.string(), "--screenshot", "9:" + shot9.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<fs::path> pngs = PngsIn(game.dir() / "screenshots");
    ASSERT_EQ(pngs.size(), 3u) << r.err;
    static const std::regex name(R"(advplay-\d{8}-\d{6}(-[23])?\.png)");
    std::set<std::string> names;
    for (const fs::path& p : pngs) {
        EXPECT_TRUE(std::regex_match(p.filename().string(), name)) << p;
        names.insert(p.filename().string());
    }
    EXPECT_EQ(names.size(), 3u);
    const Screenshot expected = ReadScreenshot(shot), expected9 = ReadScreenshot(shot9);
    ASSERT_FALSE(expected.Empty());
    // F12 in frames 8 and 9 holds their pictures; the headless window is
    // 800 x 600, so Shift+F12's scaled picture is the same size.
    for (const fs::path& p : pngs) {
        const Screenshot got = ReadScreenshot(p);
        EXPECT_EQ(got.width, 800) << p;
        EXPECT_EQ(got.height, 600) << p;
    }
    int same = 0;
    for (const fs::path& p : pngs) {
        const Screenshot got = ReadScreenshot(p);
        same += got.rgb == expected.rgb || got.rgb == expected9.rgb ? 1 : 0;
    }
    EXPECT_GE(same, 2);
}

TEST(FrameE2E, ScreenshotFolderThatCannotBeMadeIsLoggedAndTheGameGoesOn) {
    DemoRun game;
    std::ofstream(game.dir() / "screenshots") << "a file where the folder should be";
    const testsupport::ProcessResult r = game.Run(12, "5 key F12\n", {"--start"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("not written"), std::string::npos) << r.err;
    EXPECT_EQ(CountsOf(r.err).run, 12);
}

}  // namespace
