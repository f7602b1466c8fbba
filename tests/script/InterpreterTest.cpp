/*
 * Runs CADV::RunScript over Shift-JIS scripts loaded from memory or from a package, and checks the
 * state each command leaves behind. Each call reads tokens until a command whose turn ends, so the
 * tests often call it twice: once to reach a turn end and once to see what follows. Expected log
 * lines start with "[script : line]", the line being the one the reader stood on. The fixture
 * switches into a temporary folder, where the gallery and read-text files get written. It also
 * clears the global log on both sides of each test, and Fresh gives cases in a loop a new game
 * object. The CommandTable test checks the word table directly: each word's turn kind and its
 * exact matching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "save/ReadTextData.h"
#include "script/CommandTable.h"

#include "ScriptLogHelpers.h"

namespace {

using namespace scripttest;

// The reader's name for every script loaded by Load, as the log prefixes and read-text lookups
// show it.
constexpr const char* kScript = "SCP\\test.scp";
// How the argument messages name the test script.
constexpr const char* kSource = "(SCP\\test.scp.SCP)";
// Tail of every argument error line, following the quoted command text.
constexpr const char* kArgumentReason = "' :　コマンド引数に問題があります。";

class InterpreterTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    void Load(const std::string& utf8Script) {
        // The reader takes Shift-JIS bytes, so the UTF-8 test text is converted first.
        ASSERT_TRUE(adv_->Reader.OpenBytes(kScript, platform::Sjis(utf8Script)));
    }
    // The next token the interpreter would read.
    std::string Next() {
        // Next peeks without consuming: the position is restored, so the next RunScript still
        // reads this token.
        const int position = adv_->Reader.GetPosition();
        std::string token = adv_->Reader.ReadToken();
        adv_->Reader.SetPosition(position);
        return platform::Utf8(token);
    }

    // A new game object (it holds device objects, so it is not assignable).
    void Fresh() { adv_ = std::make_unique<CADV>(); }

    // data.dat and text.dat are written into the current folder.
    testsupport::TempDir dir_;
    // Members start in declaration order, so the folder exists before cwd_ enters it. They are
    // destroyed in reverse: adv_ goes first, then the old folder is restored, and only then is the
    // temporary folder removed.
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_ = std::make_unique<CADV>();
};

// "@chr_show", "@rollback_on" and "@chr_hide" continue the turn, so all three take effect in the
// same call that reaches "@wait".
TEST_F(InterpreterTest, ContinuingCommandsRunInOneCallUpToTheFirstThatEndsIt) {
    Load(Lines({"@chr_show A", "@rollback_on", "@chr_hide B", "@wait 500", "@exit"}));
    adv_->Scene.chr[1].visible = true;
    adv_->RunScript();
    EXPECT_TRUE(adv_->Scene.chr[0].visible);
    EXPECT_FALSE(adv_->Scene.chr[1].visible);
    EXPECT_TRUE(adv_->RollbackEnabled);
    EXPECT_TRUE(adv_->Wait.active);
    // The wait starts with its count at 0 and the argument as its length.
    EXPECT_EQ(adv_->Wait.count, 0);
    EXPECT_EQ(adv_->Wait.length, 500);
    EXPECT_TRUE(app::gLog.Lines().empty());

    // The next call starts after the wait's argument.
    adv_->RunScript();
    EXPECT_EQ(Logged(), std::vector<std::string>{"[SCP\\test.scp : 5] Starting QUIZ MODE"});
}

TEST_F(InterpreterTest, UnknownWordsAndLabelsAreLoggedAndSkipped) {
    // "\r" alone, empty tokens and line ends are passed over without a word.
    Load(Lines({"@nosuch", "start: \r @text", "}", "@wait 1"}));
    adv_->RunScript();
    EXPECT_EQ(Logged(), (std::vector<std::string>{Unknown("@nosuch"), Unknown("start:"),
                                                  Unknown("@text"), Unknown("}")}));
    EXPECT_TRUE(adv_->Wait.active);
}

TEST_F(InterpreterTest, ATokenHoldingTextCommaAnywhereIsAPage) {
    // "xx@text,0" is a page because it contains the page marker. The page reads through
    // "},nowait", so the second call's first command is "@wait 7".
    Load(Lines({"xx@text,0 {", "\"line one\"", "line2", "},nowait", "@wait 7"}));
    adv_->RunScript();
    EXPECT_TRUE(app::gLog.Lines().empty());
    EXPECT_FALSE(adv_->Wait.active);  // the page ended the turn
    EXPECT_EQ(adv_->AdvState, 1);     // and is being revealed
    adv_->RunScript();
    EXPECT_EQ(adv_->Wait.length, 7);
}

TEST_F(InterpreterTest, PageChecksSpeakerAndLineCount) {
    // Speaker 200 is outside 0-127. The five words form the page's lines, and the line-count
    // message appears once for each of the last two.
    Load(Lines({"@rollback_on", "@text,200,v1,v2 { a b c d e }", "@wait 1"}));
    adv_->RunScript();
    const std::string source = "[SCP\\test.scp : 2] ";
    const std::string tooMany = source + "テキストが3行以上設定されています。";
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{source + "@text: errror SCP\\test.scp(2行): "
                                                 "キャラ名番号が(0-127)の範囲にありません",
                                        tooMany, tooMany}));
    // The page stops before its line's end, so the "\n" token is next and "@wait 1" is still
    // unread.
    EXPECT_EQ(Next(), "\n");
}

TEST_F(InterpreterTest, EndOfScriptDependsOnWhoStartedIt) {
    struct Case {
        int owner;
        int screenMode;
        int ownerAfter;
        int titleState;
        bool logged;
    };
    // Owners 6 and 2 leave screen mode 2 alone and log nothing. Owners 8 and 9 switch the screen
    // mode to their own value, set the owner to 6 and the title state to 20, and log the
    // end-of-file line.
    const Case cases[] = {
        {6, 2, 6, 0, false},
        {2, 2, 2, 0, false},
        {8, 8, 6, 20, true},
        {9, 9, 6, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        app::gLog.Clear();
        Fresh();
        adv_->ScreenMode = 2;
        adv_->ScriptOwnerMode = c.owner;
        Load("@rollback_on");
        adv_->RunScript();  // the command, the line end, the empty token, then "EOF"
        EXPECT_EQ(adv_->ScreenMode, c.screenMode);
        EXPECT_EQ(adv_->ScriptOwnerMode, c.ownerAfter);
        EXPECT_EQ(adv_->Title.State(), c.titleState);
        // This line's bracket number is the reader's position once it has reached the end.
        const std::vector<std::string> expected =
            c.logged ? std::vector<std::string>{"[SCP\\test.scp : " +
                                                std::to_string(adv_->Reader.GetPosition()) +
                                                "] スクリプトのEOFを検知しました。"
                                                "強制的に復帰します。"}
                     : std::vector<std::string>{};
        // The gallery prepared again then logs what it cannot read here (no
        // packages, no device): only the first line is the interpreter's.
        std::vector<std::string> logged = Logged();
        // Only the first logged line is compared when the end-of-file line is expected.
        if (c.logged && logged.size() > 1) logged.resize(1);
        EXPECT_EQ(logged, expected);
    }
}

TEST_F(InterpreterTest, StoryStaysAtTheEndOnEveryLaterCall) {
    Load("@rollback_on");
    // Calls made after the end neither move the reader past "EOF" nor log anything.
    for (int i = 0; i < 3; ++i) adv_->RunScript();
    EXPECT_EQ(Next(), "EOF");
    EXPECT_TRUE(app::gLog.Lines().empty());
}

TEST_F(InterpreterTest, BlockCommandsSkipToTheirBodyAndPastIt) {
    struct Case {
        const char* block;
        bool endsTurn;
        int state;  // AdvState the command leaves
    };
    // "@select" leaves state 5 and "@battle_select" leaves 50, and both end the turn. "@def_text"
    // continues, so its case reaches "@wait 3" in the first call.
    const Case cases[] = {
        {"@select dropped words { first,*a \"second choice\",next }", true, 5},
        {"@battle_select x { a,*x,1 b,*y,2 },10,*late", true, 50},
        {"@def_text { 0 name F00F on 1 other FFFF off }", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        app::gLog.Clear();
        Fresh();
        Load(Lines({c.block, "@wait 3"}));
        adv_->RunScript();
        EXPECT_EQ(adv_->Wait.active, !c.endsTurn);
        if (c.endsTurn) {
            EXPECT_EQ(adv_->AdvState, c.state);
            // With the state back to 0, the second call must land on "@wait 3". This shows the
            // whole block, including "@battle_select"'s trailing ",10,*late", was skipped.
            adv_->AdvState = 0;  // as once the player has decided
            adv_->RunScript();
            EXPECT_TRUE(adv_->Wait.active);
        }
        EXPECT_EQ(Logged(), std::vector<std::string>{});
    }
}

TEST_F(InterpreterTest, BrokenBlocksLogAndEndTheTurn) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The first four lack the opening brace and the last four the closing one. Each search runs to
    // the end of the script.
    const Case cases[] = {
        {"@select a b", "not found { in @select"},
        {"@battle_select a b", "not found { in @battle_select"},
        {"@def_text a b", "not found { in @def_text"},
        {"@text,0 a", "not found { in @text"},
        {"@select { a,*b", "not found } in @select"},
        {"@battle_select { a,*b,1", "not found } in @battle_select"},
        {"@def_text { 0 a FFFF on", "not found } in @def_text"},
        {"@text,0 { a", "nor found } in @text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        app::gLog.Clear();
        Fresh();
        // Owner 9 makes the end of the script return to screen mode 9, which the second call
        // checks.
        adv_->ScriptOwnerMode = 9;
        Load(Lines({"@rollback_on", c.script}));
        adv_->RunScript();
        // The search read the script's last line end, which carries line 3.
        EXPECT_TRUE(LogHas(std::string("[SCP\\test.scp : 3] ") + c.message));
        // The search stopped at the end: the next call returns to the gallery.
        adv_->RunScript();
        EXPECT_EQ(adv_->ScreenMode, 9);
    }
}

TEST_F(InterpreterTest, ArgumentErrorsNameTheCommandAndLine) {
    struct Case {
        const char* line;
        const char* commandAndArgument;
    };
    // Every message quotes the command with its first argument token. For "@battle_select" that is
    // the first list item, "a,*b", not the block.
    const Case cases[] = {
        {"@bg_raster 1,2,3", "@bg_raster 1,2,3"},                 // too few list items
        {"@all_raster 5", "@all_raster 5"},                       // too few list items
        {"@effect_quake ver", "@effect_quake ver"},               // missing comma
        {"@anime_load 2", "@anime_load 2"},                       // missing comma
        {"@se_play 16", "@se_play 16"},                           // channel out of range
        {"@se_volume -1,50", "@se_volume -1,50"},                 // channel out of range
        {"@chr_load D,girl.png", "@chr_load D,girl.png"},         // bad slot
        {"@chr_change A", "@chr_change A"},                       // missing comma
        {"@battle_select { a,*b },5,*t", "@battle_select a,*b"},  // too few items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app::gLog.Clear();
        Fresh();
        Load(Lines({"@rollback_on", c.line}));
        adv_->RunScript();
        EXPECT_EQ(Logged(), std::vector<std::string>{std::string("[SCP\\test.scp : 2] ") + kSource +
                                                     "2行目 : error : '" + c.commandAndArgument +
                                                     kArgumentReason});
    }
}

TEST_F(InterpreterTest, CommandsThatTakeTheirArgumentsWithoutCommaTests) {
    // The sound commands accept a token without a comma; "@anime_set" has
    // its own messages.
    Load(Lines({"@se_volume 3", "@anime_set 1,2,30", "@anime_set 7", "@se_stop 4", "@wait 1"}));
    adv_->RunScript();
    EXPECT_EQ(Logged(), (std::vector<std::string>{
                            "[SCP\\test.scp : 2] @anime_set : No[1]Pat[2]Wait[30]",
                            "[SCP\\test.scp : 3] @anim_set failed : [引数エラー] : @anime_set 7 ",
                            "[SCP\\test.scp : 4] @se_stop 4"}));
    EXPECT_TRUE(adv_->Wait.active);
}

TEST_F(InterpreterTest, MemoriesFlagsOneToTwentyAreSetAndSaved) {
    struct Case {
        int n;
        bool valid;
    };
    // Only 1 to 20 are accepted. 0, 21 and -1 are each rejected with a message and no save.
    const Case cases[] = {{0, false}, {1, true}, {20, true}, {21, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        app::gLog.Clear();
        Fresh();
        // Removing the file first means ReadGalleryData can succeed only if this case wrote it.
        std::filesystem::remove(dir_ / "data.dat");
        Load(Lines({"@rollback_on", "@OMOIDE_FLAG_SET " + std::to_string(c.n), "@wait 1"}));
        adv_->RunScript();
        EXPECT_TRUE(adv_->Wait.active);  // the command continues the turn
        const std::string source = "[SCP\\test.scp : 2] ";
        save::GalleryData saved;
        const bool written = save::ReadGalleryData(dir_.path().string(), &saved);
        if (c.valid) {
            EXPECT_EQ(Logged(),
                      std::vector<std::string>{source + "思い出フラグ[" + std::to_string(c.n) +
                                               "]を設定しました。"});
            save::GalleryData expected;
            // Flag n is stored at memories[n - 1], so flag 1 lands at index 0 and flag 20 at index
            // 19.
            expected.memories[static_cast<std::size_t>(c.n - 1)] = 1;
            EXPECT_EQ(adv_->Gallery, expected);
            ASSERT_TRUE(written);
            EXPECT_EQ(saved, expected);
        } else {
            EXPECT_EQ(Logged(),
                      std::vector<std::string>{
                          source + "@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> " +
                          std::to_string(c.n)});
            EXPECT_EQ(adv_->Gallery, save::GalleryData{});
            EXPECT_FALSE(written);
        }
    }
}

TEST_F(InterpreterTest, FlowCommandsSetTheirState) {
    struct Case {
        const char* script;
        void (*check)(const CADV&);
    };
    const Case cases[] = {
        {"@keywait", [](const CADV& a) { EXPECT_EQ(a.AdvState, 3); }},
        {"@ending_start", [](const CADV& a) { EXPECT_TRUE(a.EndingMode); }},
        {"#cg_quit", [](const CADV& a) { EXPECT_EQ(a.ScreenMode, 8); }},
        {"@rollback_on @rollback_off",
         [](const CADV& a) {
             EXPECT_FALSE(a.RollbackEnabled);
             EXPECT_FALSE(a.RollbackEnabledCopy);
         }},
        {"@rollback_off @rollback_on",
         [](const CADV& a) {
             EXPECT_TRUE(a.RollbackEnabled);
             EXPECT_TRUE(a.RollbackEnabledCopy);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Fresh();
        adv_->ScreenMode = 2;
        Load(c.script);
        adv_->RunScript();
        c.check(*adv_);
    }
}

TEST_F(InterpreterTest, QuitToTitleRecordsAndSavesTheReadPosition) {
    Load(Lines({"@rollback_on", "@rollback_on", "@QUIT_TO_OP", "@wait 1"}));
    adv_->ScreenMode = 2;
    adv_->RunScript();
    EXPECT_EQ(adv_->ScreenMode, 6);
    EXPECT_EQ(adv_->Title.State(), 20);
    EXPECT_FALSE(adv_->Wait.active);
    EXPECT_EQ(adv_->ReadText.FurthestLine(kScript), 3);
    save::ReadTextData saved;
    ASSERT_TRUE(saved.Read(save::ReadTextDataPath(dir_.path().string())));
    EXPECT_EQ(saved.FurthestLine(kScript), 3);
}

TEST_F(InterpreterTest, SaveCommentIsCutAndTakesBackslashesAsLineFeeds) {
    struct Case {
        std::string token;  // Shift-JIS
        std::string comment;
    };
    // Its second byte equals a backslash, so a byte-wise replacement would break the character;
    // the cases check that it survives.
    const std::string hyo = platform::Sjis("表");  // its second byte is a backslash
    // The comment holds at most 62 bytes. 70 'x' keep 62, and 61 'x' plus the two-byte character
    // would need 63, so the character is dropped. 60 'x' plus the character fill exactly 62, so
    // only 'y' is cut.
    const Case cases[] = {
        {"one\\two", "one\ntwo"},
        {hyo + "\\", hyo + "\n"},
        {std::string(70, 'x'), std::string(62, 'x')},
        // A double-byte character that would end past byte 62 is left out.
        {std::string(61, 'x') + hyo, std::string(61, 'x')},
        {std::string(60, 'x') + hyo + "y", std::string(60, 'x') + hyo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Fresh();
        // Filling with '#' first shows that the command zeroes every byte after the text, up to
        // all 63.
        adv_->SaveComment.fill('#');
        ASSERT_TRUE(adv_->Reader.OpenBytes(kScript, "@SET_COMMENT " + c.token + "\r\n@wait 1"));
        adv_->RunScript();
        // "@SET_COMMENT" ends the turn, so "@wait 1" is not reached.
        EXPECT_FALSE(adv_->Wait.active);
        std::array<char, 63> expected{};
        std::copy(c.comment.begin(), c.comment.end(), expected.begin());
        EXPECT_EQ(adv_->SaveComment, expected);
    }
}

TEST_F(InterpreterTest, JumpFindsLabelsAndReportsMissingOnes) {
    Load(Lines({"a:", "@jump *a", "@wait 1", "a:", "@jump xb", "@wait 2", "b:", "@jump *none",
                "@wait 3"}));
    adv_->RunScript();
    // The first jump goes to the "a:" after it, "xb" finds "b:", the missing
    // label leaves the script after the jump.
    EXPECT_EQ(adv_->Wait.length, 3);
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{
                  Unknown("a:"), "[SCP\\test.scp : 2] JUMP : ラベル *a ",
                  "[SCP\\test.scp : 5] JUMP : ラベル xb ",
                  "[SCP\\test.scp : 8] ERROR : ラベル *none はスクリプトファイル SCP\\test.scp "
                  "にありません。"}));
}

TEST_F(InterpreterTest, AJumpLoopEndsTheTurnInsteadOfHangingTheFrame) {
    Load(Lines({"loop:", "@jump *loop"}));
    adv_->RunScript();
    const auto lines = Logged();
    ASSERT_FALSE(lines.empty());
    // The call's work budget ends it (the budget has tests of its own).
    EXPECT_NE(lines.back().find("without ending a turn"), std::string::npos);
}

TEST_F(InterpreterTest, MissingScriptLogsAndTheNextCallMeetsTheEnd) {
    adv_->ScriptOwnerMode = 9;
    // The argument gets ".scp" appended, and the reader takes the new name even though no such
    // script exists.
    Load(Lines({"@rollback_on", "@load nothing", "@wait 1"}));
    adv_->RunScript();
    EXPECT_EQ(Logged(),
              std::vector<std::string>{"[SCP\\test.scp : 2] ERROR: Load fail [nothing.scp]"});
    EXPECT_EQ(adv_->ReadText.FurthestLine(kScript), 2);
    EXPECT_EQ(adv_->Reader.GetName(), "SCP\\nothing.scp");
    adv_->RunScript();
    // The next call meets the end of the empty script, and owner 9 sends the screen back to the
    // gallery.
    EXPECT_EQ(adv_->ScreenMode, 9);
    EXPECT_FALSE(adv_->Wait.active);
}

TEST_F(InterpreterTest, LoadOpensTheScriptForTheNextCall) {
    PackWriter writer;
    std::string error;
    for (const char* name : {"SCP\\next.scp", "SCP\\other.scp"}) {
        // Both scripts consist of "@wait 9" alone, so the call after the load shows which script
        // is open.
        ASSERT_TRUE(writer.Add(name, {'@', 'w', 'a', 'i', 't', ' ', '9'}, &error)) << error;
    }
    ASSERT_TRUE(writer.WriteFile(dir_ / "system.pkd", &error)) << error;
    PackArchive pack;
    ASSERT_TRUE(pack.Open("system.pkd"));

    for (const char* argument : {"next", "other.scp"}) {
        SCOPED_TRACE(argument);
        app::gLog.Clear();
        Fresh();
        // This reader reads from the local package, which is declared before the loop and so
        // outlives every reader made here.
        adv_->Reader = ScriptReader(&pack);
        Load(Lines({"@rollback_on", std::string("@load ") + argument, "@wait 1"}));
        // Starting from 7 shows that "@load" resets the state to 0.
        adv_->AdvState = 7;
        adv_->RunScript();
        const std::string name = std::string(argument).find(".scp") == std::string::npos
                                     ? std::string(argument) + ".scp"
                                     : std::string(argument);
        EXPECT_EQ(Logged(),
                  std::vector<std::string>{"[SCP\\test.scp : 2] Load Script [" + name + "]"});
        EXPECT_EQ(adv_->AdvState, 0);
        EXPECT_EQ(adv_->Reader.GetName(), "SCP\\" + name);
        EXPECT_FALSE(adv_->Wait.active);  // the new script starts on the next call
        adv_->RunScript();
        EXPECT_EQ(adv_->Wait.length, 9);
    }
}

TEST_F(InterpreterTest, EffectsThatBringThePictureInHoldTheScript) {
    for (int kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        Fresh();
        adv_->Effects.cover.active = true;
        adv_->Effects.cover.kind = kind;
        Load("@wait 5");
        adv_->RunScript();
        // A cover of kind 0, 2 or 4 holds the script: RunScript returns before reading anything,
        // so the position stays 0. The other kinds let "@wait 5" run.
        const bool held = kind == 0 || kind == 2 || kind == 4;
        EXPECT_EQ(adv_->Wait.active, !held);
        EXPECT_EQ(adv_->Reader.GetPosition() == 0, held);
    }
}

TEST_F(InterpreterTest, ElseSkipFollowsTheBranchThatRan) {
    // After the "if" part the "else" part is skipped; after the "else" part
    // began there is nothing to skip. Either way the token in hand is logged.
    Load(Lines({"}else{", "@wait 1", "}", "@rollback_on", "}else{", "@wait 2"}));
    adv_->ConditionStack = {false, true};
    adv_->RunScript();
    EXPECT_TRUE(adv_->RollbackEnabled);
    EXPECT_EQ(adv_->Wait.length, 2);
    EXPECT_TRUE(adv_->ConditionStack.empty());
    EXPECT_EQ(Logged(), (std::vector<std::string>{Unknown("}"), Unknown("}else{")}));

    // A stray "}else{" with an empty stack is an unknown word.
    app::gLog.Clear();
    Load("}else{");
    adv_->RunScript();
    EXPECT_EQ(Logged(), std::vector<std::string>{Unknown("}else{")});

    // An "else" part that never closes stops at the end of the script.
    app::gLog.Clear();
    adv_->ConditionStack = {true};
    Load(Lines({"@rollback_on", "}else{ @wait 1"}));
    adv_->RunScript();
    EXPECT_EQ(Logged(), std::vector<std::string>{"[SCP\\test.scp : 3] {に対応する}がありません。"});
    EXPECT_EQ(Next(), "EOF");
}

TEST(CommandTableTest, EveryWordIsKnownWithItsTurn) {
    using script::Turn;
    struct Row {
        const char* word;
        Turn turn;
    };
    // C marks words that let the call go on to the next command, and E marks words that end the
    // turn.
    constexpr Turn C = Turn::kContinues;
    constexpr Turn E = Turn::kEnds;
    const Row rows[] = {
        {"@rollback_off", C},
        {"@rollback_on", C},
        {"@ending_start", E},
        {"@exit", E},
        {"@OMOIDE_FLAG_SET", C},
        {"@keywait", E},
        {"@wait", E},
        {"@load", E},
        {"@jump", C},
        {"@QUIT_TO_OP", E},
        {"@SET_COMMENT", E},
        {"#if", C},
        {"#endif", C},
        {"#cg_quit", E},
        {"@textwindow_fast", E},
        {"@textwindow_fx1", E},
        {"@textwindow_fx2", E},
        {"@textwindow", E},
        {"@text_cls", E},
        {"@def_text", C},
        {"@font_load", E},
        {"a@text,1", E},
        {"@charname_window", E},
        {"@text_clear", E},
        {"@select", E},
        {"@battle_select", E},
        {"@bg_load", E},
        {"@bg_change", E},
        {"@bg_scroll", E},
        {"@bg_sync", E},
        {"@bg_wipe3", E},
        {"@bg_raster", E},
        {"@chr_raster", E},
        {"@all_raster", E},
        {"@chr_load", E},
        {"@chr_change", E},
        {"@chr_slide_in", E},
        {"@chr_slide_out", E},
        {"@chr_turn", E},
        {"@chr_move", E},
        {"@chr_setpos", C},
        {"@chr_show", C},
        {"@chr_hide", C},
        {"@chr_fade_in", E},
        {"@chr_fade_out", E},
        {"@chr_swap_screen", C},
        {"@chr_shadow", C},
        {"@shadow", C},
        {"@anime_init", E},
        {"@anime_set", C},
        {"@anime_start", E},
        {"@anime_pause", E},
        {"@anime_play", E},
        {"@anime_stop", E},
        {"@anime_load", E},
        {"@effect_quake", E},
        {"@effect_white_out", E},
        {"@effect_white_in", E},
        {"@effect_black_out", E},
        {"@effect_black_in", E},
        {"@effect_wipe3_out", E},
        {"@effect_wipe3_in", E},
        {"@effect_page_out", E},
        {"@effect_page_in", E},
        {"@se_load", E},
        {"@se_play", C},
        {"@se_loop", C},
        {"@se_stop", C},
        {"@se_volume", C},
        {"@se_fade_out", C},
        {"@bgm_play", E},
        {"@bgm_stop", C},
        {"@movie_load", E},
        {"@movie_play", E},
        {"@movie_stop", E},
        {"@movie_layer", C},
        {"@movie_blendmode", C},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        const script::CommandEntry* entry = script::FindCommand(row.word);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->turn, row.turn);
    }
    // Every table row is one of the words above (the page by its marker).
    EXPECT_EQ(script::Commands().size(), std::size(rows));
    // Words match exactly: case and extra characters count.
    for (const char* word : {"@WAIT", "@wait ", "wait", "@text", "@jumps", ""}) {
        // Case, a trailing blank, a missing '@', an extra letter and the empty word all fail, and
        // so does "@text" without its comma.
        EXPECT_EQ(script::FindCommand(word), nullptr) << word;
    }
}

}  // namespace
