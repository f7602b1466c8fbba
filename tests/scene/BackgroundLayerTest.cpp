// The background loader, its commands and its drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "SceneFixture.h"
#include "app/Log.h"
#include "game/ScreenHost.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace {

using BackgroundLayerTest = SceneFixture;

// Colours of the test pictures; black is what the screen shows where no layer draws.
const Rgb kRedRgb{255, 0, 0};
const Rgb kBlueRgb{0, 0, 255};
const Rgb kBlackRgb{0, 0, 0};

// A load writes into channel 1, the one not shown, and logs it. Only @bg_change makes it current,
// and with a short argument it switches within the same command, without making the story busy.
TEST_F(BackgroundLayerTest, LoadFillsTheBackChannelAndChangeShowsIt) {
    Run("@bg_load red.png");
    EXPECT_TRUE(Logged("@bg_load. channel1 : red.png (DISK "));
    EXPECT_STREQ(adv_->Scene.bg.channels[1].fileName.c_str(), "BG\\red.png");
    EXPECT_STREQ(adv_->Scene.bgNames[1], "red.png");
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), kBlackRgb) << "a load alone shows nothing";

    Run("@bg_change 1");
    EXPECT_FALSE(adv_->Busy);
    EXPECT_EQ(adv_->AdvState, 0);
    StepAndCapture(16);
    EXPECT_EQ(At(0, 0), kRedRgb);
    EXPECT_EQ(At(799, 599), kRedRgb);
}

// Every argument below 2, including 0 and negatives, flips current between 0 and 1 at once with no
// fade. The three lines run in a row, so each starts from the previous flip.
TEST_F(BackgroundLayerTest, ChangeBelowTwoSwapsAtOnce) {
    for (const char* line : {"@bg_change 0", "@bg_change 1", "@bg_change -5"}) {
        SCOPED_TRACE(line);
        const int before = adv_->Scene.bg.current;
        Run(line);
        EXPECT_EQ(adv_->Scene.bg.current, 1 - before);
        EXPECT_FALSE(adv_->Busy);
        EXPECT_FALSE(adv_->Scene.bg.fade.active);
    }
}

// Mode 2 takes the cached path on a second load of the same file and logs no load time. Modes 6
// and 8 load from disk each time and log the load time.
TEST_F(BackgroundLayerTest, RepeatedLoadUsesTheCacheOnlyInTheStory) {
    struct Case {
        int mode;
        bool cached;
    };
    for (const Case c : {Case{2, true}, Case{6, false}, Case{8, false}}) {
        SCOPED_TRACE(c.mode);
        adv_->ScreenMode = c.mode;
        Run("@bg_load red.png");
        // Cleared after the first load, so only the second load's messages are checked.
        app::gLog.Clear();
        Run("@bg_load red.png");
        EXPECT_EQ(Logged("@bg_load PNG load cache."), c.cached);
        EXPECT_EQ(Logged("@bg_load load time. "), !c.cached);
        EXPECT_TRUE(Logged("@bg_load. channel1 : red.png"));
        if (c.cached) {
            EXPECT_EQ(adv_->LoadTimer[0], adv_->LoadTimer[3]);
        }
    }
}

// A missing file logs three lines, but channel 1 keeps the earlier red picture and its name; the
// swap below then shows red.
TEST_F(BackgroundLayerTest, AFailedLoadKeepsTheChannelAndItsNames) {
    Run("@bg_load red.png");
    app::gLog.Clear();
    Run("@bg_load missing.png");
    EXPECT_TRUE(Logged(platform::Sjis("指定されたファイル BG\\missing.png のロードに失敗")));
    EXPECT_TRUE(Logged("[CADV::SubBGLoadFromPNG : "));
    EXPECT_TRUE(Logged("@bg_load failed. channel1 : missing.png"));
    EXPECT_EQ(adv_->Scene.bg.channels[1].fileName, "BG\\red.png");
    EXPECT_STREQ(adv_->Scene.bgNames[1], "red.png");
    Run("@bg_change 0");
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), kRedRgb);
}

TEST_F(BackgroundLayerTest, SystemPicturesComeFromTheSystemPackage) {
    ShowBackground("SYSTEMgreen.png");  // only system.pkd holds it
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), (Rgb{0, 255, 0}));
}

TEST_F(BackgroundLayerTest, ALongSnapshotNameIsCutAndStaysTerminated) {
    const std::string name = std::string(70, 'x') + ".png";
    Run("@bg_load " + name);
    // The stored name equals the first 63 characters of the 74-character name, so the copy ends
    // with a terminator after them.
    EXPECT_EQ(std::string(adv_->Scene.bgNames[1]), name.substr(0, 63));
}

// Runs the fade from each channel. With true, one ShowBackground leaves red on channel 1 and blue
// loads into 0; with false, two calls leave red on 0 and blue goes to 1.
class CrossFadeTest : public BackgroundLayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CrossFadeTest, MiddleMixesAndTheEndShowsTheNewPicture) {
    const bool fromChannel1 = GetParam();
    if (fromChannel1) {
        ShowBackground("red.png");  // channel 1
        Run("@bg_load blue.png");   // channel 0
    } else {
        ShowBackground("white.png");
        ShowBackground("red.png");  // channel 0
        Run("@bg_load blue.png");   // channel 1
    }
    // A time of 1000 starts a fade: the story is busy, with AdvState 4, until it ends.
    Run("@bg_change 1000");
    EXPECT_TRUE(adv_->Busy);
    EXPECT_EQ(adv_->AdvState, 4);
    // The first 500 ms frame draws the fade at its start, still red. The second is half way, an
    // even mix within 2. The third reaches 1000 ms and ends it with blue and Busy cleared.
    StepAndCapture(500);
    EXPECT_PRED3(Near, At(400, 300), kRedRgb, 1);
    StepAndCapture(500);
    EXPECT_PRED3(Near, At(400, 300), (Rgb{128, 0, 127}), 2);
    EXPECT_TRUE(adv_->Busy);
    StepAndCapture(500);
    EXPECT_EQ(At(400, 300), kBlueRgb);
    EXPECT_FALSE(adv_->Busy);
    EXPECT_FALSE(adv_->Scene.bg.fade.active);
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), kBlueRgb);

    // Swapping back at once shows the old picture again, whichever channel
    // the fade left transparent.
    Run("@bg_change 0");
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), kRedRgb);
}

INSTANTIATE_TEST_SUITE_P(BothChannels, CrossFadeTest, ::testing::Bool());

// Frame time, effect speed, skip key, ending mode and pause all steer the
// transitions; a row tells how many frames a transition lasts.
struct SpeedCase {
    const char* what;
    int effectSpeed;
    bool skip;
    bool ending;
    bool paused;
    int frames;  // -1: still running after 100 frames
};

// Sets the speed, skip and ending switches for a row; the menu is closed explicitly when the row
// is not paused, so an open menu from an earlier row cannot hold this one.
void ApplySpeed(CADV& adv, const SpeedCase& c) {
    adv.System.effectSpeed = c.effectSpeed;
    adv.SkipKeyHeld = c.skip;
    adv.EndingMode = c.ending;
    // The menu holds the story: opened, it pauses the transitions.
    if (c.paused) {
        GameScreenHost host(adv);
        adv.Menu.Open(host);
    } else {
        adv.Menu.Close();
    }
}

// At 250 ms a frame, a normal 1000 ms fade takes 5 frames (progress 0, 250, 500, 750, 1000). Fast
// cuts it to 3, off and the skip key to 2. In ending mode fast and skip are both ignored, and an
// open menu keeps it running.
TEST_F(BackgroundLayerTest, CrossFadeFollowsEffectSpeedSkipEndingAndPause) {
    const SpeedCase cases[] = {
        {"normal", 0, false, false, false, 5},
        {"fast", 1, false, false, false, 3},
        {"off", 2, false, false, false, 2},
        {"skip key", 0, true, false, false, 2},
        {"ending ignores fast", 1, false, true, false, 5},
        {"ending ignores skip", 0, true, true, false, 5},
        {"menu open", 0, false, false, true, -1},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySpeed(*adv_, c);
        Run("@bg_change 1000");
        EXPECT_EQ(FramesUntilIdle(250), c.frames);
        // The fade state and Busy are reset by hand, so the next row starts from an idle layer
        // whatever this row left.
        adv_->Scene.bg.fade = {};
        adv_->Busy = false;
    }
}

TEST_F(BackgroundLayerTest, ScrollDrawsOldAndNewPicturesEachDirection) {
    struct Case {
        const char* line;
        int x1, y1;      // still the old picture (red) after 100 pixels
        int x2, y2;      // already the new one (blue)
        int framesLeft;  // from 200 pixels to the page, then the end
    };
    // After the second 100 ms frame the new picture shows 100 pixels: scrolling up it fills the
    // bottom band from y 500, down the top band to y 99, left the right band from x 700, right the
    // left band to x 99. Frames at 200, 300, 400, 500 and 600 pixels give 5 for up; 200 to 800
    // gives 7 for left.
    const Case cases[] = {
        {"@bg_scroll up,600", 400, 499, 400, 500, 5},
        {"@bg_scroll down,600", 400, 100, 400, 99, 5},
        {"@bg_scroll left,800", 699, 300, 700, 300, 7},
        {"@bg_scroll right,800", 100, 300, 99, 300, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ShowBackground("red.png");
        Run("@bg_load blue.png");
        Run(c.line);
        EXPECT_TRUE(adv_->Busy);
        EXPECT_TRUE(adv_->Scene.scrollWait);
        EXPECT_EQ(adv_->AdvState, 4);
        StepAndCapture(100);  // drawn at 0, then 100 pixels on
        // The first frame draws the scroll at its start, so even the point that the new picture
        // reaches first is still red.
        EXPECT_EQ(At(c.x2, c.y2), kRedRgb);
        StepAndCapture(100);
        EXPECT_EQ(At(c.x1, c.y1), kRedRgb);
        EXPECT_EQ(At(c.x2, c.y2), kBlueRgb);
        EXPECT_EQ(FramesUntilIdle(100), c.framesLeft);
        EXPECT_FALSE(adv_->Scene.scrollWait);
        StepAndCapture(16);
        EXPECT_EQ(At(c.x1, c.y1), kBlueRgb);
        // Reset by hand so the next direction starts from AdvState 0.
        adv_->AdvState = 0;
    }
}

// Unlike the fade, the ending flag changes nothing here. At 100 ms a frame, the 600 scroll takes 7
// frames normally, 4 when fast and 2 when off or skipped, in ending mode as well.
TEST_F(BackgroundLayerTest, ScrollFollowsEffectSpeedSkipAndPauseButNotEnding) {
    const SpeedCase cases[] = {
        {"normal", 0, false, false, false, 7},
        {"fast", 1, false, false, false, 4},
        {"fast in ending", 1, false, true, false, 4},
        {"off", 2, false, false, false, 2},
        {"skip key", 0, true, false, false, 2},
        {"skip key in ending", 0, true, true, false, 2},
        {"menu open", 0, false, false, true, -1},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySpeed(*adv_, c);
        Run("@bg_scroll up,600");
        EXPECT_EQ(FramesUntilIdle(100), c.frames);
        adv_->Scene.bg.scroll = {};
        adv_->Busy = false;
    }
}

// A time of 0 still costs one frame, the one in which the scroll starts and finishes.
TEST_F(BackgroundLayerTest, ScrollWithoutTimeEndsOnItsFirstFrame) {
    Run("@bg_scroll left,0");
    EXPECT_EQ(FramesUntilIdle(16), 1);
}

// With no scroll running, @bg_sync leaves AdvState at 0 and skippable false, though scrollWait
// reads true. After a scroll starts, it sets AdvState to 4 and marks the scroll skippable.
TEST_F(BackgroundLayerTest, SyncWaitsOnlyForARunningScroll) {
    Run("@bg_sync");
    EXPECT_EQ(adv_->AdvState, 0);
    EXPECT_TRUE(adv_->Scene.scrollWait);
    EXPECT_FALSE(adv_->Scene.bg.scroll.skippable);

    Run("@bg_scroll up,600");
    // Both are cleared by hand, so the checks below show that @bg_sync itself sets them.
    adv_->Scene.bg.scroll.skippable = false;
    adv_->AdvState = 0;
    Run("@bg_sync");
    EXPECT_EQ(adv_->AdvState, 4);
    EXPECT_TRUE(adv_->Scene.bg.scroll.skippable);
}

TEST_F(BackgroundLayerTest, ScrollArgumentErrorsSkipTheCommand) {
    // An unknown direction, a missing time and no argument each log the argument message as the
    // last line and leave the layer idle.
    for (const char* argument : {"sideways,100", "up", ""}) {
        SCOPED_TRACE(argument);
        app::gLog.Clear();
        Run(std::string("@bg_scroll ") + argument);
        ASSERT_FALSE(app::gLog.Lines().empty());
        EXPECT_NE(app::gLog.Lines().back().find(platform::Sjis("コマンド引数に問題があります")),
                  std::string::npos);
        EXPECT_FALSE(adv_->Scene.bg.scroll.active);
        EXPECT_FALSE(adv_->Busy);
        EXPECT_EQ(adv_->AdvState, 0);
    }
}

}  // namespace
