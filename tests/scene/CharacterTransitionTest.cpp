// Slides, moves, turns, changes and fades of the character slots: timing
// under every speed rule and what is drawn on the way.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "scene/SceneState.h"

namespace {

using CharacterTransitionTest = SceneFixture;

// Expected colours for At(), which reads back the captured picture; each channel runs 0 to 255.
const Rgb kGreenRgb{0, 255, 0};
const Rgb kBlueRgb{0, 0, 255};
const Rgb kBlackRgb{0, 0, 0};
const Rgb kWhiteRgb{255, 255, 255};

// One row of a speed table: the effect-speed setting, the skip key and the ending flag put into
// the game object, and the number of frames FramesUntilIdle is expected to return under them.
struct SpeedCase {
    const char* what;
    int effectSpeed;
    bool skip;
    bool ending;
    int frames;  // until the busy flag clears
};

// Only these three fields are set, so each case starts from what the one before left behind in the
// rest of the game object.
void ApplySpeed(CADV& adv, const SpeedCase& c) {
    adv.System.effectSpeed = c.effectSpeed;
    adv.SkipKeyHeld = c.skip;
    adv.EndingMode = c.ending;
}

TEST_F(CharacterTransitionTest, SlideInStartsFromItsSideWithItsDuration) {
    struct Case {
        const char* line;
        int startX, startY;
        int duration;
    };
    // The expected durations match (distance / speed) x 10 with integer division: from the left,
    // 144 - (-512) = 656 and 656 / 20 = 32 gives 320 ms; from the bottom, 608 / 20 = 30 gives 300
    // ms. A speed of zero or below gives a duration of 0.
    const Case cases[] = {
        {"@chr_slide_in A,left,2,20", -512, 0, 320},  // (656 / 20) x 10
        {"@chr_slide_in A,right,2,20", 800, 0, 320},
        {"@chr_slide_in A,top,2,20", 144, 600, 300},
        {"@chr_slide_in A,bottom,2,20", 144, -608, 300},
        {"@chr_slide_in A,left,2,0", -512, 0, 0},  // no speed: arrives at once
        {"@chr_slide_in A,left,2,-3", -512, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The slide swaps the slot to its other channel, so the expected channel is taken from
        // whatever the previous case left.
        const int before = adv_->Scene.chr[0].current;
        Run(c.line);
        const ChrSlot& slot = adv_->Scene.chr[0];
        EXPECT_EQ(slot.slide.startX, c.startX);
        EXPECT_EQ(slot.slide.startY, c.startY);
        EXPECT_EQ(slot.slide.endX, 144);
        EXPECT_EQ(slot.slide.duration, c.duration);
        EXPECT_EQ(slot.position, 2);
        EXPECT_EQ(slot.current, 1 - before);
        EXPECT_TRUE(slot.visible);
        EXPECT_EQ(adv_->AdvState, 4);
        // A single 400 ms frame outlasts every duration in the table, including 0, so each slide
        // ends on the first frame.
        EXPECT_EQ(FramesUntilIdle(400), 1);
        // The command leaves AdvState at 4, so it is reset here before the next case runs.
        adv_->AdvState = 0;
    }
}

TEST_F(CharacterTransitionTest, SlideInHalfwayAndAtTheEnd) {
    // After 160 of 320 ms the picture has come half way: a pixel on the
    // figure's leading edge is green, its neighbour outside is not.
    struct Case {
        const char* from;
        int greenX, greenY;
        int blackX, blackY;
    };
    // From the left, the figure moves from -512 to 144, so halfway it is at -512 + 656 / 2 = -184.
    // Its last figure column, -184 + 383 = 199, is green and column 200 is black. From the right,
    // the figure is at 800 - 328 = 472.
    const Case cases[] = {
        {"left", -184 + kFigureRight - 1, 300, -184 + kFigureRight, 300},
        {"right", 472 + kFigureLeft, 300, 472 + kFigureLeft - 1, 300},
        {"top", 300, 280, 300, 279},
        {"bottom", 300, -284 + 599, 300, -284 + 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Run("@chr_load A,girl.png");
        Run(std::string("@chr_slide_in A,") + c.from + ",2,20");
        StepAndCapture(160);
        EXPECT_EQ(At(c.greenX, c.greenY), kGreenRgb);
        EXPECT_EQ(At(c.blackX, c.blackY), kBlackRgb);
        EXPECT_TRUE(adv_->Busy);
        StepAndCapture(160);
        EXPECT_FALSE(adv_->Busy);
        EXPECT_FALSE(adv_->Scene.chrSlideActive);
        // At the end, the figure stands at x 144, so column 144 + 128 = 272 is its first green
        // one.
        EXPECT_EQ(At(144 + kFigureLeft, 0), kGreenRgb);
        EXPECT_EQ(At(144 + kFigureLeft - 1, 0), kBlackRgb);
        Run("@chr_hide A");
        adv_->AdvState = 0;
    }
}

TEST_F(CharacterTransitionTest, SlideFollowsEffectSpeedAndSkip) {
    // The slide is 320 ms and each frame is 80 ms, so the normal case takes 4 frames and the fast
    // case halves that to 2. The cases labelled off and skip key finish at once. The ending case
    // keeps the full 4 frames even with the fast speed and the skip key set.
    const SpeedCase cases[] = {
        {"normal", 0, false, false, 4},  {"fast", 1, false, false, 2}, {"off", 2, false, false, 1},
        {"skip key", 0, true, false, 1}, {"ending", 1, true, true, 4},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySpeed(*adv_, c);
        Run("@chr_slide_in A,left,2,20");  // 320 ms
        EXPECT_EQ(FramesUntilIdle(80), c.frames);
    }
}

TEST_F(CharacterTransitionTest, SlideOutEmptiesTheSlot) {
    // Girl on screen in channel 0, boy left behind in channel 1.
    Run("@chr_load A,boy.png");
    Run("@chr_swap_screen A");
    Run("@chr_load A,girl.png");
    Run("@chr_swap_screen A");
    Run("@chr_show A");
    // Going right from x 0 at speed 100 is 800 pixels, and 800 / 100 x 10 gives 80 ms. At 40 ms
    // the figure is halfway, at x 400.
    Run("@chr_slide_out A,right,100");  // 800 pixels from x 0: 80 ms
    EXPECT_EQ(adv_->Scene.chr[0].slide.duration, 80);
    StepAndCapture(40);
    EXPECT_EQ(At(400 + kFigureLeft + 1, 300), kGreenRgb);
    EXPECT_EQ(At(kFigureRight - 1, 300), kBlackRgb);
    StepAndCapture(40);
    EXPECT_FALSE(adv_->Busy);
    StepAndCapture(16);
    EXPECT_EQ(At(200, 300), kBlackRgb);
    // The slot stays visible after sliding out, but nothing of its figure is drawn any more.
    EXPECT_TRUE(adv_->Scene.chr[0].visible);

    // The emptied channel must decode its picture again when asked for it.
    Run("@chr_swap_screen A");
    app::gLog.Clear();
    Run("@chr_load A,boy.png");
    EXPECT_FALSE(Logged("cache"));
    Run("@chr_swap_screen A");
    StepAndCapture(16);
    EXPECT_EQ(At(200, 300), kBlueRgb);
}

TEST_F(CharacterTransitionTest, MoveTravelsBetweenPositionsByTheFrameClock) {
    ShowCharacter("A", "girl.png", 1);
    // Position 1 puts the left edge at x 0 and position 3 puts it at 288. That is 288 / 10 x 10 =
    // 280 ms, so after 140 ms the edge is at 144.
    Run("@chr_move A,3,10");  // 288 pixels: 280 ms
    EXPECT_EQ(adv_->Scene.chr[0].position, 3);
    EXPECT_EQ(adv_->Scene.chr[0].slide.duration, 280);
    StepAndCapture(140);
    EXPECT_EQ(At(144 + kFigureLeft, 300), kGreenRgb);
    EXPECT_EQ(At(144 + kFigureLeft - 1, 300), kBlackRgb);
    StepAndCapture(140);
    EXPECT_FALSE(adv_->Busy);
    EXPECT_EQ(At(288 + kFigureLeft, 300), kGreenRgb);
    EXPECT_EQ(At(288 + kFigureLeft - 1, 300), kBlackRgb);
}

// With frames of 50 ms, a 1000 ms turn lasts 1000 x 1000 / 1000 = 1000 ms, which is 20 frames. A
// 500 ms turn lasts 500 x 500 / 1000 = 250 ms, which is 5 frames. The fast case halves the 20
// frames to 10, and the ending case keeps all 20.
TEST_F(CharacterTransitionTest, TurnLastsTTimesTOverAThousand) {
    const struct Case {
        SpeedCase speed;
        int time;
        bool swaps;
    } cases[] = {
        {{"1000 normal", 0, false, false, 20}, 1000, true},
        {{"500 normal", 0, false, false, 5}, 500, true},
        {{"1000 fast", 1, false, false, 10}, 1000, true},
        {{"1000 off", 2, false, false, 1}, 1000, true},
        {{"1000 skip key", 0, true, false, 1}, 1000, true},
        {{"1000 ending", 1, true, true, 20}, 1000, true},
        // No time: the slot stays idle on its picture for the one frame.
        {{"0 keeps the picture", 0, false, false, 1}, 0, false},
        // A negative time ends in its first frame, also when the counter
        // would pass the end (-1000) or run away from it (-1).
        {{"-1 swaps after one frame", 0, false, false, 1}, -1, true},
        {{"-1000 swaps after one frame", 0, false, false, 1}, -1000, true},
    };
    ShowCharacter("A", "girl.png", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed.what);
        ApplySpeed(*adv_, c.speed);
        const int before = adv_->Scene.chr[0].current;
        Run("@chr_turn A," + std::to_string(c.time));
        EXPECT_EQ(adv_->Scene.chr[0].current, before) << "nothing swaps before a frame";
        EXPECT_EQ(FramesUntilIdle(50), c.speed.frames);
        EXPECT_EQ(adv_->Scene.chr[0].current, c.swaps ? 1 - before : before);
        EXPECT_FALSE(adv_->Scene.chrTurnActive);
    }
}

TEST_F(CharacterTransitionTest, ShadowTilesTakeHalfTheAlphaOnlyFromCommands) {
    // A fade-in makes the new channel and its shadow transparent; drawing the
    // fade brings the figure up to full alpha but leaves its shadow alone, so
    // a turn right after it shows no shadow under the old picture. The back
    // channel, made opaque by the turn, casts half a shadow.
    ShowBackground("white.png");
    Run("@chr_load A,girl.png");
    Run("@chr_setpos A,1");
    Run("@chr_fade_in A,100");
    // A 100 ms fade stepped in 50 ms frames reaches idle on its third frame.
    EXPECT_EQ(FramesUntilIdle(50), 3);
    Run("@chr_load A,boy.png");
    Run("@chr_turn A,1000");
    // At counter 250 the figure is 256 x 0.707, about 181 pixels wide, centred on x 256. It spans
    // about 165.5 to 346.5, so column 349 lies just right of the figure, where its shadow would
    // fall.
    StepAndCapture(250, 0xFF000000u);  // counter 250: the girl, width factor 0.707
    EXPECT_EQ(At(170, 300), kGreenRgb);
    EXPECT_EQ(At(349, 300), kWhiteRgb) << "the faded-in channel has no shadow";
    StepAndCapture(500);  // counter 750: the boy over his shadow
    EXPECT_EQ(At(256, 300), kBlueRgb);
    // Black at half alpha over the white background gives about 128 in each channel.
    EXPECT_PRED3(Near, At(349, 300), (Rgb{128, 128, 128}), 2);
}

TEST_F(CharacterTransitionTest, TurnNarrowsTheFigureOverItsShadow) {
    for (const bool shadow : {true, false}) {
        SCOPED_TRACE(shadow);
        ShowBackground("white.png");
        ShowCharacter("A", "girl.png", 1);
        Run("@chr_load A,boy.png");
        Run(shadow ? "@chr_shadow A,on" : "@chr_shadow A,off");
        Run("@chr_turn A,1000");
        StepAndCapture(250, 0xFF000000u);  // counter 250: width factor 0.707
        // The figure spans about 165.5 .. 346.5, its shadow 8 x 0.707 to the
        // right and 8 down.
        EXPECT_EQ(At(160, 300), kWhiteRgb);
        EXPECT_EQ(At(170, 300), kGreenRgb);
        EXPECT_EQ(At(344, 300), kGreenRgb);
        // Turning the shadow off leaves the background white under the spot where the shadow would
        // fall.
        const Rgb underShadow = shadow ? Rgb{128, 128, 128} : kWhiteRgb;
        EXPECT_PRED3(Near, At(349, 300), underShadow, 2);
        // Row 4 is white whether or not the shadow is on, because the shadow starts 8 rows lower.
        EXPECT_EQ(At(349, 4), kWhiteRgb);
        StepAndCapture(500);  // counter 750: the back channel shows
        EXPECT_EQ(At(256, 300), kBlueRgb);
        // The turn is at 750 of its 1000 ms, so the next 250 ms frame ends it.
        EXPECT_EQ(FramesUntilIdle(250), 1);
        StepAndCapture(16);
        // Once the turn is over, the boy is drawn at full width again, from column 128.
        EXPECT_EQ(At(kFigureLeft, 300), kBlueRgb);
        EXPECT_EQ(At(kFigureLeft - 1, 300), kWhiteRgb);
        Run("@chr_hide A");
        adv_->AdvState = 0;
    }
}

TEST_F(CharacterTransitionTest, TurnOfAHiddenSlotDoesNotHang) {
    // The argument AB names the first two slots. Neither is shown, yet both swap to channel 1 and
    // the turn ends in one frame instead of waiting.
    Run("@chr_turn AB,1000");
    EXPECT_EQ(FramesUntilIdle(16), 1);
    EXPECT_EQ(adv_->Scene.chr[0].current, 1);
    EXPECT_EQ(adv_->Scene.chr[1].current, 1);
}

TEST_F(CharacterTransitionTest, ChangeFadesInOverTheOldThenRemovesIt) {
    ShowCharacter("A", "girl.png", 1);
    Run("@chr_load A,boy.png");
    Run("@chr_change A,200");
    EXPECT_EQ(adv_->AdvState, 4);
    StepAndCapture(100);
    // Halfway through T the girl is still drawn green under the incoming boy.
    EXPECT_EQ(At(200, 300), kGreenRgb);
    StepAndCapture(100);
    // At T the pixel is about half green and half blue.
    EXPECT_PRED3(Near, At(200, 300), (Rgb{0, 128, 127}), 2);
    EXPECT_FALSE(adv_->Busy);  // the T / 2 phase used up that frame too
    StepAndCapture(16);
    EXPECT_EQ(At(200, 300), kBlueRgb);
    EXPECT_EQ(At(kFigureLeft - 1, 300), kBlackRgb);
}

TEST_F(CharacterTransitionTest, ChangeLastsTThenHalfT) {
    const struct Case {
        SpeedCase speed;
        const char* line;
    } cases[] = {
        {{"T 200", 0, false, false, 29}, "@chr_change A,200"},  // 20 frames, then 9 more
        {{"T 200 fast", 1, false, false, 14}, "@chr_change A,200"},
        {{"T 200 off", 2, false, false, 1}, "@chr_change A,200"},
        {{"T 200 skip key", 0, true, false, 1}, "@chr_change A,200"},
        {{"T 200 ending", 1, true, true, 29}, "@chr_change A,200"},
        {{"T 1", 0, false, false, 1}, "@chr_change A,1"},
        {{"T 0", 0, false, false, 1}, "@chr_change A,0"},
    };
    ShowCharacter("A", "girl.png", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed.what);
        ApplySpeed(*adv_, c.speed);
        const int before = adv_->Scene.chr[0].current;
        Run(c.line);
        EXPECT_EQ(FramesUntilIdle(10), c.speed.frames);
        // Every case, including those that end at once, leaves the slot on its other channel.
        EXPECT_EQ(adv_->Scene.chr[0].current, 1 - before);
    }
}

TEST_F(CharacterTransitionTest, ChangeWithANegativeTimeGoesOnWithZero) {
    // The negative time is logged as a bad number and the change then runs with 0: slot B is shown
    // and the change is over after one frame.
    Run("@chr_change B,-5");
    EXPECT_TRUE(Logged(platform::Sjis("'@chr_change B,-5' :　数値が異常です")));
    EXPECT_TRUE(adv_->Scene.chr[1].visible);
    EXPECT_EQ(FramesUntilIdle(16), 1);
}

TEST_F(CharacterTransitionTest, FadeInAndOutPassHalfwayAndEnd) {
    Run("@chr_load A,girl.png");
    Run("@chr_fade_in A,100");
    // The fade-in shows the back channel the load filled, so the slot moves from channel 0 to
    // channel 1.
    EXPECT_EQ(adv_->Scene.chr[0].current, 1);
    StepAndCapture(50);
    // At 50 of 100 ms the green figure over black is about half bright.
    EXPECT_PRED3(Near, At(200, 300), (Rgb{0, 127, 0}), 1);
    EXPECT_EQ(FramesUntilIdle(50), 2);
    StepAndCapture(16);
    EXPECT_EQ(At(200, 300), kGreenRgb);

    Run("@chr_fade_out A,100");
    StepAndCapture(50);
    EXPECT_PRED3(Near, At(200, 300), (Rgb{0, 127, 0}), 1);
    EXPECT_EQ(FramesUntilIdle(50), 2);
    // The fade-out hides the slot once it ends, so black is drawn where the figure was.
    EXPECT_FALSE(adv_->Scene.chr[0].visible);
    StepAndCapture(16);
    EXPECT_EQ(At(200, 300), kBlackRgb);
}

TEST_F(CharacterTransitionTest, FadeFollowsEffectSpeedAndSkip) {
    // A 100 ms fade stepped in 50 ms frames takes 3 frames in the normal case and 2 in the fast
    // case. The ending case takes 3 even with the speed set to off and the skip key held.
    const SpeedCase cases[] = {
        {"normal", 0, false, false, 3},  {"fast", 1, false, false, 2}, {"off", 2, false, false, 1},
        {"skip key", 0, true, false, 1}, {"ending", 2, true, true, 3},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySpeed(*adv_, c);
        Run("@chr_fade_in A,100");
        EXPECT_EQ(FramesUntilIdle(50), c.frames);
    }
}

TEST_F(CharacterTransitionTest, AnIdleSlotDoesNotHoldAFadeBack) {
    ShowCharacter("B", "boy.png", 4);
    Run("@chr_load A,girl.png");
    Run("@chr_fade_in A,100");
    StepAndCapture(50);
    // Slot B stands at position 4, with its left edge at 376. Its figure stays fully blue while
    // slot A fades.
    EXPECT_EQ(At(376 + kFigureLeft + 1, 300), kBlueRgb) << "the idle slot is drawn plainly";
    EXPECT_EQ(FramesUntilIdle(50), 2);
}

TEST_F(CharacterTransitionTest, FadeOfBDuringTheAnimationCoversItsFrames) {
    // While the animation is active, a fade of B covers every slot from index 1 up. Each of those
    // slots is shown with alpha 0 in both channels, and slot 0 is left alone.
    adv_->Scene.anime.active = true;
    Run("@chr_fade_in B,100");
    for (int s = 1; s < kChrSlots; ++s) {
        EXPECT_TRUE(adv_->Scene.chr[s].visible);
        for (const ChrChannel& channel : adv_->Scene.chr[s].channels)
            EXPECT_EQ(channel.tiles[0].alpha[0], 0);
    }
    EXPECT_FALSE(adv_->Scene.chr[0].visible);
}

}  // namespace
