#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "translate/EngineTexts.h"

namespace {
namespace fs = std::filesystem;

// The template's date comes from SOURCE_DATE_EPOCH, so that whole outputs
// compare.
const std::map<std::string, std::string> kFixedDate = {{"SOURCE_DATE_EPOCH", "0"}};

testsupport::ProcessResult Advtool(const std::vector<std::string>& args) {
    return testsupport::RunProcess(ADVTOOL_EXE, args, {}, kFixedDate);
}

// A program of the gettext tools, found on PATH as a shell would find it.
// The tools are a build dependency (scripts/debian-packages.txt): when one
// is missing the test fails rather than passing without the round trip.
std::string GettextTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    ADD_FAILURE() << name << " is not on PATH: install the gettext package";
    return "/nonexistent/" + name;
}

void WriteGame(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& [rel, bytes] : files) testsupport::WriteFile(dir / rel, bytes);
}

// A small source tree with one text of every kind. The story opens
// startup.scp, whose choice opens next.scp with startup's speaker table;
// other.scp is opened by nothing, so its speaker is unknown.
std::map<std::string, std::string> SmallGame() {
    return {
        {"system/SCP/startup.scp",
         "@def_text {\n"                       // 1
         "  1 ミカ 0FBD on\n"                  // 2
         "  2 ソラ 08DF on\n"                  // 3
         "}\n"                                 // 4
         "@text,1 {\n"                         // 5 a wait marker
         "  おはよう。▽いい朝だね。\n"         // 6
         "}\n"                                 // 7
         "@text,2,v_001 {\n"                   // 8 two lines
         "  ふたつめの行まで\n"                // 9
         "  あるページ。\n"                    // 10
         "}\n"                                 // 11
         "@text,0 {\n"                         // 12 speaker 0 has no name
         "  彼は\"はい\\いいえ\"と言った。\n"  // 13 a quote and a backslash
         "}\n"                                 // 14
         "@select {\n"                         // 15
         "  うん,*yes\n"                       // 16
         "  ううん,next\n"                     // 17 opens next.scp
         "}\n"                                 // 18
         "yes:\n"                              // 19
         "@battle_select {\n"                  // 20
         "  さかな,*yes,1\n"                   // 21
         "  みじかい,*yes\n"                   // 22 too few items: never shown
         "  ミルク,*yes,2\n"                   // 23
         "},10,*yes\n"                         // 24
         "@text,1 {\n"                         // 25 the same text again
         "  おはよう。▽いい朝だね。\n"         // 26
         "}\n"},                               // 27
        {"system/SCP/next.scp",
         "@text,1 {\n"                  // 1 startup's table is in force
         "  つぎのページ。\n"           // 2
         "}\n"                          // 3
         "@def_text {\n"                // 4
         "  1 ミカ 0FBD on\n"           // 5 the same name again
         "}\n"                          // 6
         "@SET_COMMENT 夜\\の浜辺\n"},  // 7 a save comment; the backslash is a line feed
        {"system/SCP/other.scp",
         "@text,3 {\n"  // 1 four lines: the window shows three
         "  いち\n"     // 2
         "  に\n"       // 3
         "  さん\n"     // 4
         "  よん\n"     // 5
         "}\n"},        // 6
        {"system/CONFIG/SOUNDMODE.TXT", "朝の歌,morning.ogg\n夜の歌,night.ogg\n"},
    };
}

// The template of SmallGame up to the engine's own texts.
const std::string kSmallGameHeader =
    "# Translation template of small, made by advtool translate extract.\n"
    "#\n"
    "#, fuzzy\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: small\\n\"\n"
    "\"Report-Msgid-Bugs-To: \\n\"\n"
    "\"POT-Creation-Date: 1970-01-01 00:00+0000\\n\"\n"
    "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
    "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
    "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
    "\"Language: \\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

const std::string kSmallGameEntries =
    "\n#: SCP/startup.scp:2\n#: SCP/next.scp:5\n"
    "msgctxt \"speaker\"\nmsgid \"ミカ\"\nmsgstr \"\"\n"
    "\n#: SCP/startup.scp:3\n"
    "msgctxt \"speaker\"\nmsgid \"ソラ\"\nmsgstr \"\"\n"
    "\n#. speaker: ミカ\n#: SCP/startup.scp:5\n"
    "msgctxt \"SCP/startup.scp:5\"\nmsgid \"おはよう。▽いい朝だね。\"\nmsgstr \"\"\n"
    "\n#. speaker: ソラ\n#: SCP/startup.scp:8\n"
    "msgctxt \"SCP/startup.scp:8\"\nmsgid \"\"\n\"ふたつめの行まで\\n\"\n\"あるページ。\"\n"
    "msgstr \"\"\n"
    "\n#. speaker 0\n#: SCP/startup.scp:12\n"
    "msgctxt \"SCP/startup.scp:12\"\nmsgid \"彼は\\\"はい\\\\いいえ\\\"と言った。\"\nmsgstr \"\"\n"
    "\n#. choice\n#: SCP/startup.scp:16\n"
    "msgctxt \"SCP/startup.scp:16\"\nmsgid \"うん\"\nmsgstr \"\"\n"
    "\n#. choice\n#: SCP/startup.scp:17\n"
    "msgctxt \"SCP/startup.scp:17\"\nmsgid \"ううん\"\nmsgstr \"\"\n"
    "\n#. battle choice answer\n#: SCP/startup.scp:21\n"
    "msgctxt \"SCP/startup.scp:21\"\nmsgid \"さかな\"\nmsgstr \"\"\n"
    "\n#. battle choice answer\n#: SCP/startup.scp:23\n"
    "msgctxt \"SCP/startup.scp:23\"\nmsgid \"ミルク\"\nmsgstr \"\"\n"
    "\n#. speaker: ミカ\n#: SCP/startup.scp:25\n"
    "msgctxt \"SCP/startup.scp:25\"\nmsgid \"おはよう。▽いい朝だね。\"\nmsgstr \"\"\n"
    "\n#. speaker: ミカ\n#: SCP/next.scp:1\n"
    "msgctxt \"SCP/next.scp:1\"\nmsgid \"つぎのページ。\"\nmsgstr \"\"\n"
    "\n#. the comment of a save in the save and load screens' listing\n#: SCP/next.scp:7\n"
    "msgctxt \"save comment\"\nmsgid \"\"\n\"夜\\n\"\n\"の浜辺\"\nmsgstr \"\"\n"
    "\n#. speaker 3\n#: SCP/other.scp:1\n"
    "msgctxt \"SCP/other.scp:1\"\nmsgid \"\"\n\"いち\\n\"\n\"に\\n\"\n\"さん\"\nmsgstr \"\"\n"
    "\n#. music file: morning.ogg\n#: CONFIG/SOUNDMODE.TXT\n"
    "msgctxt \"sound mode\"\nmsgid \"朝の歌\"\nmsgstr \"\"\n"
    "\n#. music file: night.ogg\n#: CONFIG/SOUNDMODE.TXT\n"
    "msgctxt \"sound mode\"\nmsgid \"夜の歌\"\nmsgstr \"\"\n";

// Packs the tree's system folder into game/system.pkd.
fs::path PackGame(const fs::path& tree, const fs::path& game) {
    fs::create_directories(game);
    auto r = Advtool({"pack", (tree / "system").string(), (game / "system.pkd").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return game;
}

std::string Extract(const fs::path& game, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"translate", "extract", game.string()};
    args.insert(args.end(), more.begin(), more.end());
    auto r = Advtool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

TEST(AdvtoolTranslate, ExtractsEveryTextFromASourceTreeAndAPackedGame) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "small", SmallGame());
    const fs::path packed = PackGame(tmp / "small", tmp / "game");
    for (const fs::path& game : {tmp / "small", packed}) {
        SCOPED_TRACE(game.string());
        const std::string pot = Extract(game, {"--project", "small"});
        const std::size_t engine = pot.find("\n#. confirmation box");
        ASSERT_NE(engine, std::string::npos) << pot;
        EXPECT_EQ(pot.substr(0, engine), kSmallGameHeader + kSmallGameEntries);
        // Then the engine's own texts, every one of them.
        for (const translate::EngineText& text : translate::EngineTexts())
            EXPECT_NE(pot.find("#. " + std::string(text.where) + "\nmsgctxt \"engine\"\nmsgid \"" +
                               std::string(text.original) + "\"\nmsgstr \"\"\n"),
                      std::string::npos)
                << text.original;
    }
}

TEST(AdvtoolTranslate, WritesTheNamedFileAndNamesTheProjectAfterTheFolder) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "small", SmallGame());
    const fs::path pot = tmp / "small.pot";
    auto r = Advtool({"translate", "extract", (tmp / "small").string(), "-o", pot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(testsupport::ReadFile(pot).starts_with(kSmallGameHeader + kSmallGameEntries));
}

// A script that cannot be read is named; the others' texts still come out.
TEST(AdvtoolTranslate, ExtractsTheRestWhenAScriptCannotBeRead) {
    testsupport::TempDir tmp;
    auto files = SmallGame();
    files["system/SCP/broken.scp"] = "@text,0 {\n  \xF0\x9F\x98\x80\n}\n";  // no Shift-JIS form
    WriteGame(tmp / "small", files);
    auto r = Advtool({"translate", "extract", (tmp / "small").string(), "--project", "small"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("broken.scp line 2"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.starts_with(kSmallGameHeader + kSmallGameEntries));
}

// Gives every entry of a PO or POT file a translation: its msgid with "EN "
// put before it (which keeps its line breaks and wait markers). The header
// is left as it is.
std::string FillTranslation(const std::string& po) {
    std::istringstream in(po);
    std::string out;
    std::vector<std::string> id;  // the current msgid's lines
    bool inId = false, inText = false;
    for (std::string line; std::getline(in, line);) {
        const bool continued = line.starts_with("\"");
        if (line.starts_with("msgid ")) {
            id = {line.substr(6)};
            inId = true;
        } else if (inId && continued) {
            id.push_back(line);
        } else if (line.starts_with("msgstr ")) {
            inId = false;
            inText = id.front() != "\"\"" || id.size() > 1;
            if (inText) {
                out += "msgstr";
                for (std::size_t i = 0; i < id.size(); ++i) {
                    std::string text = id[i];
                    const bool first = i == (id.front() == "\"\"" ? 1 : 0);
                    if (first) text.insert(1, "EN ");
                    out += (i == 0 ? " " : "") + text + "\n";
                }
                continue;
            }
        } else if (inText && continued) {
            continue;  // the old translation's lines
        } else {
            inId = inText = false;
        }
        out += line + "\n";
    }
    return out;
}

std::string RunGettext(const std::string& tool, const std::vector<std::string>& args,
                       const fs::path& cwd) {
    auto r = testsupport::RunProcess(GettextTool(tool), args, cwd);
    EXPECT_EQ(r.exitCode, 0) << tool << ": " << r.err;
    return r.err;
}

// The template as translators use it: msginit makes a translation, which is
// filled in; the game changes (a page's text, a new page), and msgmerge
// brings the translation up to the new template. msgfmt accepts each file,
// and translate check names what the merge left to do.
TEST(AdvtoolTranslate, TheGettextToolsTakeTheTemplateRoundTrip) {
    testsupport::TempDir tmp;
    auto files = SmallGame();
    WriteGame(tmp / "small", files);
    testsupport::WriteFile(tmp / "small.pot", Extract(tmp / "small"));
    RunGettext("msgfmt", {"--check", "-o", "/dev/null", "small.pot"}, tmp.path());
    RunGettext("msginit", {"--no-translator", "-l", "en", "-i", "small.pot", "-o", "en.po"},
               tmp.path());
    testsupport::WriteFile(tmp / "en.po", FillTranslation(testsupport::ReadFile(tmp / "en.po")));
    RunGettext("msgfmt", {"--check", "-o", "/dev/null", "en.po"}, tmp.path());
    auto r = Advtool(
        {"translate", "check", (tmp / "small").string(), (tmp / "en.po").string(), "--werror"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;

    // The game changes: next.scp's page is reworded, and a script is added
    // whose text is like none before (msgmerge takes a similar old one as a
    // fuzzy translation).
    files["system/SCP/next.scp"] =
        "@text,1 {\n  つぎのページです。\n}\n@def_text {\n  1 ミカ 0FBD on\n}\n";
    files["system/SCP/later.scp"] = "@text,0 {\n  ＺＺＺ……\n}\n";
    WriteGame(tmp / "small", files);
    testsupport::WriteFile(tmp / "new.pot", Extract(tmp / "small"));
    RunGettext("msgmerge", {"--quiet", "-o", "merged.po", "en.po", "new.pot"}, tmp.path());
    RunGettext("msgfmt", {"--check", "-o", "/dev/null", "merged.po"}, tmp.path());
    r = testsupport::RunProcess(
        ADVTOOL_EXE, {"translate", "check", (tmp / "small").string(), "merged.po"}, tmp.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("warning: fuzzy, so the engine shows the original: "
                         "msgctxt \"SCP/next.scp:1\", msgid \"つぎのページです。\" [fuzzy]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("warning: untranslated: msgctxt \"SCP/later.scp:1\", msgid \"ＺＺＺ……\" "
                         "[untranslated]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("merged.po: 2 warnings;"), std::string::npos) << r.out;
}

// One fault in an otherwise complete translation, and the report it gives.
// "@CTX@" in a report stands for the line of the msgid under msgctxt CTX.
struct CheckCase {
    std::string name;
    std::string find;     // text of the complete translation to replace
    std::string replace;  // its replacement
    std::vector<std::string> report;
};

// The line of the msgid that follows msgctxt "context".
int MsgidLine(const std::string& po, const std::string& context) {
    const std::size_t at = po.find("msgctxt \"" + context + "\"\n");
    if (at == std::string::npos) return 0;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i) line += po[i] == '\n';
    return line + 1;
}

std::string ExpandLines(std::string report, const std::string& po) {
    for (std::size_t open = report.find('@'); open != std::string::npos;
         open = report.find('@', open)) {
        const std::size_t close = report.find('@', open + 1);
        const std::string context = report.substr(open + 1, close - open - 1);
        const std::string line = std::to_string(MsgidLine(po, context));
        report.replace(open, close - open + 1, line);
        open += line.size();
    }
    return report;
}

TEST(AdvtoolTranslate, CheckReportsEachKindOfProblem) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "small", SmallGame());
    // The window's fit is measured with a font the header names, installed
    // wherever the tests run.
    std::string complete = FillTranslation(Extract(tmp / "small"));
    const std::string encoding = "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    complete.insert(complete.find(encoding) + encoding.size(),
                    "\"X-Font-Family: Liberation Sans\\n\"\n");
    const std::string longer =
        "Next page: a translation far longer than the original, which the window holds only "
        "once its text is drawn smaller than usual, since at the normal size its words run on "
        "past the third line of the message window and would need a fourth one to end.";
    std::string endless;
    for (int i = 0; i < 12; ++i) endless += longer + " ";
    const int texts = static_cast<int>(translate::EngineTexts().size()) + 15;
    const std::string wait5 = "msgctxt \"SCP/startup.scp:5\"\nmsgid \"おはよう。▽いい朝だね。\"\n";
    const std::vector<CheckCase> cases = {
        {"complete", "", "", {}},
        {"missing entry",
         "#. music file: night.ogg\n#: CONFIG/SOUNDMODE.TXT\n"
         "msgctxt \"sound mode\"\nmsgid \"夜の歌\"\nmsgstr \"EN 夜の歌\"\n",
         "",
         {"po: warning: missing: msgctxt \"sound mode\", msgid \"夜の歌\" [missing]"}},
        {"untranslated",
         wait5 + "msgstr \"EN おはよう。▽いい朝だね。\"",
         wait5 + "msgstr \"\"",
         {"po:@SCP/startup.scp:5@: warning: untranslated: msgctxt \"SCP/startup.scp:5\", msgid "
          "\"おはよう。▽いい朝だね。\" [untranslated]"}},
        {"fuzzy",
         "#: SCP/next.scp:1\n",
         "#: SCP/next.scp:1\n#, fuzzy\n",
         {"po:@SCP/next.scp:1@: warning: fuzzy, so the engine shows the original: msgctxt "
          "\"SCP/next.scp:1\", msgid \"つぎのページ。\" [fuzzy]"}},
        {"wait marker dropped",
         wait5 + "msgstr \"EN おはよう。▽いい朝だね。\"",
         wait5 + "msgstr \"Good morning. Nice morning.\"",
         {"po:@SCP/startup.scp:5@: warning: 0 wait markers (▽) where the original has 1, so the "
          "engine shows the original page: msgctxt \"SCP/startup.scp:5\", msgid "
          "\"おはよう。▽いい朝だね。\" [wait-markers]"}},
        {"wait marker added",
         "msgstr \"EN うん\"",
         "msgstr \"EN ▽うん\"",
         {"po:@SCP/startup.scp:16@: warning: 1 wait marker (▽) where the original has 0: msgctxt "
          "\"SCP/startup.scp:16\", msgid \"うん\" "
          "[wait-markers]"}},
        {"context gone",
         "msgctxt \"SCP/next.scp:1\"",
         "msgctxt \"SCP/gone.scp:1\"",
         {"po:@SCP/gone.scp:1@: warning: obsolete: the game has no text at msgctxt "
          "\"SCP/gone.scp:1\" (msgid \"つぎのページ。\") [obsolete]",
          "po: warning: missing: msgctxt \"SCP/next.scp:1\", msgid \"つぎのページ。\" "
          "[missing]"}},
        {"text changed",
         "msgid \"つぎのページ。\"",
         "msgid \"まえのページ。\"",
         {"po:@SCP/next.scp:1@: warning: obsolete: the game's text at msgctxt "
          "\"SCP/next.scp:1\" is no longer msgid \"まえのページ。\" [obsolete]",
          "po: warning: missing: msgctxt \"SCP/next.scp:1\", msgid \"つぎのページ。\" "
          "[missing]"}},
        {"page shown smaller",
         "msgstr \"EN つぎのページ。\"",
         "msgstr \"" + longer + "\"",
         {"po:@SCP/next.scp:1@: warning: does not fit the message window at the normal size, and "
          "is shown smaller: msgctxt \"SCP/next.scp:1\", msgid \"つぎのページ。\" "
          "[does-not-fit]"}},
        {"page cut",
         "msgstr \"EN つぎのページ。\"",
         "msgstr \"" + endless + "\"",
         {"po:@SCP/next.scp:1@: warning: does not fit the message window even at the smallest "
          "size, and its last lines are cut: msgctxt \"SCP/next.scp:1\", msgid "
          "\"つぎのページ。\" [does-not-fit]"}},
        {"long text shown by its start",
         "msgctxt \"SCP/startup.scp:8\"\nmsgid \"\"\n",
         "#, fuzzy\nmsgctxt \"SCP/startup.scp:8\"\nmsgid \"\"\n",
         {"po:@SCP/startup.scp:8@: warning: fuzzy, so the engine shows the original: msgctxt "
          "\"SCP/startup.scp:8\", msgid \"ふたつめの行まで...\" [fuzzy]"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string po = complete;
        if (!c.find.empty()) {
            const std::size_t at = po.find(c.find);
            ASSERT_NE(at, std::string::npos) << c.find;
            po.replace(at, c.find.size(), c.replace);
        }
        testsupport::WriteFile(tmp / "po", po);
        std::string expected;
        for (const std::string& line : c.report) expected += ExpandLines(line, po) + "\n";
        // Each missing, untranslated or fuzzy entry is a game text not translated.
        int translated = texts;
        for (const std::string& line : c.report)
            for (const char* kind : {"[missing]", "[untranslated]", "[fuzzy]"})
                if (line.ends_with(kind)) --translated;
        expected += "po: " + std::to_string(c.report.size()) +
                    (c.report.size() == 1 ? " warning; " : " warnings; ") +
                    std::to_string(translated) + " of the game's " + std::to_string(texts) +
                    " texts translated\n";
        auto r = testsupport::RunProcess(
            ADVTOOL_EXE, {"translate", "check", (tmp / "small").string(), "po", "--werror"},
            tmp.path());
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.exitCode, c.report.empty() ? 0 : 1) << r.err;
        // Without --werror warnings leave the status at 0.
        r = testsupport::RunProcess(
            ADVTOOL_EXE, {"translate", "check", (tmp / "small").string(), "po"}, tmp.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// A translation that cannot be read, or a folder that is not a game, stops
// the check with the reason and status 2, whatever --werror says.
TEST(AdvtoolTranslate, CheckStopsWhenThePoFileOrTheGameCannotBeRead) {
    testsupport::TempDir tmp;
    WriteGame(tmp / "small", SmallGame());
    fs::create_directories(tmp / "empty");
    const std::string header =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    const struct {
        std::string name;
        std::string game;
        std::string po;  // empty: no file at all
        std::string reason;
    } cases[] = {
        {"unterminated string", "small", "msgid \"a\"\nmsgstr \"b\n", "bad.po:"},
        {"missing file", "small", "", "bad.po"},
        {"not a game", "empty", header, (tmp / "empty").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(tmp / "bad.po");
        if (!c.po.empty()) testsupport::WriteFile(tmp / "bad.po", c.po);
        auto r = testsupport::RunProcess(
            ADVTOOL_EXE, {"translate", "check", (tmp / c.game).string(), "bad.po", "--werror"},
            tmp.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("advtool: " + c.reason)) << r.err;
    }
}

// The demo's English translation keeps in step with its scripts: a script
// changed without its translation fails here.
TEST(AdvtoolTranslate, DemoTranslationIsComplete) {
    auto r = Advtool({"translate", "check", ADVPLAY_DEMO_SOURCE,
                      std::string(ADVPLAY_DEMO_TRANSLATIONS) + "/en.po", "--werror"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
