// The character animation run by the real engine, headless on the virtual
// clock: three frames of distinct colours cycle at slot B's place, and a
// screenshot of every frame shows the order, the loop, the pause and the
// fades of the whole animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace {

constexpr std::uint32_t kGreen = 0x00FF00, kBlue = 0x0000FF, kRed = 0xFF0000, kWhite = 0xFFFFFF;
// The animation stands at position 2 (figure columns 272..527), slot A at
// position 0 (figure columns 42..297); both figures start at row 100.
constexpr int kFrameX = 400, kSlotAX = 100, kY = 300;

// What one screenshot shows at the animation's place: which frame (0 green,
// 1 blue, 2 red, -1 black or anything else) and how bright it is.
struct Seen {
    int frame = -1;
    int level = 0;  // the brightest channel
    bool slotA = false;
};

Seen Look(const Screenshot& shot) {
    const std::uint32_t rgb = shot.At(kFrameX, kY);
    const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    Seen seen;
    seen.level = std::max({r, g, b});
    if (seen.level > 8) {
        if (g == seen.level && r < 8 && b < 8) seen.frame = 0;
        if (b == seen.level && r < 8 && g < 8) seen.frame = 1;
        if (r == seen.level && g < 8 && b < 8) seen.frame = 2;
    }
    seen.slotA = shot.At(kSlotAX, kY) == kWhite;
    return seen;
}

// Runs the script for `frames` frames of 16 ms with a screenshot of each.
struct AnimeRun {
    std::vector<Seen> seen;  // index = frame number; [0] unused
    std::string err;
};

void BuildAnimeGame(GameFixture& game, const std::string& script) {
    game.AddText("system", "SCP\\startup.scp", script);
    game.AddBytes("chr", "CHR\\green.png", FigurePng(kGreen));
    game.AddBytes("chr", "CHR\\blue.png", FigurePng(kBlue));
    game.AddBytes("chr", "CHR\\red.png", FigurePng(kRed));
    game.AddBytes("chr", "CHR\\white.png", FigurePng(kWhite));
    game.Build();
}

// Runs the built game for `frames` frames with the extra arguments and a
// screenshot of every frame from `firstShot` on.
AnimeRun RunAnimeGame(const GameFixture& game, int frames,
                      const std::vector<std::string>& extra = {}, int firstShot = 1) {
    std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    for (int f = firstShot; f <= frames; ++f) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":shot" + std::to_string(f) + ".png");
    }
    AnimeRun run;
    const testsupport::ProcessResult result = game.Run(args, 300);
    run.err = result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    run.seen.resize(static_cast<std::size_t>(frames) + 1);
    for (int f = firstShot; f <= frames; ++f) {
        const Screenshot shot = ReadScreenshot(game.dir() / ("shot" + std::to_string(f) + ".png"));
        EXPECT_FALSE(shot.Empty()) << "no screenshot of frame " << f;
        if (!shot.Empty()) run.seen[static_cast<std::size_t>(f)] = Look(shot);
    }
    return run;
}

AnimeRun RunAnime(const std::string& script, int frames) {
    GameFixture game;
    BuildAnimeGame(game, script);
    return RunAnimeGame(game, frames);
}

::testing::AssertionResult InOrder(const std::string& err, const std::vector<std::string>& texts) {
    const std::vector<std::string> lines = LogLines(err);
    std::size_t at = 0;
    for (const std::string& text : texts) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "\"" << text << "\" missing or out of order";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// The blink of the demo in small: green, blue, red, 40 ms each (three
// frames of 16 ms, since a step ends once more than its wait has passed).
// Slot A (white) is shown exactly while the animation is paused: the
// "@chr_show A" and "@chr_hide A" run in the same frame as the pause and
// the play.
const char* const kScript[] = {
    "@chr_load A,white.png",
    "@chr_swap_screen A",
    "@anime_load 4,green.png",  // refused: no such frame buffer
    "@anime_set 32,0,40",       // refused: no such step
    "@chr_setpos B,2",
    "@anime_init",
    "@anime_load 0,green.png",
    "@anime_load 1,blue.png",
    "@anime_load 2,red.png",
    "@anime_set 0,0,40",
    "@anime_set 1,1,40",
    "@anime_set 2,2,40",
    "@anime_set 3,-1,0",
    "@anime_start",
    "@chr_fade_in B,160",
    "@wait 400",
    "@chr_show A",
    "@anime_pause",
    "@wait 400",
    "@chr_hide A",
    "@anime_play",
    "@wait 300",
    "@chr_fade_out B,160",
    "@wait 200",
    "@anime_stop",
};

// The runs of equal frames between first and last (inclusive): each run is
// (frame shown, number of screenshots).
std::vector<std::pair<int, int>> Runs(const AnimeRun& run, int first, int last) {
    std::vector<std::pair<int, int>> runs;
    for (int f = first; f <= last; ++f) {
        const int frame = run.seen[static_cast<std::size_t>(f)].frame;
        if (!runs.empty() && runs.back().first == frame) {
            ++runs.back().second;
        } else {
            runs.push_back({frame, 1});
        }
    }
    return runs;
}

TEST(AnimeE2E, StepsLoopPauseAndFadeAsAWhole) {
    std::string script;
    for (const char* line : kScript) script += std::string(line) + "\r\n";
    const int frames = 150;
    const AnimeRun run = RunAnime(script, frames);
    ASSERT_EQ(run.seen.size(), static_cast<std::size_t>(frames) + 1);

    EXPECT_TRUE(InOrder(run.err,
                        {
                            "'@anime_load 4,green.png'",
                            "@anim_set failed",
                            "@anime_load. ANIME_NO(0) [CHR(1) BUFFER(0)] : green.png",
                            "@anime_load. ANIME_NO(1) [CHR(1) BUFFER(1)] : blue.png",
                            "@anime_load. ANIME_NO(2) [CHR(2) BUFFER(0)] : red.png",
                            "@anime_set : No[0]Pat[0]Wait[40]",
                            "@anime_set : No[3]Pat[-1]Wait[0]",
                        }))
        << run.err;
    EXPECT_EQ(run.err.find("ANIME_NO(4)"), std::string::npos);

    // Landmarks: the first frame the animation shows, the first at full
    // brightness, and the paused frames (slot A shown).
    int shown = 0, full = 0, pauseFirst = 0, pauseLast = 0;
    for (int f = 1; f <= frames; ++f) {
        const Seen& s = run.seen[static_cast<std::size_t>(f)];
        if (!shown && s.frame >= 0) shown = f;
        if (shown && !full && s.level == 255) full = f;
        if (s.slotA && !pauseFirst) pauseFirst = f;
        if (s.slotA) pauseLast = f;
    }
    ASSERT_GT(shown, 0);
    ASSERT_GT(full, shown);
    ASSERT_GT(pauseFirst, full);

    // The fade-in: brighter each frame, and the frames go on changing in it,
    // so the whole animation fades and not one picture.
    std::vector<int> fadingFrames;
    for (int f = shown; f < full; ++f) {
        const Seen& s = run.seen[static_cast<std::size_t>(f)];
        EXPECT_LT(s.level, run.seen[static_cast<std::size_t>(f) + 1].level) << "frame " << f;
        fadingFrames.push_back(s.frame);
    }
    EXPECT_GE(fadingFrames.size(), 5u);
    std::sort(fadingFrames.begin(), fadingFrames.end());
    EXPECT_EQ(std::unique(fadingFrames.begin(), fadingFrames.end()) - fadingFrames.begin(), 3)
        << "all three frames appear while fading in";

    // Green, blue, red, green...: each step is shown for three frames (the
    // first and last run may be cut by the range).
    const auto before = Runs(run, shown, pauseFirst - 1);
    ASSERT_GE(before.size(), 6u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 0) continue;
        EXPECT_EQ(before[i].first, (before[i - 1].first + 1) % 3);
        if (i + 1 < before.size()) {
            EXPECT_EQ(before[i].second, 3);
        }
    }

    // Paused: one frame all along (25 frames of "@wait 400").
    const auto paused = Runs(run, pauseFirst, pauseLast);
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_GE(paused[0].second, 25);
    // Played: the paused step gets its full wait again before the next one.
    const int play = pauseLast + 1;
    const int pausedFrame = paused[0].first;
    for (int f = play; f < play + 4; ++f)
        EXPECT_EQ(run.seen[static_cast<std::size_t>(f)].frame, pausedFrame) << "frame " << f;
    EXPECT_EQ(run.seen[static_cast<std::size_t>(play) + 4].frame, (pausedFrame + 1) % 3);

    // The fade-out: darker each frame down to nothing; B and C stay hidden.
    int fadeOut = 0;
    for (int f = play; f <= frames && !fadeOut; ++f)
        if (run.seen[static_cast<std::size_t>(f)].level < 255) fadeOut = f;
    ASSERT_GT(fadeOut, play);
    int dark = fadeOut;
    while (dark <= frames && run.seen[static_cast<std::size_t>(dark)].level > 8) {
        if (dark > fadeOut) {
            EXPECT_LT(run.seen[static_cast<std::size_t>(dark)].level,
                      run.seen[static_cast<std::size_t>(dark) - 1].level);
        }
        ++dark;
    }
    EXPECT_GE(dark - fadeOut, 5);
    for (int f = dark; f <= frames; ++f)
        EXPECT_EQ(run.seen[static_cast<std::size_t>(f)].level, 0) << "frame " << f;
}

// The animation of the test above, faded in as a whole, with two pages
// under rollback; the second waits for good.
const char* const kSavedScript[] = {
    "@textwindow_fast show",
    "@chr_setpos B,2",
    "@anime_init",
    "@anime_load 0,green.png",
    "@anime_load 1,blue.png",
    "@anime_load 2,red.png",
    "@anime_set 0,0,40",
    "@anime_set 1,1,40",
    "@anime_set 2,2,40",
    "@anime_set 3,-1,0",
    "@anime_start",
    "@chr_fade_in B,160",
    "@rollback_on",
    "@text,0 { 一 }",
    "@text,0 { 二 }",
    "@wait 100000",
};

// From `first` to `last`: green, blue, red, green... at full brightness,
// three frames each (the first and last run may be cut by the range).
void ExpectFullCycle(const AnimeRun& run, int first, int last) {
    for (int f = first; f <= last; ++f)
        EXPECT_EQ(run.seen[static_cast<std::size_t>(f)].level, 255) << "frame " << f;
    const auto runs = Runs(run, first, last);
    ASSERT_GE(runs.size(), 6u);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].first, (runs[i - 1].first + 1) % 3);
        if (i + 1 < runs.size()) {
            EXPECT_EQ(runs[i].second, 3);
        }
    }
}

TEST(AnimeE2E, ALoadedOrRolledBackAnimationGoesOnAsSaved) {
    std::string script;
    for (const char* line : kSavedScript) script += std::string(line) + "\r\n";
    GameFixture game;
    BuildAnimeGame(game, script);
    // Saved on the first page, after the fade; loaded by a fresh run before
    // its script has run a command, so only the record can bring the
    // animation and its steps.
    RunAnimeGame(game, 40, {"--save-slot", "0:40"}, 40);
    const AnimeRun loaded = RunAnimeGame(game, 60, {"--load-slot", "0:1"}, 20);
    EXPECT_NE(loaded.err.find("loaded"), std::string::npos) << loaded.err;
    ExpectFullCycle(loaded, 20, 60);

    // Rolled back from the second page to the first through the history.
    const std::string input = game.WriteFile("input.txt",
                                             "40 key Return\n60 key PageUp\n"
                                             "86 key Left\n87 key Return\n")
                                  .string();
    const AnimeRun back = RunAnimeGame(game, 140, {"--input", input}, 100);
    EXPECT_NE(back.err.find("rollback to page 0"), std::string::npos) << back.err;
    ExpectFullCycle(back, 100, 140);
}

}  // namespace
