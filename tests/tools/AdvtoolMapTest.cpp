#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Two scripts with one of each thing the map draws: a jump over a label no
// one reaches, a page whose line ends in a colon (not a label), a choice
// leading to a label and to a script, a load under a condition naming a
// script that does not exist, a return to the title, and in the second
// script a battle choice with a timeout, a load back and the end of script.
const std::string kStartup =
    "// the first script\n"
    "@jump *choose\n"
    "dead:\n"
    "@text,0 {\n"
    "  見えない:\n"
    "}\n"
    "choose:\n"
    "@select {\n"
    "  右へ,*right\n"
    "  左へ,second\n"
    "}\n"
    "right:\n"
    "if( $[1] == 1 ){\n"
    "  @load nothere\n"
    "}\n"
    "@QUIT_TO_OP\n";
const std::string kSecond =
    "@battle_select {\n"
    "  A,*win,1\n"
    "  B,*lose,1\n"
    "},5,*lose\n"
    "win:\n"
    "@load startup\n"
    "lose:\n";

const std::vector<std::string> kNodes = {
    R"d("end" [label="end", shape=doubleoctagon];)d",
    R"d("nothere.scp" [label="nothere.scp\n(missing)", color=red, fontcolor=red];)d",
    R"d("second.scp" [label="second.scp", shape=folder];)d",
    R"d("second.scp:lose" [label="lose:"];)d",
    R"d("second.scp:win" [label="win:"];)d",
    R"d("startup.scp" [label="startup.scp", shape=folder];)d",
    R"d("startup.scp:choose" [label="choose:"];)d",
    R"d("startup.scp:dead" [label="dead:", style=dashed, color=grey, fontcolor=grey];)d",
    R"d("startup.scp:right" [label="right:"];)d",
};  // namespace
const std::vector<std::string> kEdges = {
    R"d("second.scp" -> "second.scp:lose" [label="B", color=blue, fontcolor=blue];)d",
    R"d("second.scp" -> "second.scp:lose" [label="timeout 5 s", color=orange, fontcolor=orange];)d",
    R"d("second.scp" -> "second.scp:win" [label="A", color=blue, fontcolor=blue];)d",
    R"d("second.scp:lose" -> "end" [label="end of script"];)d",
    R"d("second.scp:win" -> "startup.scp" [style=bold];)d",
    R"d("startup.scp" -> "startup.scp:choose";)d",
    R"d("startup.scp:choose" -> "second.scp" [label="左へ", color=blue, fontcolor=blue];)d",
    R"d("startup.scp:choose" -> "startup.scp:right" [label="右へ", color=blue, fontcolor=blue];)d",
    R"d("startup.scp:dead" -> "startup.scp:choose" [style=dashed, color=grey, fontcolor=grey];)d",
    R"d("startup.scp:right" -> "end" [label="quit to title"];)d",
    R"d("startup.scp:right" -> "nothere.scp" [label="if $[1] == 1", style=bold];)d",
};

// The source tree of the fixture game: DIR/system/SCP/*.scp in UTF-8.
fs::path WriteSourceTree(const fs::path& dir, const std::string& lineEnd) {
    auto withEnds = [&lineEnd](std::string text) {
        std::string out;
        for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
        return out;
    };
    fs::create_directories(dir / "system" / "SCP");
    testsupport::WriteFile(dir / "system" / "SCP" / "startup.scp", withEnds(kStartup));
    testsupport::WriteFile(dir / "system" / "SCP" / "second.scp", withEnds(kSecond));
    return dir;
}

// The node and edge statements of DOT text, trimmed and sorted (clusters
// and their labels left out).
void Statements(const std::string& dot, std::vector<std::string>* nodes,
                std::vector<std::string>* edges) {
    std::istringstream in(dot);
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(' '));
        if (!line.starts_with("\"")) continue;
        (line.find(" -> ") != std::string::npos ? edges : nodes)->push_back(line);
    }
    std::sort(nodes->begin(), nodes->end());
    std::sort(edges->begin(), edges->end());
}

testsupport::ProcessResult Map(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"map"};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::RunProcess(ADVTOOL_EXE, all);
}

TEST(AdvtoolMapTest, DrawsEveryKindOfMoveFromSourcesAndPackages) {
    testsupport::TempDir dir;
    const fs::path lf = WriteSourceTree(dir / "lf", "\n");
    const fs::path crlf = WriteSourceTree(dir / "crlf", "\r\n");
    // The same scripts packed: the game folder form.
    fs::create_directories(dir / "game");
    auto packed = testsupport::RunProcess(
        ADVTOOL_EXE, {"pack", (crlf / "system").string(), (dir / "game" / "system.pkd").string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;

    for (const fs::path& game : {lf, crlf, dir / "game"}) {
        SCOPED_TRACE(game.string());
        auto r = Map({game.string(), "--dot"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<std::string> nodes, edges;
        Statements(r.out, &nodes, &edges);
        EXPECT_EQ(nodes, kNodes);
        EXPECT_EQ(edges, kEdges);
    }
}

TEST(AdvtoolMapTest, WritesSvgAndReplacesTheNamedFile) {
    testsupport::TempDir dir;
    const fs::path game = WriteSourceTree(dir / "game", "\n");
    const fs::path out = dir / "story.svg";
    testsupport::WriteFile(out, "old");
    auto r = Map({game.string(), "-o", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");  // a small story: the layered layout, nothing to report
    const std::string svg = testsupport::ReadFile(out);
    EXPECT_TRUE(svg.starts_with("<?xml") || svg.starts_with("<svg")) << svg.substr(0, 80);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    for (const char* name : {"startup.scp", "choose:", "nothere.scp", "左へ", "timeout 5 s"})
        EXPECT_NE(svg.find(name), std::string::npos) << name;
    // The DOT text goes to the named file as well.
    r = Map({game.string(), "--dot", "-o", (dir / "story.dot").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(testsupport::ReadFile(dir / "story.dot").starts_with("digraph story {"));
}

TEST(AdvtoolMapTest, DrawsTheDemo) {
    testsupport::TempDir dir;
    auto r = Map({ADVPLAY_DEMO_SOURCE, "-o", (dir / "demo.svg").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string svg = testsupport::ReadFile(dir / "demo.svg");
    for (const char* name : {"startup.scp", "afternoon.scp", "quiz_late:"})
        EXPECT_NE(svg.find(name), std::string::npos) << name;
}

// A story of labels that jump across their script, as authors' stories of a
// few hundred labels do: the layered layout took minutes over it.
fs::path WriteCrossingStory(const fs::path& dir, int labels) {
    std::string script;
    for (int i = 0; i < labels; ++i)
        script += "l" + std::to_string(i) + ":\nif( $[1] == " + std::to_string(i) +
                  " ){\n  @jump *l" + std::to_string(i * 37 % labels) + "\n}\n";
    testsupport::WriteFile(dir / "system" / "SCP" / "startup.scp", script);
    return dir;
}

// One column per script when asked, and for a story whose layered layout
// would take long, which the progress lines on stderr say.
TEST(AdvtoolMapTest, DrawsColumnsWhenAskedOrWhenTheStoryIsLarge) {
    testsupport::TempDir dir;
    const struct {
        const char* what;
        fs::path game;
        std::vector<std::string> options;
        std::string reason;
        std::vector<std::string> names;
    } cases[] = {
        {"asked",
         WriteSourceTree(dir / "small", "\n"),
         {"--columns"},
         "advtool: map: 9 nodes and 11 edges: one column per script, as asked",
         {"startup.scp", "choose:", "nothere.scp", "左へ", "timeout 5 s", "if $[1] == 1"}},
        {"large",
         WriteCrossingStory(dir / "large", 300),
         {},
         "advtool: map: 302 nodes and 601 edges: more than the layered layout draws in good "
         "time; one column per script",
         {"startup.scp", "l0:", "l299:", "if $[1] == 299"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = dir / (std::string(c.what) + ".svg");
        std::vector<std::string> args = {c.game.string(), "-o", out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto r = Map(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("advtool: map: written to " + out.string()), std::string::npos)
            << r.err;
        const std::string svg = testsupport::ReadFile(out);
        EXPECT_NE(svg.find("<svg"), std::string::npos);
        for (const std::string& name : c.names)
            EXPECT_NE(svg.find(name), std::string::npos) << name;
    }
}

// Past what the SVG map draws the tool says so and names the DOT text,
// which it still writes.
TEST(AdvtoolMapTest, LeavesStoriesTooLargeForTheSvgToTheDotText) {
    testsupport::TempDir dir;
    std::string script;
    for (int i = 0; i < 121000; ++i) script += "l" + std::to_string(i) + ":\n";
    testsupport::WriteFile(dir / "game" / "system" / "SCP" / "startup.scp", script);
    auto r = Map({(dir / "game").string(), "-o", (dir / "story.svg").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the story has 121002 nodes and 121001 edges; the SVG map draws at most "
                         "120000 nodes"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--dot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "story.svg"));
    r = Map({(dir / "game").string(), "--dot", "-o", (dir / "story.dot").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(testsupport::ReadFile(dir / "story.dot").starts_with("digraph story {"));
}

TEST(AdvtoolMapTest, RefusesWhatItCannotReadOrMustNotWrite) {
    testsupport::TempDir dir;
    const fs::path game = WriteSourceTree(dir / "game", "\n");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "damaged");
    testsupport::WriteFile(dir / "damaged" / "system.pkd", "not a package at all");
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"no such folder", {(dir / "none").string(), "--dot"}, "is not a folder"},
        {"no package and no sources", {(dir / "empty").string(), "--dot"}, "holds neither"},
        {"damaged package", {(dir / "damaged").string(), "--dot"}, "cannot be read as a package"},
        {"SVG without a file", {game.string()}, "-o"},
        {"output inside the game folder",
         {game.string(), "-o", (game / "story.svg").string()},
         "inside the game folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Map(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(game / "story.svg"));
}

TEST(AdvtoolMapTest, MarksScriptsThatCannotBeRead) {
    testsupport::TempDir dir;
    const fs::path game = WriteSourceTree(dir / "game", "\n");
    // Shift-JIS bytes where UTF-8 is expected, on the second line.
    testsupport::WriteFile(game / "system" / "SCP" / "second.scp", "win:\n\x95\x5C\n");
    auto r = Map({game.string(), "--dot"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("second.scp line 2: not UTF-8"), std::string::npos) << r.err;
    EXPECT_NE(
        r.out.find(
            R"d("second.scp" [label="second.scp\n(unreadable)", color=red, fontcolor=red];)d"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"d("startup.scp:choose" -> "second.scp")d"), std::string::npos);
}

}  // namespace
