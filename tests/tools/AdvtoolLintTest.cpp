#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
namespace fs = std::filesystem;

testsupport::ProcessResult Advtool(const std::vector<std::string>& args) {
    return testsupport::RunProcess(ADVTOOL_EXE, args);
}

// A small source tree: scripts in UTF-8 (LF line ends), one picture of each
// layer and one file of each sound folder.
std::map<std::string, std::string> CleanGame() {
    return {
        {"system/SCP/startup.scp",
         "@def_text {\n  1 ミカ 0FBD on\n}\n"
         "@bg_load room.png\n@chr_load A,mika.png\n@bgm_play town.ogg\n@se_load 0,knock.wav\n"
         "@text,1,v_001 {\n  おはよう。\n}\n"
         "@select {\n  うん,*yes\n  ううん,next\n}\n"
         "yes:\n$[1] = 1\nif( $[1] == 1 ){\n  @wait 100\n}else{\n  @wait 200\n}\n"
         "@battle_select {\n  さかな,*yes,1\n},10,*late\nlate:\n"
         "@jump *end\nend:\n@load next\n"},
        {"system/SCP/next.scp", "@movie_load clip.mpg\n@text,0 {\n  おわり。\n}\n"},
        {"bg/BG/room.png", "png"},
        {"chr/CHR/mika.png", "png"},
        {"SOUND/BGM/town.ogg", "ogg"},
        {"SOUND/SE/knock.wav", "wav"},
        {"SOUND/VOICE/v_001.ogg", "ogg"},
        {"MOVIE/clip.mpg", "mpg"},
    };
}

void WriteGame(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, bytes] : files) testsupport::WriteFile(dir / rel, bytes);
}

TEST(AdvtoolLint, CleanGameHasNoFindings) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "game", CleanGame());
    auto r = Advtool({"lint", (tmp / "game").string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// One fault of each kind, each on its own line, and the exact report.
TEST(AdvtoolLint, ReportsEachKindOfFault) {
    testsupport::TempDir tmp;
    auto files = CleanGame();
    files["system/SCP/bad.scp"] =
        "@def_text {\n"                       // 1
        "  2 とっても長い名前の人 0CCC on\n"  // 2 name too long
        "}\n"                                 // 3
        "@bg_lod room.png\n"                  // 4 unknown command
        "@jump *nowhere\n"                    // 5 missing label
        "@load missing\n"                     // 6 missing script
        "@bg_load sky.png\n"                  // 7 missing picture
        "@chr_load B,nobody.png\n"            // 8 missing picture
        "@bgm_play silence.ogg\n"             // 9 missing music
        "@text,5,v_999 {\n"                   // 10 speaker, voice
        "  この行はとても長いので、メッセージウィンドウの三十文字の制限を超えます。\n"  // 11
        "  half width\n"        // 12 one-byte characters
        "}\n"                   // 13
        "@select {\n"           // 14
        "  はい,*gone\n"        // 15 missing label
        "  いいえ,lost\n"       // 16 missing script
        "}\n"                   // 17
        "}\n"                   // 18 unmatched
        "#endif\n"              // 19 unmatched
        "unused:\n"             // 20 never reached
        "@chr_load mika.png\n"  // 21 argument shape
        "$FAV[6] = 1\n"         // 22 out of range
        "if( $[1] == 1 ){\n";   // 23 never closed
    WriteGame(tmp / "game", files);
    auto r = Advtool({"lint", (tmp / "game").string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string f = (tmp / "game" / "system" / "SCP" / "bad.scp").string();
    const std::string expected =
        f +
        ":2: warning: name \"とっても長い名前の人\" has 10 characters; the name plate shows 7\n" +
        f + ":4: error: unknown command \"@bg_lod\"\n" + f +
        ":5: error: label \"nowhere\" is not in this script\n" + f +
        ":6: error: script \"missing.scp\" does not exist\n" + f +
        ":7: error: picture \"BG\\sky.png\" is in no package or folder\n" + f +
        ":8: error: picture \"CHR\\nobody.png\" is in no package or folder\n" + f +
        ":9: error: music \"SOUND\\BGM\\silence.ogg\" is in no package or folder\n" + f +
        ":10: warning: speaker 5 is not defined by @def_text\n" + f +
        ":10: error: voice \"SOUND\\VOICE\\v_999.ogg\" is in no package or folder\n" + f +
        ":11: warning: page line of 36 characters; the window shows 30\n" + f +
        ":12: warning: page line holds one-byte characters, which the window skips\n" + f +
        ":15: error: label \"gone\" is not in this script\n" + f +
        ":16: error: script \"lost.scp\" does not exist\n" + f +
        ":18: error: \"}\" closes no open block\n" + f +
        ":19: error: \"#endif\" without \"#if\"\n" + f +
        ":20: warning: label \"unused\" is never jumped to\n" + f +
        ":21: error: \"@chr_load mika.png\": the argument needs a slot, a comma and a file "
        "name\n" +
        f + ":22: error: variable \"$FAV[6]\" is out of range (0-5)\n" + f +
        ":23: error: if( block is never closed\n";
    EXPECT_EQ(r.out, expected);
}

TEST(AdvtoolLint, BadInputGetsAMessageNeverACrash) {
    struct Case {
        std::string label;
        std::map<std::string, std::string> files;
        std::string out;  // in stdout, after the folder
        std::string err;  // in stderr
    };
    const Case cases[] = {
        {"no game", {{"readme.txt", "x"}}, "", "holds neither system.pkd nor a system folder"},
        {"not UTF-8",
         {{"system/SCP/a.scp", "@wait 1\n\x82\xA0\n"}},
         "/system/SCP/a.scp:2: error: a character cannot be written in Shift-JIS",
         ""},
        {"binary",
         {{"system/SCP/b.scp", std::string("PK\0\3", 4)}},
         "/system/SCP/b.scp:0: error: is a binary file",
         ""},
        {"damaged package",
         {{"system.pkd", "PACK\x01"}},
         "system.pkd:0: error: cannot be read",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir tmp;
        WriteGame(tmp / "game", c.files);
        auto r = Advtool({"lint", (tmp / "game").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Nothing was written into the game folder.
        std::size_t count = 0;
        for (const auto& e : fs::recursive_directory_iterator(tmp / "game"))
            count += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(count, c.files.size());
    }
}

}  // namespace
