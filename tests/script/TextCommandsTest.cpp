// Text pages, the speaker table and the message-window commands, run by the
// interpreter on a game object without a device (the window keeps its page
// state; nothing is drawn).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "script/TextRecords.h"

#include "ScriptLogHelpers.h"

namespace {

using namespace scripttest;

constexpr const char* kScript = "SCP\\text.scp";

std::string Utf8Field(const auto& field) {
    return platform::Utf8(text::FieldText(field));
}

class TextCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    void Load(const std::string& utf8Script) {
        adv_ = std::make_unique<CADV>();
        ASSERT_TRUE(adv_->Reader.OpenBytes(kScript, platform::Sjis(utf8Script)));
    }
    // Runs the script up to the first command that ends the turn.
    void Run() { adv_->RunScript(); }
    std::string WindowLine(int n) const { return platform::Utf8(adv_->TextBox.Line(n)); }

    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_;
};

TEST_F(TextCommandsTest, PageFillsWindowHistoryVoicesAndReadMark) {
    Load(Lines({
        "@def_text {",
        "  3 ミカ F00F on",
        "  4 ナレーション 0FFF off",
        "}",
        "@rollback_on",
        "@text,3,,mika01.ogg,mika02.ogg {",
        "  おはよう。",
        "  \"今日は いい天気。\"",
        "}",
        "@wait 5",
    }));
    adv_->ScriptVars[1] = 7;
    Run();
    EXPECT_EQ(adv_->AdvState, 1);
    EXPECT_EQ(WindowLine(0), "おはよう。");
    // The quotes stay in the token; the window skips one-byte characters.
    EXPECT_EQ(WindowLine(1), "\"今日は いい天気。\"");
    EXPECT_EQ(WindowLine(2), "");
    EXPECT_EQ(platform::Utf8(adv_->TextBox.Name()), "ミカ");
    EXPECT_EQ(adv_->TextBox.BaseColor(), 0xF00F);
    EXPECT_TRUE(adv_->TextBox.IsNameShown());
    EXPECT_FALSE(adv_->TextState.noWait);
    EXPECT_EQ(adv_->TextState.revealCountdown, text::TextSpeedDelay(adv_->System.textSpeed));

    // The voices, without the empty item before the first name.
    ASSERT_EQ(adv_->Voices.stored, 2);
    EXPECT_EQ(Utf8Field(adv_->Voices.names[0]), "mika01.ogg");
    EXPECT_EQ(Utf8Field(adv_->Voices.names[1]), "mika02.ogg");
    EXPECT_TRUE(adv_->Voices.pending);

    ASSERT_EQ(adv_->History.Count(), 1);
    const text::HistoryPage& page = adv_->History.At(0);
    EXPECT_EQ(Utf8Field(page.text.name), "ミカ");
    EXPECT_TRUE(page.text.nameShown);
    EXPECT_EQ(Utf8Field(page.text.lines[0]), "おはよう。");
    EXPECT_EQ(Utf8Field(page.text.lines[1]), "\"今日は いい天気。\"");
    // The scene record points back at the page token, with the live state.
    EXPECT_EQ(Utf8Field(page.scene.scriptName), kScript);
    adv_->Reader.SetPosition(page.scene.position);
    EXPECT_EQ(adv_->Reader.ReadToken(), "@text,3,,mika01.ogg,mika02.ogg");
    EXPECT_EQ(page.scene.rollbackEnabled, 1);
    EXPECT_EQ(page.scene.scriptVars[1], 7);
    EXPECT_EQ(page.scene.speakers.entries[4].colour, 0x0FFF);
    EXPECT_EQ(page.scene.speakers.entries[4].nameShown, 0);
    EXPECT_EQ(page.scene.speakers.entries[5].colour, text::kUndefinedColour);
    // The page's closing line counts as read.
    EXPECT_EQ(adv_->ReadText.FurthestLine(kScript), 9);
    EXPECT_TRUE(Logged().empty()) << Logged().front();
}

TEST_F(TextCommandsTest, NoWaitEndingAndEmptyTokenLines) {
    // A blank after the only word of a line brings an empty token: a line
    // of its own.
    Load(Lines({"@text,0 {", "ひとこと ", "},nowait"}));
    Run();
    EXPECT_TRUE(adv_->TextState.noWait);
    EXPECT_EQ(WindowLine(0), "ひとこと");
    EXPECT_EQ(WindowLine(1), "");
    EXPECT_EQ(adv_->TextBox.LineLength(1), 0);
}

TEST_F(TextCommandsTest, BadPagesAndSpeakerTablesAreLoggedAndKeptInBounds) {
    const std::string at = "[SCP\\text.scp : ";
    const std::string range = "キャラ名番号が(0-127)の範囲にありません";
    struct Case {
        const char* script;
        const char* message;  // logged exactly this often
        int times;
        int state;  // AdvState after the first turn
    } cases[] = {
        {"@text,200 { あ }", "@text: errror SCP\\text.scp(", 1, 1},
        {"@text,-1 { あ }", "@text: errror", 1, 1},
        {"@text,0 { い ろ は に ほ }", "テキストが3行以上設定されています。", 2, 1},
        {"@text,0 い ろ", "not found { in @text", 1, 0},
        {"@text,0 { い ろ", "nor found } in @text", 1, 0},
        {"@def_text { 128 x 1234 on } @text,0 { あ }", "@def_text: errror SCP\\text.scp(", 1, 1},
        {"@def_text { 5 x }\r\n@text,5 { あ }", "needs a name and a colour", 1, 1},
        {"@def_text { 5 x", "not found } in @def_text", 1, 0},
        {"@text,0 { あいうえおかきくけこあいうえおかきくけこあいうえおかきくけこさ }",
         "@text: line 1 has more than 30 characters", 1, 1},
        {"@def_text { 1 あいうえおかきくけこ 0FFF on }",
         "@def_text: the name of entry 1 is longer than 15 bytes and is cut to あいうえおかき", 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        app::gLog.Clear();
        Load(c.script);
        Run();
        EXPECT_EQ(CountLogged(c.message), c.times) << ::testing::PrintToString(Logged());
        EXPECT_EQ(adv_->AdvState, c.state);
        EXPECT_EQ(CountLogged(range) > 0,
                  std::string(c.message).find("errror") != std::string::npos);
    }
    // A line without its on/off word keeps its name and colour, plate off,
    // and takes nothing from the next line.
    Load(Lines({"@def_text {", "  3 ユキ 0F0F", "  4 ミカ 00FF on }"}));
    Run();
    EXPECT_EQ(Utf8Field(adv_->Speakers.entries[3].name), "ユキ");
    EXPECT_EQ(adv_->Speakers.entries[3].colour, 0x0F0F);
    EXPECT_EQ(adv_->Speakers.entries[3].nameShown, 0);
    EXPECT_EQ(Utf8Field(adv_->Speakers.entries[4].name), "ミカ");
    EXPECT_EQ(adv_->Speakers.entries[4].nameShown, 1);
    Load("@def_text { 5 ユキ 0F0F }");
    Run();
    EXPECT_EQ(Utf8Field(adv_->Speakers.entries[5].name), "ユキ");
    // The entry out of range went into entry 0.
    Load("@def_text { 300 ワタシ 1234 on }");
    Run();
    EXPECT_EQ(Utf8Field(adv_->Speakers.entries[0].name), "ワタシ");
    EXPECT_EQ(adv_->Speakers.entries[0].colour, 0x1234);
    // A broken page shows nothing new and does not join the history.
    Load(Lines({"@text,0 { あ }", "@wait 1", "@text,0 { い"}));
    Run();
    adv_->AdvState = 0;
    Run();
    Run();
    EXPECT_EQ(adv_->History.Count(), 1);
    EXPECT_EQ(adv_->AdvState, 0);
}

TEST_F(TextCommandsTest, OverlongLinesAndNamesAreCutOrReplaced) {
    std::string longLine;
    for (int i = 0; i < 31; ++i) longLine += "あ";
    std::string line20;
    for (int i = 0; i < 20; ++i) line20 += "い";
    Load(Lines({"@def_text { 1 とてもながいなまえのひと FFFF on }",
                "@text,1 { " + longLine + " " + line20 + " }"}));
    Run();
    // The window allows 30 characters and 7 in a name; the history 60 bytes
    // and 15 in a name (cut at a whole character).
    EXPECT_EQ(WindowLine(0), "◆文字数制限オーバー◆");
    EXPECT_EQ(WindowLine(1), line20);
    // A name cut to 15 bytes never has more than 7 characters.
    EXPECT_EQ(platform::Utf8(adv_->TextBox.Name()), "とてもながいな");
    const text::HistoryPage& page = adv_->History.At(0);
    EXPECT_EQ(Utf8Field(page.text.lines[0]), "◆文字数制限オーバー◆");
    EXPECT_EQ(Utf8Field(page.text.lines[1]), line20);        // 40 bytes fit
    EXPECT_EQ(Utf8Field(page.text.name), "とてもながいな");  // 14 of the 24 bytes
    EXPECT_EQ(Utf8Field(adv_->Speakers.entries[1].name), "とてもながいな");
}

TEST_F(TextCommandsTest, FiftyFirstPageDropsTheOldestHistoryAndRollbackCopy) {
    std::string script;
    for (int i = 1; i <= 51; ++i) script += "@text,0 { p" + std::to_string(i) + "あ }\r\n";
    Load(script);
    for (int i = 0; i < 51; ++i) {
        adv_->AdvState = 0;
        Run();
    }
    ASSERT_EQ(adv_->History.Count(), text::kHistoryPages);
    // "p2あ" holds one two-byte character: the one-byte letters stay in the
    // history even though the window skips them.
    EXPECT_EQ(Utf8Field(adv_->History.At(0).text.lines[0]), "p2あ");
    EXPECT_EQ(Utf8Field(adv_->History.At(49).text.lines[0]), "p51あ");
    // Each rollback copy points at the page token of its own history entry.
    for (int i = 0; i < text::kHistoryPages; ++i) {
        adv_->Reader.SetPosition(adv_->History.At(i).scene.position);
        ASSERT_EQ(adv_->Reader.ReadToken(), "@text,0") << i;
        ASSERT_EQ(adv_->Reader.ReadToken(), "{");
        EXPECT_EQ(platform::Utf8(adv_->Reader.ReadToken()), "p" + std::to_string(i + 2) + "あ");
    }
}

TEST_F(TextCommandsTest, WindowCommandsSetTheWindowAndTheState) {
    struct Case {
        const char* script;
        int state;
        bool windowOn;
        int alpha;
        int effect;  // running effect type, -1 none
    } cases[] = {
        {"@textwindow_fast show", 0, true, 255, -1},
        {"@textwindow_fast show @textwindow_fast hide", 0, false, 0, -1},
        {"@textwindow_fx1 show", 13, true, 255, 1},
        {"@textwindow_fx1 hide", 12, false, 255, 0},
        {"@textwindow_fx2 show", 13, true, 255, 3},
        {"@textwindow_fx2 hide", 12, false, 255, 2},
        {"@textwindow show", 15, true, 0, -1},
        {"@textwindow hide", 14, false, 255, -1},
        {"@textwindow_fast maybe", 0, false, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        app::gLog.Clear();
        Load(c.script);
        // Each command ends the turn: run until the script is through.
        for (int i = 0; i < 3; ++i) Run();
        EXPECT_EQ(adv_->AdvState, c.state);
        EXPECT_EQ(adv_->TextWindowOn, c.windowOn);
        EXPECT_EQ(adv_->TextBox.Alpha(), c.alpha);
        EXPECT_EQ(adv_->TextBox.IsEffectRunning(), c.effect >= 0);
        if (c.effect >= 0) {
            EXPECT_EQ(adv_->TextBox.EffectType(), c.effect);
        }
        EXPECT_EQ(CountLogged("コマンド引数に問題があります"),
                  std::string(c.script).find("maybe") != std::string::npos ? 1 : 0);
    }
}

TEST_F(TextCommandsTest, ClearingNamePlateAndKeyWait) {
    Load(Lines({"@def_text { 0 ソラ FFFF on }", "@text,0 { あいう }", "@charname_window hide",
                "@charname_window show", "@text_cls", "@text,0 { えお },nowait", "@text_clear",
                "@keywait"}));
    Run();
    EXPECT_TRUE(adv_->TextBox.IsNameShown());
    Run();
    EXPECT_FALSE(adv_->TextBox.IsNameShown());
    Run();
    EXPECT_TRUE(adv_->TextBox.IsNameShown());
    Run();  // "@text_cls": page reset, plate off
    EXPECT_FALSE(adv_->TextBox.IsNameShown());
    EXPECT_EQ(adv_->TextBox.LineLength(0), 0);
    Run();
    EXPECT_TRUE(adv_->TextState.noWait);
    Run();  // "@text_clear": three empty lines, revealed at once
    EXPECT_EQ(adv_->TextBox.LineLength(0), 0);
    EXPECT_EQ(adv_->TextBox.CurrentLine(), -1);
    adv_->AdvState = 0;
    Run();  // "@keywait"
    EXPECT_EQ(adv_->AdvState, 3);
    EXPECT_FALSE(adv_->TextState.noWait);
    EXPECT_EQ(adv_->TextState.lastReveal, CTEXTBOX::kRevealPageComplete);
    EXPECT_TRUE(adv_->TextBox.IsWaitMarkShown());
}

TEST(TextRecordsTest, FieldsAreCutAtWholeCharacters) {
    std::array<char, 6> field{};
    text::CopyField(&field, platform::Sjis("abあい"));  // 6 bytes: only "abあ" fits with the zero
    EXPECT_EQ(platform::Utf8(text::FieldText(field)), "abあ");
    text::CopyField(&field, "x");
    EXPECT_EQ(text::FieldText(field), "x");
    EXPECT_EQ(field[2], '\0');
    // A lead byte without its second byte is not kept.
    text::CopyField(&field, std::string("ab\x82", 3));
    EXPECT_EQ(text::FieldText(field), "ab");
}

TEST(TextRecordsTest, EffectNamesKeepTheirFolderAndLoadInEitherForm) {
    const std::string longName = std::string(50, 'n') + ".wav";  // 63 bytes with the folder
    struct Case {
        std::string path, field;
    } stored[] = {
        {"SOUND\\SE\\rain.wav", "SOUND\\SE\\rain.wav"},
        {"SOUND\\SE\\" + longName, "SOUND\\SE\\" + longName},
        // One byte more does not fit with the folder: the name alone.
        {"SOUND\\SE\\x" + longName, "x" + longName},
    };
    for (const Case& c : stored) EXPECT_EQ(text::EffectFieldName(c.path), c.field);
    struct Read {
        const char* field;
        const char* path;
    } read[] = {
        {"SOUND\\SE\\rain.wav", "SOUND\\SE\\rain.wav"},
        {"sound/se/rain.wav", "sound/se/rain.wav"},
        {"rain.wav", "SOUND\\SE\\rain.wav"},
        {"SOUND\\SEA\\rain.wav", "SOUND\\SE\\SOUND\\SEA\\rain.wav"},
    };
    for (const Read& r : read) EXPECT_EQ(text::EffectPathOfField(r.field), r.path) << r.field;
}

TEST(TextRecordsTest, VoiceListsAreCutToTheirSlots) {
    struct Case {
        std::string list;
        int stored;
        bool allKept;
    } cases[] = {
        {",a.ogg,b.ogg", 2, true},
        {"a.ogg,,b.ogg", 3, true},
        {std::string(63, 'v') + "," + std::string(64, 'w') + ",c", 2, false},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", 16, false},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        text::PageVoices voices;
        EXPECT_EQ(voices.Store(c.list), c.allKept);
        EXPECT_EQ(voices.stored, c.stored);
        EXPECT_EQ(voices.pending, c.stored > 0);
    }
}

TEST(TextRecordsTest, ColoursSwitchesAndSpeeds) {
    EXPECT_EQ(text::ParseColour("F00F"), 0xF00F);
    EXPECT_EQ(text::ParseColour("ff"), 0x00FF);
    EXPECT_EQ(text::ParseColour("12345"), 0x2345);  // the low 16 bits
    EXPECT_EQ(text::ParseColour("zz"), 0);
    for (const char* on : {"on", "ON", "On"}) EXPECT_TRUE(text::IsOnWord(on));
    for (const char* off : {"oN", "off", "", "1"}) EXPECT_FALSE(text::IsOnWord(off));
    const int delays[] = {250, 175, 100, 66, 33, 15, 5, 0};
    for (int option = 0; option < 8; ++option) {
        EXPECT_EQ(text::TextSpeedDelay(option), delays[option]);
        EXPECT_EQ(text::AutoWait(option), 1000 * (option + 1));
    }
    // A damaged setting stays inside the tables.
    EXPECT_EQ(text::TextSpeedDelay(-5), 250);
    EXPECT_EQ(text::TextSpeedDelay(99), 0);
    EXPECT_EQ(text::AutoWait(1 << 30), 8000);
}

}  // namespace
