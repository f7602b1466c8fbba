// The character loader, the placing commands and the argument errors of the
// layer commands.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "scene/SceneState.h"
#include "script/ScriptArgs.h"

namespace {

using CharacterLayerTest = SceneFixture;

const Rgb kGreenRgb{0, 255, 0};
const Rgb kBlueRgb{0, 0, 255};
const Rgb kBlackRgb{0, 0, 0};

// Loading into slot A records the name and the CHR path in its channel 1 and logs both, but draws
// nothing until the slot is shown.
TEST_F(CharacterLayerTest, LoadLogsAndRemembersButShowsNothing) {
    Run("@chr_load A,girl.png");
    EXPECT_TRUE(Logged("@chr_load. no(0) channel(1) : girl.png (DISK "));
    EXPECT_STREQ(adv_->Scene.chrNames[0][1], "girl.png");
    EXPECT_EQ(adv_->Scene.chr[0].channels[1].fileName, "CHR\\girl.png");
    StepAndCapture(16);
    EXPECT_EQ(At(300, 300), kBlackRgb);

    // The cache applies in every mode.
    adv_->ScreenMode = 6;
    app::gLog.Clear();
    Run("@chr_load A,girl.png");
    // Unlike the background loader, mode 6 still takes the cached path for a repeated character
    // file.
    EXPECT_TRUE(Logged("[CADV::SubChrLoadFromPNG : 0] @chr_load PNG load cache."));
}

// A failed load logs the missing path, then the slot and channel, while slot B's channel 1 keeps
// girl.png and its name.
TEST_F(CharacterLayerTest, AFailedLoadKeepsTheChannel) {
    Run("@chr_load B,girl.png");
    app::gLog.Clear();
    Run("@chr_load B,nobody.png");
    EXPECT_TRUE(Logged("[CADV::SubChrLoadFromPNG : 0] PNG Load failed. -> CHR\\nobody.png"));
    EXPECT_TRUE(Logged("@chr_load failed. no(1) channel(1) : nobody.png"));
    EXPECT_EQ(adv_->Scene.chr[1].channels[1].fileName, "CHR\\girl.png");
    EXPECT_STREQ(adv_->Scene.chrNames[1][1], "girl.png");
}

TEST_F(CharacterLayerTest, EachPositionPutsTheLeftEdgeAtItsTableValue) {
    for (int position = 0; position < kChrPositions; ++position) {
        SCOPED_TRACE(position);
        ShowCharacter("A", "girl.png", position);
        StepAndCapture(16);
        // A figure covers columns from the position's table x plus kFigureLeft up to, but not
        // including, x plus kFigureRight. One pixel is checked outside and inside each edge, at
        // mid height on the left and at the bottom and top rows on the right.
        const int left = kChrPositionX[position] + kFigureLeft;
        const int right = kChrPositionX[position] + kFigureRight;
        EXPECT_EQ(At(left - 1, 300), kBlackRgb);
        EXPECT_EQ(At(left, 300), kGreenRgb);
        EXPECT_EQ(At(right - 1, 599), kGreenRgb);
        EXPECT_EQ(At(right, 0), kBlackRgb);
    }
}

// Slots are drawn in order, so C covers A at the same place. Swapping A's screen to its empty
// channel hides the figure though A stays shown; swapping back restores girl.png.
TEST_F(CharacterLayerTest, ShowHideSwapAndSlotOrder) {
    ShowCharacter("A", "girl.png", 2);
    ShowCharacter("C", "boy.png", 2);
    StepAndCapture(16);
    EXPECT_EQ(At(300, 300), kBlueRgb) << "C is drawn over A";
    Run("@chr_hide C");
    StepAndCapture(16);
    EXPECT_EQ(At(300, 300), kGreenRgb);
    Run("@chr_swap_screen A");  // back to the empty channel
    StepAndCapture(16);
    EXPECT_EQ(At(300, 300), kBlackRgb);
    Run("@chr_swap_screen A");
    Run("@chr_hide A");
    Run("@chr_show C");
    StepAndCapture(16);
    EXPECT_EQ(At(300, 300), kBlueRgb);
}

TEST_F(CharacterLayerTest, ShadowFlagFollowsOnAndOff) {
    Run("@chr_shadow B,off");
    EXPECT_FALSE(adv_->Scene.chr[1].shadow);
    Run("@chr_shadow B,on");
    EXPECT_TRUE(adv_->Scene.chr[1].shadow);
    // "@shadow" takes one token and does nothing with it.
    app::gLog.Clear();
    Run("@shadow anything");
    EXPECT_TRUE(app::gLog.Lines().empty());
    // The next token is the line end, so the single argument was consumed without any log line.
    EXPECT_EQ(adv_->Reader.ReadToken(), "\n");
}

// Each row must log exactly one line, the file and line prefix plus ArgumentError's text. It must
// also leave every slot at its defaults: hidden, position 0, channel 0, shadow on.
TEST_F(CharacterLayerTest, ArgumentErrorsAreLoggedAndTheCommandSkipped) {
    struct Case {
        const char* command;
        const char* argument;
    };
    const Case cases[] = {
        {"@chr_load", "A"},           // no comma
        {"@chr_load", "D,girl.png"},  // no such slot
        {"@chr_show", "a"},           // slot words are upper case
        {"@chr_hide", "AB"},          // one slot only
        {"@chr_setpos", "A,5"},       // position outside the table
        {"@chr_setpos", "A,-1"},
        {"@chr_setpos", "A"},
        {"@chr_change", "Q,100"},
        {"@chr_change", "A"},
        {"@chr_slide_in", "A,left,5,20"},
        {"@chr_slide_in", "A,sideways,2,20"},
        {"@chr_slide_in", "A,left,2"},  // too few fields
        {"@chr_slide_out", "A,up,20"},  // slide words are top/bottom/left/right
        {"@chr_move", "A,9,10"},
        {"@chr_move", "B,2"},
        {"@chr_turn", "D,100"},
        {"@chr_turn", "CBA,100"},
        {"@chr_fade_in", "AD,100"},
        {"@chr_fade_out", "A"},
        {"@chr_shadow", "A,maybe"},
        {"@chr_shadow", "A"},
        {"@bg_scroll", "sideways,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.argument);
        app::gLog.Clear();
        Run(std::string(c.command) + " " + c.argument);
        // Built from the reader's line number after the run, so it matches whatever line Run
        // placed the command on.
        const std::string expected =
            "[SCP\\t.scp : " + std::to_string(adv_->Reader.LineNumber()) + "] " +
            script::ArgumentError("SCP\\t.scp", adv_->Reader.LineNumber(), c.command, c.argument) +
            "\n";
        ASSERT_EQ(app::gLog.Lines().size(), 1u);
        EXPECT_EQ(app::gLog.Lines().front(), expected);
        EXPECT_FALSE(adv_->Busy);
        EXPECT_EQ(adv_->AdvState, 0);
        for (const ChrSlot& slot : adv_->Scene.chr) {
            EXPECT_FALSE(slot.visible);
            EXPECT_EQ(slot.position, 0);
            EXPECT_EQ(slot.current, 0);
            EXPECT_TRUE(slot.shadow);
        }
        // Even a load with no comma must not touch slot A's channel 1.
        EXPECT_TRUE(adv_->Scene.chr[0].channels[1].fileName.empty());
    }
}

// A slot number outside 0 to 2 logs two lines, the general argument message and one naming the
// range. No slot's current channel changes.
TEST_F(CharacterLayerTest, SwapScreenWithABadSlotNamesTheRange) {
    app::gLog.Clear();
    Run("@chr_swap_screen 3");
    ASSERT_EQ(app::gLog.Lines().size(), 2u);
    EXPECT_NE(app::gLog.Lines()[0].find(platform::Sjis("コマンド引数に問題があります")),
              std::string::npos);
    EXPECT_NE(app::gLog.Lines()[1].find(platform::Sjis("(0-2)の間です")), std::string::npos);
    for (const ChrSlot& slot : adv_->Scene.chr) EXPECT_EQ(slot.current, 0);
}

}  // namespace
