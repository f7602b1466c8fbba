// The work budget of one interpreter call: a script stretch without a
// turn-ending command is cut into frames instead of holding one frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/Log.h"
#include "game/Adv.h"

namespace {

constexpr const char* kBudgetText = "without ending a turn";

int CountLogged(const std::string& text) {
    int n = 0;
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// "top: " then that many lines holding one blank, then the jump back: every
// blank line after the label's blank gives an empty token and a marker
// sequence, six tokens of the list per line.
std::string BlankLoop(int blankLines) {
    std::string script = "top: \r\n";
    for (int i = 0; i < blankLines; ++i) script += " \r\n";
    return script + "@jump *top\r\n";
}

class InterpreterBudgetTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    // Runs one call and returns the tokens it took from the reader.
    std::uint64_t Call() {
        const std::uint64_t before = adv_->Reader.TokensTaken();
        adv_->RunScript();
        return adv_->Reader.TokensTaken() - before;
    }

    std::unique_ptr<CADV> adv_ = std::make_unique<CADV>();
};

TEST_F(InterpreterBudgetTest, ALongBlankStretchInALoopIsCutIntoBoundedCalls) {
    // One round of the loop takes some 240 000 tokens.
    const std::string script = BlankLoop(40000);
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\blank.scp", script));
    int jumpsSeen = 0;
    for (int call = 0; call < 12; ++call) {
        SCOPED_TRACE(call);
        const int before = adv_->Reader.GetPosition();
        const std::uint64_t taken = Call();
        EXPECT_GT(taken, 0u);
        EXPECT_LT(taken, 150000u) << "one call must not run a whole round";
        if (adv_->Reader.GetPosition() < before) ++jumpsSeen;
    }
    // The stretch still runs to its end: the loop goes round.
    EXPECT_GE(jumpsSeen, 2);
    EXPECT_EQ(CountLogged(kBudgetText), 1) << "said once per script, not once per call";
    EXPECT_EQ(adv_->AdvState, 0);

    // Another script may say it once again.
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\other.scp", script));
    Call();
    Call();
    EXPECT_EQ(CountLogged(kBudgetText), 2);
}

TEST_F(InterpreterBudgetTest, ALoweredBudgetCutsEachCallAtIt) {
    adv_->TurnTokenBudget = 500;
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\blank.scp", BlankLoop(40000)));
    // A token read may take the line's marker tokens with it: a call ends
    // within one line of the budget.
    for (int call = 0; call < 3; ++call) {
        const std::uint64_t taken = Call();
        EXPECT_GE(taken, 500u);
        EXPECT_LT(taken, 510u);
    }
    EXPECT_EQ(CountLogged("the script ran 500 tokens"), 1);
}

TEST_F(InterpreterBudgetTest, AJumpLoopYieldsEveryCallAndLogsItsJumpOnce) {
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\loop.scp", "loop:\r\n@jump *loop\r\n"));
    for (int call = 0; call < 3; ++call) EXPECT_LT(Call(), 150000u);
    EXPECT_EQ(CountLogged(kBudgetText), 1);
    // Every round logs the same jump line: the log folds them into a few
    // lines per call instead of one per round.
    app::gLog.EndRepeats();
    EXPECT_LE(app::gLog.Lines().size(), 16u);
}

TEST_F(InterpreterBudgetTest, AStretchOfOrdinaryCommandsRunsInOneCall) {
    // Far more than a script holds between two turn ends.
    std::string script;
    for (int i = 0; i < 5000; ++i) script += "@chr_show A\r\n@rollback_on\r\n";
    script += "@wait 3\r\n@wait 4\r\n";
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\long.scp", script));
    adv_->RunScript();
    EXPECT_TRUE(adv_->Wait.active);
    EXPECT_EQ(adv_->Wait.length, 3);
    EXPECT_EQ(CountLogged(kBudgetText), 0);
}

}  // namespace
