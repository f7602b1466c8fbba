// The character animation: the advance over the step table, the commands
// and their bad input, and what the drawing shows with and without a fade.
#include <gtest/gtest.h>

#include <vector>

#include "SceneFixture.h"
#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"
#include "scene/CharacterAnimation.h"
#include "scene/SceneState.h"

namespace {

struct Entry {
    int pattern, wait;
};

ChrAnime Table(std::initializer_list<Entry> entries) {
    ChrAnime anime;
    int i = 0;
    for (const Entry& e : entries) anime.steps[i++] = {e.pattern, e.wait};
    anime.active = true;
    anime.stepStart = 1000;
    return anime;
}

// The step after each of `frames` advances, the clock moving 16 ms a frame
// from the step start.
std::vector<int> Steps(ChrAnime anime, int frames) {
    std::vector<int> steps;
    std::uint32_t clock = anime.stepStart;
    for (int f = 0; f < frames; ++f) {
        clock += 16;
        scene::AdvanceAnime(anime, clock);
        steps.push_back(anime.step);
    }
    return steps;
}

TEST(AnimeAdvance, FollowsTheTableAndLoops) {
    ChrAnime everyEntry;
    for (auto& step : everyEntry.steps) step = {3, 0};
    everyEntry.active = true;
    std::vector<int> allSteps;
    for (int s = 1; s <= ChrAnime::kSteps; ++s) allSteps.push_back(s % ChrAnime::kSteps);
    struct Case {
        const char* what;
        ChrAnime anime;
        std::vector<int> steps;
    };
    const Case cases[] = {
        // Each step shows for more than its 30 ms: two frames of 16.
        {"three steps and an end marker",
         Table({{0, 30}, {1, 30}, {2, 30}, {-1, 0}}),
         {0, 1, 1, 2, 2, 0, 0, 1}},
        {"every wait 0: one step a frame",
         Table({{0, 0}, {1, 0}, {2, 0}, {-1, 0}}),
         {1, 2, 0, 1, 2, 0}},
        {"a negative wait is no wait", Table({{0, -50}, {1, -50}, {-1, 0}}), {1, 0, 1, 0}},
        {"one step before the marker stays", Table({{2, 0}, {-1, 0}}), {0, 0, 0}},
        // Patterns above 3 cannot be set, but the table is plain data.
        {"a pattern above 3 ends like a marker",
         Table({{0, 0}, {1, 0}, {7, 0}, {2, 0}}),
         {1, 0, 1, 0}},
        {"no marker: all 32 entries, then entry 0", everyEntry, allSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Steps(c.anime, static_cast<int>(c.steps.size())), c.steps);
    }
}

TEST(AnimeAdvance, StandsStillWhenPausedOrInactiveAndMendsABadStep) {
    ChrAnime paused = Table({{0, 0}, {1, 0}, {-1, 0}});
    paused.paused = true;
    EXPECT_EQ(Steps(paused, 3), (std::vector<int>{0, 0, 0}));
    ChrAnime inactive = Table({{0, 0}, {1, 0}, {-1, 0}});
    inactive.active = false;
    EXPECT_EQ(Steps(inactive, 3), (std::vector<int>{0, 0, 0}));
    ChrAnime outside = Table({{0, 0}, {1, 0}, {-1, 0}});
    outside.step = 99;
    EXPECT_EQ(Steps(outside, 2), (std::vector<int>{1, 0}));
}

TEST(AnimeAdvance, WaitsAcrossTheClockWrap) {
    ChrAnime anime = Table({{0, 30}, {1, 30}, {-1, 0}});
    anime.stepStart = 0xFFFFFFF0u;
    scene::AdvanceAnime(anime, 0x00000000u);  // 16 ms later
    EXPECT_EQ(anime.step, 0);
    scene::AdvanceAnime(anime, 0x00000010u);  // 32 ms later
    EXPECT_EQ(anime.step, 1);
    EXPECT_EQ(anime.stepStart, 0x00000010u);
}

class AnimationTest : public SceneFixture {
  protected:
    // The input phase's advance, then the frame drawn and read back.
    void Frame(int ms = 16) {
        adv_->AdvanceAnimation();
        StepAndCapture(ms);
    }
    // Slot A shows the girl at position 0; the animation has the girl, the
    // boy and the red girl as frames 0, 1, 2 at position 2, three steps of
    // 30 ms, faded in and restarted so that step 0 begins now.
    void StartBlink() {
        ShowCharacter("A", "girl.png", 0);
        Run("@chr_setpos B,2");
        Run("@chr_setpos C,4");
        Run("@anime_init");
        Run("@anime_load 0,girl.png");
        Run("@anime_load 1,boy.png");
        Run("@anime_load 2,redgirl.png");
        for (const char* line :
             {"@anime_set 0,0,30", "@anime_set 1,1,30", "@anime_set 2,2,30", "@anime_set 3,-1,0"})
            Run(line);
        Run("@anime_start");
        Run("@chr_fade_in B,32");
        ASSERT_EQ(FramesUntilIdle(16), 3);
        Run("@anime_start");
    }
    // Where the animation's figure stands (position 2), and slot A's (0).
    static constexpr int kFrameX = 400, kSlotAX = 100, kY = 300;
};

const Rgb kGreenRgb{0, 255, 0};
const Rgb kBlueRgb{0, 0, 255};
const Rgb kRedRgb{255, 0, 0};
const Rgb kBlackRgb{0, 0, 0};

TEST_F(AnimationTest, SetFillsTheTableAndRefusesEntriesOutsideIt) {
    Run("@anime_set 3,2,40");
    EXPECT_TRUE(Logged("@anime_set : No[3]Pat[2]Wait[40]"));
    EXPECT_EQ(adv_->Scene.anime.steps[3].pattern, 2);
    EXPECT_EQ(adv_->Scene.anime.steps[3].wait, 40);
    Run("@anime_set 31,-1,0");  // the end marker is a pattern like any other here
    EXPECT_EQ(adv_->Scene.anime.steps[31].pattern, -1);

    const ChrAnime before = adv_->Scene.anime;
    for (const char* line :
         {"@anime_set 32,1,10", "@anime_set -1,1,10", "@anime_set 3,4,10", "@anime_set 7"}) {
        SCOPED_TRACE(line);
        app::gLog.Clear();
        Run(line);
        const std::string argument = std::string(line).substr(11);
        EXPECT_TRUE(Logged(platform::Sjis("@anim_set failed : [引数エラー] : @anime_set ") +
                           argument + " "));
        EXPECT_FALSE(Logged("@anime_set : No["));
        for (int i = 0; i < ChrAnime::kSteps; ++i) {
            EXPECT_EQ(adv_->Scene.anime.steps[i].pattern, before.steps[i].pattern);
            EXPECT_EQ(adv_->Scene.anime.steps[i].wait, before.steps[i].wait);
        }
    }
}

TEST_F(AnimationTest, LoadFillsAFrameBufferAndRefusesOthers) {
    Run("@anime_load 2,redgirl.png");
    EXPECT_TRUE(Logged("@anime_load. ANIME_NO(2) [CHR(2) BUFFER(0)] : redgirl.png"));
    EXPECT_EQ(adv_->Scene.chr[2].channels[0].fileName, "CHR\\redgirl.png");
    EXPECT_STREQ(adv_->Scene.chrNames[2][0], "redgirl.png");

    Run("@anime_load 1,nobody.png");
    EXPECT_TRUE(Logged("@anime_load failed. ANIME_NO(1) [CHR(1) BUFFER(1)] : nobody.png"));
    EXPECT_EQ(adv_->Scene.chrNames[1][1][0], '\0');

    for (const char* line :
         {"@anime_load 4,girl.png", "@anime_load -1,girl.png", "@anime_load 2"}) {
        SCOPED_TRACE(line);
        app::gLog.Clear();
        Run(line);
        EXPECT_TRUE(Logged(platform::Sjis("コマンド引数に問題があります。")));
        EXPECT_FALSE(Logged("ANIME_NO("));
        for (int s = 0; s < kChrSlots; ++s)
            for (int c = 0; c < 2; ++c)
                EXPECT_NE(adv_->Scene.chr[s].channels[c].fileName, "CHR\\girl.png");
    }
}

TEST_F(AnimationTest, StartPauseAndPlayAgainstTheClock) {
    Run("@chr_setpos B,3");
    Run("@anime_set 0,0,100");
    Run("@anime_set 1,1,100");
    Run("@anime_set 2,-1,0");
    Run("@anime_start");
    const ChrAnime& anime = adv_->Scene.anime;
    EXPECT_TRUE(anime.active);
    EXPECT_EQ(anime.stepStart, platform::TimeGetTime());
    EXPECT_EQ(adv_->Scene.chr[2].position, 3);
    EXPECT_FALSE(adv_->AdvState == 4 || adv_->Busy);

    for (int f = 0; f < 3; ++f) Frame();
    Run("@anime_pause");
    for (int f = 0; f < 60; ++f) Frame();  // long after the wait of step 0
    EXPECT_EQ(anime.step, 0);
    Run("@anime_play");
    EXPECT_FALSE(anime.paused);
    // The full 100 ms again: still step 0 after 96 ms, step 1 after 112.
    for (int f = 0; f < 7; ++f) Frame();
    EXPECT_EQ(anime.step, 0);
    Frame();
    Frame();
    EXPECT_EQ(anime.step, 1);

    // Play without a pause leaves the step's start alone.
    const std::uint32_t start = anime.stepStart;
    Frame();
    Run("@anime_play");
    EXPECT_EQ(anime.stepStart, start);

    Run("@anime_stop");
    EXPECT_FALSE(anime.active);
    EXPECT_EQ(anime.step, 0);
    EXPECT_FALSE(adv_->Scene.chr[1].visible);
    EXPECT_FALSE(adv_->Scene.chr[2].visible);
}

TEST_F(AnimationTest, FramesFollowTheStepsAtSlotBsPlace) {
    StartBlink();
    // Frame 2 lies in slot C, whose own position (4) would put the figure's
    // left edge at 504: it is drawn at slot B's place instead.
    const Rgb expected[] = {kGreenRgb, kGreenRgb, kBlueRgb, kBlueRgb, kRedRgb, kRedRgb, kGreenRgb};
    for (std::size_t f = 0; f < std::size(expected); ++f) {
        SCOPED_TRACE(f);
        Frame();
        EXPECT_EQ(At(kFrameX, kY), expected[f]);
        EXPECT_EQ(At(272 - 1, kY), kGreenRgb) << "slot A behind the animation";
        EXPECT_EQ(At(272, kY), expected[f]) << "the frame's left edge at position 2";
    }
    Run("@anime_stop");
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlackRgb);
    EXPECT_EQ(At(kSlotAX, kY), kGreenRgb);
}

TEST_F(AnimationTest, AnEndMarkerAtTheCurrentStepShowsNoFrame) {
    StartBlink();
    Run("@anime_set 0,-1,10000");
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlackRgb);
    EXPECT_EQ(At(kSlotAX, kY), kGreenRgb);
    // A pattern above 3 in the table reads nothing outside slots B and C.
    adv_->Scene.anime.steps[0] = {9, 10000};
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlackRgb);
}

TEST_F(AnimationTest, FadeOfBFadesTheWholeAnimation) {
    StartBlink();
    Run("@anime_set 0,0,0");  // a new frame every frame of the fade
    Run("@anime_set 1,1,0");
    Run("@anime_set 2,2,0");
    Run("@chr_fade_out B,96");
    EXPECT_EQ(adv_->AdvState, 4);
    int previous = 256;
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        Frame();
        // Whatever frame shows, it shows at the fade's alpha, lower each frame.
        const Rgb c = At(kFrameX, kY);
        const int level = c.r + c.g + c.b;
        EXPECT_LT(level, previous);
        EXPECT_GT(level, 0);
        previous = level;
        EXPECT_EQ(At(kSlotAX, kY), kGreenRgb) << "slot A does not fade";
    }
    EXPECT_EQ(FramesUntilIdle(16), 2);
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlackRgb);
    EXPECT_FALSE(adv_->Scene.chr[1].visible);
    EXPECT_FALSE(adv_->Scene.chr[2].visible);
    EXPECT_TRUE(adv_->Scene.anime.active);

    // And back in: half way at about half the brightness.
    Run("@chr_fade_in B,64");
    Frame();
    Frame();
    const Rgb half = At(kFrameX, kY);
    EXPECT_NEAR(half.r + half.g + half.b, 128, 8);
    EXPECT_EQ(FramesUntilIdle(16), 3);
    Frame();
    const Rgb full = At(kFrameX, kY);
    EXPECT_EQ(full.r + full.g + full.b, 255);
}

TEST_F(AnimationTest, ASkippedFadeEndsAtItsEndValue) {
    struct Case {
        const char* line;
        bool visible;
        int level;  // r + g + b at the figure after the fade
    };
    const Case cases[] = {
        {"@chr_fade_out B,1000", false, 0},
        {"@chr_fade_in B,1000", true, 255},
    };
    StartBlink();
    adv_->SkipKeyHeld = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        Frame();
        EXPECT_FALSE(adv_->Busy) << "ends in its first frame";
        EXPECT_EQ(adv_->Scene.chr[1].visible, c.visible);
        EXPECT_EQ(adv_->Scene.chr[2].visible, c.visible);
        Frame();
        const Rgb shown = At(kFrameX, kY);
        EXPECT_EQ(shown.r + shown.g + shown.b, c.level);
    }
}

TEST_F(AnimationTest, ALongFadeInIsNotHiddenByItsFirstTinyAlphas) {
    StartBlink();
    Run("@anime_set 0,1,10000");  // the boy, for long
    Run("@chr_fade_out B,16");
    EXPECT_EQ(FramesUntilIdle(16), 2);
    // 16 ms of 5000 give an alpha below 1 in the first frame.
    Run("@chr_fade_in B,5000");
    Frame();
    EXPECT_TRUE(adv_->Scene.chr[1].visible);
    EXPECT_TRUE(adv_->Scene.chr[2].visible);
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_GT(At(kFrameX, kY).b, 10);
}

TEST_F(AnimationTest, AFadeOfSlotAAloneLeavesTheAnimationShown) {
    StartBlink();
    Run("@anime_set 0,1,10000");  // the boy, for long
    Run("@chr_fade_out A,64");
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlueRgb);
    const Rgb fading = At(kSlotAX, kY);
    EXPECT_GT(fading.g, 0);
    EXPECT_LT(fading.g, 255);
    EXPECT_EQ(FramesUntilIdle(16), 4);
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlueRgb);
    EXPECT_EQ(At(kSlotAX, kY), kBlackRgb);
    EXPECT_FALSE(adv_->Scene.chr[0].visible);
}

TEST_F(AnimationTest, ChangeTakesPrecedenceOverTheAnimation) {
    StartBlink();
    Run("@anime_set 0,1,10000");  // the boy, for long
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlueRgb);
    Run("@chr_change A,32");
    // The slots are drawn plainly: C (the red girl on its current channel, at
    // slot B's place since the start) in front of B.
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kRedRgb);
    EXPECT_EQ(FramesUntilIdle(16), 1);
    Frame();
    EXPECT_EQ(At(kFrameX, kY), kBlueRgb);
}

}  // namespace
