/*
 * Runs advtool tokens on small script files and checks that it prints one token per line, with
 * each line end shown as a marker sequence that carries the next line number. Tokens that are cut
 * are reported on stderr, and files it cannot tokenize are refused with status 1 and empty stdout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// The printed form of a line-end marker sequence.
std::string Marker(int nextLine) {
    // A line end prints as five lines: a literal backslash-n, @LINE, backslash-n, the next line
    // number, and backslash-n again.
    return "\\n\n@LINE\n\\n\n" + std::to_string(nextLine) + "\n\\n\n";
}

struct TokensCase {
    const char* what;
    std::string file;
    std::vector<std::string> flags;
    std::string out;
};

TEST(AdvtoolTokensTest, PrintsOneTokenALine) {
    // "表示" in Shift-JIS and in UTF-8.
    const std::string sjis = "\x95\x5C\x8E\xA6";
    const std::string utf8 = "\xE8\xA1\xA8\xE7\xA4\xBA";
    // A last line without a line end still gets its marker, as "b" gets Marker(4), while a file
    // holding only a comment prints nothing.
    const TokensCase cases[] = {
        {"words and a line-end marker", "@wait 100\r\n", {}, "@wait\n100\n" + Marker(2)},
        {"trailing blank gives an empty line",
         "a \r\n// c\r\nb",
         {},
         "a\n\n" + Marker(2) + "\n" + Marker(3) + "b\n" + Marker(4)},
        {"quoted stretch", "@text \"a b\"\r\n", {}, "@text\n\"a b\"\n" + Marker(2)},
        {"lone CR and LF shown escaped", "a\rb\nc\r\n", {}, "a\\rb\\nc\n" + Marker(2)},
        {"Shift-JIS bytes pass through", sjis + " x", {}, sjis + "\nx\n" + Marker(2)},
        {"UTF-8 in, UTF-8 out", utf8 + " x", {"--utf8"}, utf8 + "\nx\n" + Marker(2)},
        {"no tokens, no output", "// only a comment\r\n", {}, ""},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(dir / "test.scp", c.file);
        std::vector<std::string> args = {"tokens"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back((dir / "test.scp").string());
        auto r = testsupport::RunProcess(ADVTOOL_EXE, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(AdvtoolTokensTest, ReportsCutTokensOnStderr) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "long.scp", "a\r\n" + std::string(5000, 'x'));
    auto r = testsupport::RunProcess(ADVTOOL_EXE, {"tokens", (dir / "long.scp").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "a\n" + Marker(2) + std::string(4095, 'x') + "\n" + Marker(3));
    EXPECT_NE(r.err.find("long.scp : 2]"), std::string::npos) << r.err;
}

TEST(AdvtoolTokensTest, RefusesFilesItCannotTokenize) {
    const struct {
        const char* what;
        const char* file;  // nullptr: no file at all
        std::vector<std::string> flags;
    } cases[] = {
        {"missing file", nullptr, {}},
        {"empty file", "", {}},
        {"not UTF-8 with --utf8", "\x95\x5C", {"--utf8"}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed first so that the missing-file case does not find one left by an
        // earlier case.
        std::filesystem::remove(dir / "bad.scp");
        if (c.file) testsupport::WriteFile(dir / "bad.scp", c.file);
        std::vector<std::string> args = {"tokens"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back((dir / "bad.scp").string());
        auto r = testsupport::RunProcess(ADVTOOL_EXE, args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("bad.scp"), std::string::npos) << r.err;
    }
}

}  // namespace
