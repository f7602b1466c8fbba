// The two choice commands without a device: what they collect from their
// block, what they drop, and the auto and skip buttons they switch off.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"

namespace {

constexpr const char* kScript = "SCP\\test.scp";

class ChoicesTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    void Run(const std::string& utf8Script) {
        ASSERT_TRUE(adv_->Reader.OpenBytes(kScript, platform::Sjis(utf8Script)));
        adv_->RunScript();
    }
    std::string Utf8(const std::string& sjis) const { return platform::Utf8(sjis); }

    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_ = std::make_unique<CADV>();
};

TEST_F(ChoicesTest, SelectKeepsFourChoicesWithACommaAndMarksTheLineRead) {
    Run("@select\r\n{\r\n一,*a\r\n飾り\r\n二,next\r\n三,*c,x\r\n四,*d\r\n五,*e\r\n}\r\n@wait 1");
    EXPECT_EQ(adv_->AdvState, 5);
    const script::ChoiceState& choice = adv_->Choice;
    ASSERT_EQ(choice.count, 4);
    EXPECT_EQ(choice.selected, 0);
    const char* texts[] = {"一", "二", "三", "四"};
    const char* targets[] = {"*a", "next", "*c,x", "*d"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Utf8(choice.texts[k]), texts[k]);
        EXPECT_EQ(choice.targets[k], targets[k]);
        EXPECT_EQ(Utf8(adv_->ChoiceArt.strings[k].Text()), texts[k]);
    }
    EXPECT_GT(adv_->ReadText.FurthestLine(kScript), 0);
    // The block is consumed: the next command follows.
    std::string next = adv_->Reader.ReadToken();
    while (next == "\n") next = adv_->Reader.ReadToken();
    EXPECT_EQ(next, "@wait");
}

TEST_F(ChoicesTest, ChoicesSwitchAutoAndSkipOffUnlessTheOptionsKeepThem) {
    struct Case {
        const char* script;
        bool keepAuto, keepSkip;
    } cases[] = {
        {"@select { a,*a }", false, false},
        {"@select { a,*a }", true, false},
        {"@battle_select { a,*a,0 },5,*t", false, true},
        {"@battle_select { a,*a,0 },5,*t", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + std::to_string(c.keepAuto) +
                     std::to_string(c.keepSkip));
        adv_ = std::make_unique<CADV>();
        adv_->System.keepAutoOnChoice = c.keepAuto;
        adv_->System.keepSkipOnChoice = c.keepSkip;
        adv_->AutoModeOn = adv_->SkipModeOn = true;
        Run(c.script);
        EXPECT_EQ(adv_->AutoModeOn, c.keepAuto);
        EXPECT_EQ(adv_->SkipModeOn, c.keepSkip);
    }
}

TEST_F(ChoicesTest, BattleSelectTakesAnswersLimitAndTimeoutTarget) {
    adv_->Choice.battleTimer = 777;  // left from an earlier battle
    adv_->Choice.highestLitCell = 29;
    Run("@battle_select\r\n{\r\n甲,*a,3\r\n乙,*b\r\n丙,sc,-2,extra\r\n},10,*late\r\n");
    EXPECT_EQ(adv_->AdvState, 50);
    const script::ChoiceState& choice = adv_->Choice;
    ASSERT_EQ(choice.count, 2);  // the two-item answer is dropped
    EXPECT_EQ(Utf8(choice.battleTexts[1]), "丙");
    EXPECT_EQ(choice.battleTargets[1], "sc");
    EXPECT_EQ(choice.battleValues[0], 3);
    EXPECT_EQ(choice.battleValues[1], -2);
    EXPECT_EQ(choice.battleLimitMs, 10000);
    EXPECT_EQ(choice.timeoutTarget, "*late");
    EXPECT_EQ(choice.battleTimer, 0);
    EXPECT_EQ(choice.highestLitCell, 0);
    EXPECT_EQ(adv_->ChoiceArt.strings[2].Text(), "");
}

// The limit is worked out in 64 bits and held within the 32-bit field: a
// limit of more than about 24 days no longer wraps round to a negative one
// that times the choice out in its first frame. The timer is held at the
// largest value too.
TEST_F(ChoicesTest, BattleTimeLimitDoesNotWrap) {
    struct Case {
        const char* seconds;
        int limitMs;
    } cases[] = {
        {"10", 10000},         {"2147483", 2147483000},
        {"2147484", INT_MAX},  {"99999999999", INT_MAX},
        {"-2147484", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        adv_ = std::make_unique<CADV>();
        Run(std::string("@battle_select { a,*a,0 },") + c.seconds + ",*late\r\n");
        EXPECT_EQ(adv_->Choice.battleLimitMs, c.limitMs);
    }

    // The longest limit: the first frame does not time out, nor does a
    // timer that has run almost as long.
    adv_ = std::make_unique<CADV>();
    Run("@battle_select { a,*a,0 },2147484,*late\r\n*late\r\n@wait 1\r\n");
    adv_->FrameMs = 16;
    adv_->BattleHandler();
    EXPECT_EQ(adv_->AdvState, 50);
    EXPECT_EQ(adv_->Choice.battleTimer, 16);
    adv_->Choice.battleTimer = INT_MAX - 5;
    adv_->BattleHandler();
    EXPECT_EQ(adv_->Choice.battleTimer, INT_MAX);
    EXPECT_EQ(adv_->AdvState, 50);
}

TEST_F(ChoicesTest, BlocksWithoutAChoiceShowNothing) {
    for (const char* script : {"@select { nothing here }", "@battle_select { }"}) {
        SCOPED_TRACE(script);
        adv_ = std::make_unique<CADV>();
        Run(script);
        EXPECT_EQ(adv_->AdvState, 0);
        EXPECT_FALSE(app::gLog.Lines().empty());
    }
}

}  // namespace
