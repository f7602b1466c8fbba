/*
 * Runs the lint command of the program named by ADVTOOL_EXE over small game folders written into
 * scratch directories, and compares its stdout report, exit code and stderr with exact
 * expectations. Each test starts from CleanGame, a source tree the linter must pass without
 * findings, and adds scripts with faulty lines or changes one. ExpectReport stacks many cases into
 * one script and works out each expected line number from the newlines before it. Findings print
 * one per line as PATH:LINE: error or warning text, and warnings end in a bracketed name that
 * lint-allow comments refer to. The tests expect exit 0 for a clean game, and 1 when errors remain
 * or when --werror meets a warning.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {
namespace fs = std::filesystem;

// Passes no working directory and no extra environment, so the default timeout of 120 seconds
// applies; the result carries the exit code and both output streams.
testsupport::ProcessResult Advtool(const std::vector<std::string>& args) {
    return testsupport::RunProcess(ADVTOOL_EXE, args);
}

// A small source tree: scripts in UTF-8 (LF line ends), one picture of each
// layer and one file of each sound folder.
std::map<std::string, std::string> CleanGame() {
    // Keys are paths relative to the game folder and values are file contents. Every label here is
    // the target of some jump or choice, and every picture, sound, voice and movie named by the
    // scripts has a file, so no missing-file, missing-label or unused-label finding can arise.
    // CGMODE.TXT lists room, which makes the "#if room.png" of next.scp refer to a known picture.
    return {
        {"system/SCP/startup.scp",
         "@def_text {\n  1 ミカ 0FBD on\n}\n"
         "@bg_load room.png\n@chr_load A,mika.png\n@bgm_play town.ogg\n@se_load 0,knock.wav\n"
         "@text,1,v_001 {\n  おはよう。\n}\n"
         "@select {\n  うん,*yes\n  ううん,next\n}\n"
         "yes:\n$[1] = 1\nif( $[1] == 1 ){\n  @wait 100\n}else{\n  @wait 200\n}\n"
         "@battle_select {\n  さかな,*yes,1\n},10,*late\nlate:\n"
         "@jump *end\nend:\n@load next\n"},
        {"system/SCP/next.scp",
         "@movie_load clip.mpg\n#if room.png\n@text,0 {\n  おわり。\n}\n#endif\n"},
        {"system/CONFIG/CGMODE.TXT", "room\n"},
        {"bg/BG/room.png", "png"},
        {"chr/CHR/mika.png", "png"},
        {"SOUND/BGM/town.ogg", "ogg"},
        {"SOUND/SE/knock.wav", "wav"},
        {"SOUND/VOICE/v_001.ogg", "ogg"},
        {"MOVIE/clip.mpg", "mpg"},
    };
}

// Writes each entry under dir and removes nothing first, so callers pass a fresh folder from a new
// TempDir.
void WriteGame(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, bytes] : files) testsupport::WriteFile(dir / rel, bytes);
}

// The clean tree must give exit code 0 and an empty stdout; on failure both streams are printed to
// show what was reported.
TEST(AdvtoolLint, CleanGameHasNoFindings) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "game", CleanGame());
    auto r = Advtool({"lint", (tmp / "game").string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // Every command of the engine's table has a row in the argument table.
    EXPECT_EQ(r.err.find("no argument rule"), std::string::npos) << r.err;
}

// One fault of each kind, each on its own line, and the exact report.
TEST(AdvtoolLint, ReportsEachKindOfFault) {
    // bad.scp is added beside startup.scp and next.scp, so every finding in the expected report
    // must come from it; the trailing comments on its source lines give the script line each
    // finding names.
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
    // Errors are present, so the run fails even without --werror.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The report names the script by the full path built from the folder given on the command
    // line.
    const std::string f = (tmp / "game" / "system" / "SCP" / "bad.scp").string();
    // Findings come in line order, and two findings on one line keep a fixed order (speaker before
    // voice, the split before the one-byte warning), so all of stdout is compared as one string.
    // Resource paths are reported with backslashes and the folder of their kind (BG, CHR,
    // SOUND\BGM, SOUND\VOICE) prefixed, though the script gives only the file name.
    const std::string expected =
        f +
        ":2: warning: name \"とっても長い名前の人\" has 10 characters; the name plate shows 7 "
        "[long-name]\n" +
        f + ":4: error: unknown command \"@bg_lod\"\n" + f +
        ":5: error: label \"nowhere\" is not in this script\n" + f +
        ":6: error: script \"missing.scp\" does not exist\n" + f +
        ":7: error: picture \"BG\\sky.png\" is in no package or folder\n" + f +
        ":8: error: picture \"CHR\\nobody.png\" is in no package or folder\n" + f +
        ":9: error: music \"SOUND\\BGM\\silence.ogg\" is in no package or folder\n" + f +
        ":10: warning: speaker 5 is not defined by @def_text [speaker]\n" + f +
        ":10: error: voice \"SOUND\\VOICE\\v_999.ogg\" is in no package or folder\n" + f +
        ":11: warning: page line of 36 characters; the window shows 30 [long-line]\n" + f +
        ":12: error: blanks split this page line into 2 window lines\n" + f +
        ":12: warning: page line holds one-byte characters, which the window skips [one-byte]\n" +
        f + ":15: error: label \"gone\" is not in this script\n" + f +
        ":16: error: script \"lost.scp\" does not exist\n" + f +
        ":18: error: \"}\" closes no open block\n" + f +
        ":19: error: \"#endif\" without \"#if\"\n" + f +
        ":20: warning: label \"unused\" is never jumped to [unused-label]\n" + f +
        ":21: error: \"@chr_load mika.png\": the argument must be slot,file\n" + f +
        ":22: error: variable \"$FAV[6]\" is out of range (0-5)\n" + f +
        ":23: error: if( block is never closed\n";
    EXPECT_EQ(r.out, expected);
}

// A script built from cases of one or more lines, and the report each case
// must give: LINE is counted from the case's first line.
struct ReportCase {
    // Every line must end in "\n": ExpectReport counts the newlines to find where the next case
    // starts.
    std::string source;                               // lines ending in "\n"
    // LINE is 1 for the case's own first line; the text begins with "error:" or "warning:" and is
    // compared exactly.
    std::vector<std::pair<int, std::string>> report;  // {LINE, "error: ..."}
};

// Lints a game whose bad.scp holds the cases one after another and compares
// the exact report.
void ExpectReport(const std::vector<ReportCase>& cases, const std::string& preamble = "") {
    testsupport::TempDir tmp;
    auto files = CleanGame();
    std::string script = preamble;
    std::string expected;
    const std::string f = (tmp / "game" / "system" / "SCP" / "bad.scp").string();
    int first = 1 + static_cast<int>(std::count(preamble.begin(), preamble.end(), '\n'));
    for (const ReportCase& c : cases) {
        script += c.source;
        for (const auto& [line, text] : c.report)
            expected += f + ":" + std::to_string(first + line - 1) + ": " + text + "\n";
        first += static_cast<int>(std::count(c.source.begin(), c.source.end(), '\n'));
    }
    files["system/SCP/bad.scp"] = script;
    WriteGame(tmp / "game", files);
    auto r = Advtool({"lint", (tmp / "game").string()});
    // Only stdout is compared, not the exit code, so cases with warnings only or no findings fit
    // in the same run; the script is printed on failure to help find the case.
    EXPECT_EQ(r.out, expected) << script;
}

// Arguments the commands' handlers would refuse or silently misread: counts,
// numbers and their ranges, slots, direction and switch words.
TEST(AdvtoolLint, ReportsArgumentsTheEngineWouldRefuse) {
    // A case with no findings still takes up its lines and shows that the checker accepts that
    // form. The argument "1OO" of the second case is a digit followed by two capital letters O.
    ExpectReport({
        {"@wait\n", {{1, "error: \"@wait\" needs an argument: time"}}},
        {"@wait 1OO\n", {{1, "error: \"@wait 1OO\": \"1OO\" is not a number"}}},
        {"@OMOIDE_FLAG_SET 21\n",
         {{1, "error: \"@OMOIDE_FLAG_SET 21\": \"21\" is out of range (1-20)"}}},
        {"@se_play 16\n", {{1, "error: \"@se_play 16\": \"16\" is out of range (0-15)"}}},
        {"@se_volume 3\n", {{1, "error: \"@se_volume 3\": the argument must be channel,volume"}}},
        {"@se_volume 3,120\n",
         {{1, "error: \"@se_volume 3,120\": \"120\" is out of range (0-100)"}}},
        {"@chr_show D\n", {{1, "error: \"@chr_show D\": \"D\" is not a slot (A, B or C)"}}},
        {"@chr_show A,B\n", {{1, "error: \"@chr_show A,B\": the argument must be slot"}}},
        {"@chr_swap_screen AB\n",
         {{1, "error: \"@chr_swap_screen AB\": \"AB\" is not a slot (A, B or C)"}}},
        {"@chr_fade_in AD,300\n",
         {{1, "error: \"@chr_fade_in AD,300\": \"AD\" is not a slot (A, B, C, AB, AC, BC, ABC)"}}},
        {"@chr_slide_in A,up,2,20\n",
         {{1,
           "error: \"@chr_slide_in A,up,2,20\": \"up\" is not a direction (top, bottom, left, "
           "right)"}}},
        {"@chr_move A,5,10\n", {{1, "error: \"@chr_move A,5,10\": \"5\" is out of range (0-4)"}}},
        {"@chr_change A,-5\n",
         {{1, "error: \"@chr_change A,-5\": \"-5\" is out of range (at least 0)"}}},
        {"@bg_scroll sideways,1000\n",
         {{1,
           "error: \"@bg_scroll sideways,1000\": \"sideways\" is not a direction (up, down, left, "
           "right)"}}},
        {"@effect_quake diag,500\n",
         {{1, "error: \"@effect_quake diag,500\": \"diag\" is not \"ver\" or \"hor\""}}},
        {"@bg_raster 1,2,3\n",
         {{1, "error: \"@bg_raster 1,2,3\": the argument must be frequency,growth,time,number"}}},
        {"@textwindow open\n",
         {{1, "error: \"@textwindow open\": \"open\" is not \"show\" or \"hide\""}}},
        {"@chr_shadow A,yes\n",
         {{1, "error: \"@chr_shadow A,yes\": \"yes\" is not \"on\" or \"off\""}}},
        {"@anime_set 32,0,100\n",
         {{1, "error: \"@anime_set 32,0,100\": \"32\" is out of range (0-31)"}}},
        {"@movie_layer 2\n", {{1, "error: \"@movie_layer 2\": \"2\" is out of range (0-1)"}}},
        {"@bgm_stop 4\n", {{1, "error: \"@bgm_stop 4\": \"4\" is out of range (0-3)"}}},
        {"#if sky.png\n#endif\n",
         {{1,
           "error: picture \"sky.png\" is not in CONFIG\\CGMODE.TXT: the engine always runs the "
           "#if block"}}},
        {"@SET_COMMENT " + std::string(63, 'x') + "\n",
         {{1, "warning: save comment of 63 bytes; the engine keeps 62 [long-comment]"}}},
        // A token after the arguments is read as the next command.
        {"@anime_init 1\n", {{1, "error: unknown command \"1\""}}},
        {"@chr_show A @chr_hide B @wait 100\n", {}},
        // The wait of an animation step may be left out (the engine takes 0).
        {"@anime_set 3,1 @anime_set 4,-1,0\n", {}},
    });
}

// Conditions and statements as the evaluator reads them: one line from
// "if(" to "){", operands and the operators ==, < and >.
TEST(AdvtoolLint, ReportsConditionsAndStatementsTheEngineWouldMisread) {
    // The case that starts "if($[1]" expects two findings on the same line, in the order listed.
    // The last case expects its finding on its second line, the malformed "}else".
    ExpectReport({
        {"if( $[1] != 1 ){ }\n",
         {{1, "error: unknown operator \"!=\": the engine compares with ==, < and >"}}},
        {"if( $[1] == 1 < ){ }\n",
         {{1, "error: the condition ends with an operator: an operand is missing"}}},
        {"if( $[1] ){ }\n",
         {{1, "error: the condition needs an operand, an operator and an operand"}}},
        {"if($[1] == 1 ){ }\n",
         {{1,
           "error: \"if($[1]\": the engine ignores what follows \"if(\" in its token; write "
           "\"if(\" apart"},
          {1, "error: the condition needs an operand, an operator and an operand"}}},
        {"if( $[1] == 1\n  @wait 1\n", {{1, "error: the condition has no \"){\" on its line"}}},
        {"if( ( $[1] == 1 ){ }\n", {{1, "error: a \"(\" in the condition is never closed"}}},
        {"if( $[1] == 1 ) ){ }\n", {{1, "error: too many \")\" in the condition"}}},
        {"if( ($FAV[1] == 1 ){ }\n",
         {{1, "error: operand \"($FAV[1]\": write parentheses apart, with blanks"}}},
        {"if( $X[1] == 1 ){ }\n",
         {{1, "error: variable \"$X[1]\" names no bank: write $[n], $FAV[n] or $SYS[n]"}}},
        {"if( $[] == 1 ){ }\n", {{1, "error: variable \"$[]\" has no index (the engine reads 0)"}}},
        {"if( $[1 == -1 ){ }\n",
         {{1, "error: variable \"$[1\" has no \"]\""},
          {1, "error: operand \"-1\" is neither a variable nor a number"}}},
        {"if( 1 == ( $[1] == 1 ) ){ }\n",
         {{1,
           "warning: parentheses in a condition do not group: it is read left to right "
           "[parentheses]"}}},
        {"if( ( $[1] == 1 ) == 0 ){\n}else{\n}\n", {}},
        {"$[1] = -3\n",
         {{1,
           "error: statement \"$[1]\" = \"-3\": the value must be a number from 0 to 2147483647 "
           "(no sign, variable or expression)"}}},
        {"$[1] += 2\n",
         {{1, "error: statement \"$[1]\" needs ++, -- or \" = \" and a number on its line"}}},
        {"$SYS[33]++\n", {{1, "error: variable \"$SYS[33]++\" is out of range (0-32)"}}},
        {"$[2]++ $[3]-- $FAV[5] = 7\n", {}},
        {"if( $[1] == 1 ){\n}else\n", {{2, "error: \"}else\" is neither \"}\" nor \"}else{\""}}},
    });
}

// The engine's skip over an if( part or else part stops at the first "}" or
// "}else{", nested or not: what follows an inner block runs either way.
TEST(AdvtoolLint, WarnsWhereNestedBlocksCutAnIfShort) {
    // Builds the text of the if-nesting warning for the if( on ifLine whose skip is cut short by
    // the brace on braceLine. Each call passes one case and no preamble, so these numbers are also
    // script lines.
    const auto nesting = [](int ifLine, int braceLine) {
        return "warning: if( blocks do not nest: the engine's skip for the if( of line " +
               std::to_string(ifLine) + " stops at the brace of line " + std::to_string(braceLine) +
               ", before this line [if-nesting]";
    };
    // The "}" that closes the page block ends the skip of the if( part, so "@wait 1" after it runs
    // even when the condition fails; the warning lands on that line.
    ExpectReport({{"if( $[1] == 1 ){\n@text,0 {\n  一\n}\n  @wait 1\n}else{\n  @wait 2\n}\n",
                   {{5, nesting(1, 4)}}}});
    // The same in the else part: the closing brace of the inner if( ends the skip before "@wait
    // 1".
    ExpectReport({{"if( $[1] == 1 ){\n}else{\n  if( $[2] == 1 ){\n  }\n  @wait 1\n}\n",
                   {{5, nesting(1, 4)}}}});
    // Nothing after the inner block: nothing runs that should not.
    ExpectReport({{"if( $[1] == 1 ){\n  if( $[2] > 0 ){\n    @wait 1\n  }\n}\n", {}}});
}

// Pages, speaker tables and choices: what the block's reader would take
// differently from what the author wrote.
TEST(AdvtoolLint, ReportsBlockLinesTheEngineWouldMisread) {
    // In the second case the closing line reads "},nowiat", which the reader takes as a page line,
    // and the blank after 一 gives the empty-line warning. In the choice case only the fifth choice
    // gets the "only 4 choices" error; the sixth gets the errors for its blank and its missing
    // target instead.
    ExpectReport({
        {"@text,0 {\n  一\n  二\n  三\n  四\n}\n",
         {{5, "error: the page has more than 3 lines; the engine leaves out the rest"}}},
        {"@text,0 {\n  一 \n},nowiat\n",
         {{2,
           "warning: the page gets an empty line here from a blank at the end of a line or an "
           "indented comment [empty-line]"},
          {3, "error: \"},nowiat\" is read as a page line: close with \"}\" or \"},nowait\""}}},
        {"@def_text {\n  4 ユキ 0FFF\n  5 ユキ GGGG yes\n  128 ユキ 0FFF on\n  6 ユキ\n}\n",
         {{2, "warning: speaker entry has no on or off: its name plate is off [no-switch]"},
          {3, "error: colour \"GGGG\" is not 1 to 4 hexadecimal digits (A4R4G4B4)"},
          {3, "error: name plate switch \"yes\" is not on or off"},
          {4, "error: speaker number \"128\" is not a number from 0 to 127"},
          {5, "error: speaker entry needs a number, a name, a colour and on or off (2 fields)"}}},
        {"@select {\n  一,*a\n  二,*a\n  三,*a\n  四,*a\n  五,*a\n  六 ,*a\n}\na:\n",
         {{6, "error: only 4 choices are shown"},
          {7, "error: blanks split this choice into 2 tokens; quote its text"},
          {7, "error: choice \"六\" has no target after a comma"}}},
        {"@battle_select {\n  一,*a\n}\n",
         {{2, "error: answer \"一,*a\" must be text,target,value"},
          {3, "error: \"}\": a battle choice ends with \"},SECONDS,TARGET\""}}},
        {"@battle_select {\n},x,*a\n",
         {{2, "error: @battle_select block holds no choice: nothing is shown"},
          {2, "error: \"},x,*a\": \"x\" is not a number of seconds"}}},
    });
}

// Jumps find their labels before or after them; a label defined twice is
// reported at its first definition.
TEST(AdvtoolLint, MatchesJumpsAndLabelsAcrossTheScript) {
    // All cases share bad.scp, so their label names differ from one another. The duplicate "twice"
    // gives a single unused-label warning at its first line, while each jump to "gone" gets its
    // own error.
    ExpectReport({
        {"@jump *ahead\n@wait 1\nahead:\n", {}},
        {"back:\n@wait 1\n@jump *back\n", {}},
        {"twice:\n@wait 1\ntwice:\n",
         {{1, "warning: label \"twice\" is never jumped to [unused-label]"}}},
        {"@jump *gone\n@jump *gone\n",
         {{1, "error: label \"gone\" is not in this script"},
          {2, "error: label \"gone\" is not in this script"}}},
    });
}

// "lint-allow:" comments leave out the warnings they name, on the next line
// with script text or on their own line; they silence no error, and a
// marker that allows nothing or names no warning is reported. --werror
// makes any warning left fail the run.
TEST(AdvtoolLint, AllowCommentsLeaveOutDeliberateWarnings) {
    // This page line is longer than the window's 30 characters, so each case that uses it would
    // give a long-line warning without a marker.
    const std::string page =
        "  この行はとても長いので、メッセージウィンドウの三十文字の制限を超えます。\n";
    // In the third case the marker is indented inside the page: it still leaves out long-line but
    // adds an empty-line warning of its own. In the fourth, the marker names two warnings, neither
    // of which the @wait error line has, so each gets an unused-allow warning and the error stays.
    ExpectReport({
        {"@text,0 {\n// lint-allow: long-line\n" + page + "}\n", {}},
        {"@def_text {\n  9 とっても長い名前の人 0CCC on // lint-allow: long-name\n}\n", {}},
        {"@text,0 {\n  // lint-allow: long-line\n" + page + "}\n",
         {{2,
           "warning: the page gets an empty line here from a blank at the end of a line or an "
           "indented comment [empty-line]"}}},
        {"// lint-allow: long-line, one-byte\n@wait x\n",
         {{1,
           "warning: lint-allow: \"long-line\" leaves out no warning of the line it covers "
           "[unused-allow]"},
          {1,
           "warning: lint-allow: \"one-byte\" leaves out no warning of the line it covers "
           "[unused-allow]"},
          {2, "error: \"@wait x\": \"x\" is not a number"}}},
        {"// lint-allow: too-long\n@wait 1\n",
         {{1, "error: lint-allow: unknown warning \"too-long\""}}},
        // Two markers for one warning: the first leaves it out.
        {"// lint-allow: unused-label\n// lint-allow: unused-label\nspare:\n",
         {{2,
           "warning: lint-allow: \"unused-label\" leaves out no warning of the line it covers "
           "[unused-allow]"}}},
    });

    // Appends an unused label to next.scp, with or without a marker in front of it. Plain runs
    // exit 0 both times because the only finding is a warning; under --werror the bare label fails
    // the run and the allowed one passes.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        testsupport::TempDir tmp;
        auto files = CleanGame();
        files["system/SCP/next.scp"] +=
            std::string(allowed ? "// lint-allow: unused-label\n" : "") + "spare:\n";
        WriteGame(tmp / "game", files);
        EXPECT_EQ(Advtool({"lint", (tmp / "game").string()}).exitCode, 0);
        auto strict = Advtool({"lint", "--werror", (tmp / "game").string()});
        EXPECT_EQ(strict.exitCode, allowed ? 0 : 1) << strict.out;
    }
}

// Each case writes a tree the linter cannot take as a game and expects exit 1, the given texts in
// stdout and stderr, and no new files.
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
        // Counts regular files at every depth; the total must equal the number of entries the case
        // wrote.
        for (const auto& e : fs::recursive_directory_iterator(tmp / "game"))
            count += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(count, c.files.size());
    }
}

}  // namespace
