// Variables, conditions, picture conditions and the targets of jumps and
// choices, run by the interpreter against a game object on the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "save/GalleryData.h"
#include "save/SystemData.h"

#include "ScriptLogHelpers.h"

namespace {

using namespace scripttest;

constexpr const char* kScript = "SCP\\test.scp";

std::string At(int line, const std::string& message) {
    return "[SCP\\test.scp : " + std::to_string(line) + "] " + message;
}

class VariablesTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    void Fresh() {
        adv_ = std::make_unique<CADV>();
        app::gLog.Clear();
    }
    void Load(const std::string& utf8Script) {
        ASSERT_TRUE(adv_->Reader.OpenBytes(kScript, platform::Sjis(utf8Script)));
    }
    // Runs calls until the script ends and returns the length of every
    // "@wait" met, one per call that stopped at one.
    std::vector<int> Waits(int calls = 12) {
        std::vector<int> waits;
        for (int call = 0; call < calls; ++call) {
            adv_->RunScript();
            if (adv_->Wait.active) waits.push_back(adv_->Wait.length);
            adv_->Wait = {};
        }
        return waits;
    }

    // system.dat and data.dat are written into the current folder.
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_ = std::make_unique<CADV>();
};

TEST_F(VariablesTest, StatementsChangeTheirBankAndLogOrRefuse) {
    struct Case {
        const char* statement;
        std::function<std::int32_t(const CADV&)> variable;  // the variable the case watches
        std::int32_t value;
        bool continues;  // "@wait 9" after it runs in the same call
        std::vector<std::string> log;
    };
    auto script = [](int n) { return [n](const CADV& a) { return a.ScriptVars[n]; }; };
    auto favour = [](int n) { return [n](const CADV& a) { return a.FavourVars[n]; }; };
    const std::string max100 =
        "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。";
    const Case cases[] = {
        {"$[5]++ $[5]++",
         script(5),
         2,
         true,
         {At(2, "ローカル変数 : $[5] (0) -> (1)"), At(2, "ローカル変数 : $[5] (1) -> (2)")}},
        {"$FAV[1]--", favour(1), -1, true, {At(2, "好感度変数 : $FAV[1] (0) -> (-1)")}},
        {"$FAV[5]++", favour(5), 1, true, {At(2, "好感度変数 : $FAV[5] (0) -> (1)")}},
        {"$[100] = 42", script(100), 42, false, {At(2, "ローカル変数 : $[100] (0) -> (42)")}},
        {"$[]++", script(0), 1, true, {At(2, "ローカル変数 : $[0] (0) -> (1)")}},
        // Failures end the turn and change nothing.
        {"$[3] = -3",
         script(3),
         0,
         false,
         {At(2, "script variable assignment needs a number from 0 to 2147483647: $[3] = -3")}},
        {"$[3] = 99999999999",
         script(3),
         0,
         false,
         {At(2,
             "script variable assignment needs a number from 0 to 2147483647: $[3] = "
             "99999999999")}},
        {"$[3] =",
         script(3),
         0,
         false,
         {At(2,
             "script variable assignment needs a number from 0 to 2147483647: $[3] = (line "
             "end)")}},
        {"$[3] + 1",
         script(3),
         0,
         false,
         {At(2, "script variable statement needs ++, -- or = after $[3]: +")}},
        {"$[101]++", script(100), 0, false, {At(2, max100)}},
        {"$[4294967297]++", script(1), 0, false, {At(2, max100)}},
        {"$FAV[6] = 1",
         favour(5),
         0,
         false,
         {At(2, "好感度変数番号に指定できる最大値(5)を超えた数字が使用されています。")}},
        {"$[-1]++",
         script(1),
         0,
         false,
         {At(2, "スクリプト変数番号にマイナスの値は指定できません。")}},
        {"$[x1]++", script(1), 0, false, {At(2, "script variable index is not a number: $[x1]++")}},
        {"$1]++", script(1), 0, false, {At(2, "スクリプト変数に[がありません。")}},
        {"$[1++", script(1), 0, false, {At(2, "スクリプト変数に]がありません。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        Fresh();
        Load(Lines({"@rollback_on", c.statement, "@wait 9"}));
        adv_->RunScript();
        EXPECT_EQ(c.variable(*adv_), c.value);
        EXPECT_EQ(adv_->Wait.active, c.continues);
        EXPECT_EQ(Logged(), c.log);
    }
}

TEST_F(VariablesTest, SystemVariablesAreSavedAtOnce) {
    // The increment goes on to the assignment; each change is in the file.
    Load(Lines({"$SYS[32]++", "$SYS[3] = 7", "$SYS[40] = 1"}));
    adv_->RunScript();
    save::SystemData saved;
    ASSERT_TRUE(save::ReadSystemData(dir_.path().string(), &saved, nullptr));
    EXPECT_EQ(saved.sysVars[32], 1);
    EXPECT_EQ(saved.sysVars[3], 7);
    EXPECT_EQ(saved, adv_->System);

    app::gLog.Clear();
    adv_->RunScript();
    EXPECT_EQ(Logged(),
              std::vector<std::string>{
                  At(3, "システム変数番号に指定できる最大値(32)を超えた数字が使用されています。")});
}

TEST_F(VariablesTest, ConditionsChooseTheirBranch) {
    struct Case {
        int var1;
        const char* condition;
        std::vector<int> waits;  // the "if" part waits 1, the "else" part 2, after both 3
    };
    const Case cases[] = {
        {2, "$[1] == 2", {1, 3}},
        {3, "$[1] == 2", {2, 3}},
        {4, "$[1] > 3", {1, 3}},
        {3, "$[1] > 3", {2, 3}},
        {2, "3 > $[1]", {1, 3}},
        // Left to right on raw results: (a < b) == 0 holds when a < b.
        {4, "$[1] < 5 == 0", {1, 3}},
        {6, "$[1] < 5 == 0", {2, 3}},
        {6, "$[1] < 5 == 1", {1, 3}},
        {2, "( $[1] == 2 )", {1, 3}},
        {2, "( ( $[1] ) == 2 )", {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Fresh();
        adv_->ScriptVars[1] = c.var1;
        Load(Lines({"@rollback_on", std::string("if( ") + c.condition + " ){", "@wait 1", "}else{",
                    "@wait 2", "}", "@wait 3"}));
        EXPECT_EQ(Waits(), c.waits);
    }
}

TEST_F(VariablesTest, ConditionLogsItsStepsAndTheStackFollowsTheBranch) {
    Load(Lines({"@rollback_on", "if( 1 == 1 ){", "@wait 1", "}else{", "@wait 2", "}"}));
    adv_->RunScript();
    // The branch line carries the token position, the result the line.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"[SCP\\test.scp : 7] if条件分岐",
                                                  At(2, "式の結果(true)")}));
    EXPECT_EQ(adv_->ConditionStack, std::vector<bool>{true});
    Waits();
    EXPECT_TRUE(adv_->ConditionStack.empty());

    // A false condition with an "else" part pushes false; its closing "}"
    // is no command and leaves the stack alone.
    Fresh();
    Load(Lines({"if( 1 == 2 ){", "@wait 1", "}else{", "@wait 2", "}", "@wait 3"}));
    EXPECT_EQ(Waits(), (std::vector<int>{2, 3}));
    EXPECT_EQ(adv_->ConditionStack, std::vector<bool>{false});
    EXPECT_EQ(Logged().back(), Unknown("}"));
}

TEST_F(VariablesTest, FalseConditionStopsAtTheFirstClosingBrace) {
    // Braces are not counted: the skip ends at the inner "}" and the rest of
    // the outer "if" part runs.
    Load(Lines({"if( 1 == 2 ){", "if( 1 == 1 ){", "@wait 1", "}", "@wait 2", "}", "@wait 3"}));
    EXPECT_EQ(Waits(), (std::vector<int>{2, 3}));
}

TEST_F(VariablesTest, BrokenConditionsLogAndEndTheTurn) {
    struct Case {
        const char* script;
        std::string message;     // logged with the script's line number
        std::vector<int> waits;  // what runs afterwards
    };
    const std::string failed = At(2, "式の評価に失敗しました。");
    const Case cases[] = {
        {"if( $[1] ){ @wait 1 }", failed, {1}},
        {"if( ){ @wait 1 }", failed, {1}},
        {"if( 1 == 1 == ){ @wait 1 }", failed, {1}},
        {"if( 1 != 1 ){ @wait 1 }", At(2, "unknown comparison in a condition: !="), {1}},
        {"if( a == 1 ){ @wait 1 }", At(2, "数字以外の文字は使用できません。"), {1}},
        {"if( $[200] == 1 ){ @wait 1 }",
         At(2, "スクリプト変数番号に指定できる最大値(100)を超えた数字が使用されています。"),
         {1}},
        {"if( 5000000000 == 1 ){ @wait 1 }",
         At(2, "number too large for 32 bits in a condition: 5000000000"),
         {1}},
        // Too many ")" are reported and the condition still holds.
        {"if( 1 == 1 ) ){ @wait 1 }", At(2, ")が多すぎます。"), {1}},
        {"if( 1 == 1 @wait 1", At(3, "if( に対応する ){ が見つかりません。"), {}},
        {"if( 1 == 2 ){ @wait 1", At(3, "{に対応する}がありません。"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Fresh();
        Load(Lines({"@rollback_on", c.script}));
        adv_->RunScript();
        const auto lines = Logged();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.message), 1)
            << testing::PrintToString(lines);
        EXPECT_FALSE(adv_->Wait.active);
        EXPECT_EQ(Waits(), c.waits);
    }
}

TEST_F(VariablesTest, LoopsThroughVariablesNeverHoldTheFrame) {
    // Increments go on within the turn: only the jump budget ends it.
    Load(Lines({"loop:", "$[1]++", "@jump *loop"}));
    adv_->RunScript();
    EXPECT_GT(adv_->ScriptVars[1], 1);
    // An assignment ends every turn.
    Fresh();
    Load(Lines({"loop:", "$[1] = 1", "@jump *loop"}));
    adv_->RunScript();
    EXPECT_EQ(Logged().size(), 2u);  // the label and one change
    adv_->RunScript();
    EXPECT_EQ(adv_->ScriptVars[1], 1);
    EXPECT_EQ(Logged().size(), 4u);  // the jump and one more change
}

class PictureConditionTest : public VariablesTest {
  protected:
    void SetUp() override {
        VariablesTest::SetUp();
        ScriptReader list;
        ASSERT_TRUE(list.OpenBytes("CONFIG\\CGMODE.TXT", "cg01,cg02\r\ncg03\r\n"));
        adv_->GalleryLists.LoadCgList(list);
        adv_->Gallery.cg[1] = 1;  // cg02 seen
        app::gLog.Clear();
    }
};

TEST_F(PictureConditionTest, BlockRunsOnlyForSeenOrUnlistedPictures) {
    struct Case {
        const char* name;
        std::vector<int> waits;  // the block waits 1, after it 2
        std::string message;
    };
    const Case cases[] = {
        {"cg02", {1, 2}, ""},
        {"CG02.png", {1, 2}, ""},
        {"cg01", {2}, ""},
        {"cg03.PNG", {2}, ""},
        {"nothing.png", {1, 2}, "[SCP\\test.scp : 2] フラグのないファイル名です。 : nothing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::gLog.Clear();
        Load(Lines({std::string("#if ") + c.name, "@wait 1", "#endif", "@wait 2"}));
        EXPECT_EQ(Waits(), c.waits);
        EXPECT_EQ(Logged(), c.message.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.message});
    }
}

TEST_F(PictureConditionTest, SkipThatRunsToTheEndLogsOnceAndEndsTheTurn) {
    Load(Lines({"@rollback_on", "#if cg01", "@wait 1"}));
    adv_->RunScript();
    adv_->RunScript();
    EXPECT_FALSE(adv_->Wait.active);
    // The source number is the token position, here the end of the script.
    EXPECT_EQ(Logged(), std::vector<std::string>{
                            "[SCP\\test.scp : " + std::to_string(adv_->Reader.TokenCount() + 1) +
                            "] #ifに対応する#endifがありません。"});
}

TEST_F(PictureConditionTest, BackgroundLoadMarksAListedPictureSeen) {
    Load(Lines({"@bg_load CG03.png", "@bg_load other.png"}));
    adv_->RunScript();
    EXPECT_EQ(adv_->Gallery.cg[2], 1);
    save::GalleryData saved;
    ASSERT_TRUE(save::ReadGalleryData(dir_.path().string(), &saved));
    EXPECT_EQ(saved, adv_->Gallery);
    adv_->RunScript();
    EXPECT_EQ(std::count(adv_->Gallery.cg.begin(), adv_->Gallery.cg.end(), 1), 2);
}

TEST_F(VariablesTest, TargetsJumpToLabelsOrOpenScripts) {
    PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("SCP\\next.scp", {'@', 'w', 'a', 'i', 't', ' ', '9'}, &error)) << error;
    ASSERT_TRUE(writer.WriteFile(dir_.path() / "system.pkd", &error)) << error;
    PackArchive pack;
    ASSERT_TRUE(pack.Open("system.pkd"));
    adv_->Reader = ScriptReader(&pack);

    Load(Lines({"@rollback_on", "@rollback_on", "a:", "@wait 1"}));
    adv_->AdvState = 5;
    EXPECT_TRUE(adv_->GoToTarget("*a"));
    EXPECT_EQ(adv_->AdvState, 0);
    EXPECT_EQ(Waits(1), std::vector<int>{1});

    const int position = adv_->Reader.GetPosition();
    EXPECT_FALSE(adv_->GoToTarget("*none"));
    EXPECT_EQ(adv_->Reader.GetPosition(), position);

    // A script target always gets ".scp": "next.scp" would open "next.scp.scp".
    adv_->AdvState = 50;
    EXPECT_TRUE(adv_->GoToTarget("next"));
    EXPECT_EQ(adv_->AdvState, 0);
    EXPECT_EQ(adv_->Reader.GetName(), "SCP\\next.scp");
    EXPECT_GT(adv_->ReadText.FurthestLine(kScript), 0);
    EXPECT_EQ(Waits(1), std::vector<int>{9});
    EXPECT_FALSE(adv_->GoToTarget("next.scp"));
    EXPECT_EQ(Logged().back(), "[SCP\\next.scp : 4] ERROR: Load fail [next.scp]");
}

}  // namespace
