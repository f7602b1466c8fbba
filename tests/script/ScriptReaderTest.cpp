/*
 * Tests for ScriptReader: how script bytes split into tokens with line markers, how ReadToken
 * walks them, and how line numbers, positions and label searches behave, including after a failed
 * open or with no open at all. Most tests feed text through OpenBytes. The fixture clears the
 * shared log around each test because several tests count the lines logged for broken quotes and
 * over-long tokens. TokenStream is checked against the reader token by token, and LinearFindLabel
 * supplies the expected answer for FindLabel at every position. A last fixture builds a scrambled
 * package in a temporary current directory to test Open on package entries and the default system
 * package.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackCipher.h"
#include "script/ScriptReader.h"
#include "script/ScriptTokenizer.h"

namespace {

using Tokens = std::vector<std::string>;

// The marker sequence that ends a line, carrying the next line's number.
Tokens Marker(int nextLine) {
    // Each line end in the text becomes these five tokens, and ReadToken hands them out as two
    // line ends while taking the number as the line number. For example, "@wait 100\r\n" scans to
    // @wait, 100 and then Marker(2).
    return {"\n", "@LINE", "\n", std::to_string(nextLine), "\n"};
}

Tokens Join(std::initializer_list<Tokens> parts) {
    Tokens all;
    // Parts are appended in the order given, so a case reads like the token list it builds.
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The tokens as the scanner makes them, without the extra empty one.
Tokens RawTokens(const ScriptReader& reader) {
    const auto& t = reader.Tokens();
    // Tokens() holds TokenCount() entries plus one empty entry at the end, and cutting at
    // TokenCount() drops that extra entry.
    return Tokens(t.begin(), t.begin() + reader.TokenCount());
}

// Everything ReadToken hands out up to and including the first "EOF".
Tokens ReadAll(ScriptReader* reader) {
    Tokens out;
    // The guard ends the walk after 10000 reads if "EOF" never comes, so a broken reader fails the
    // comparison instead of hanging.
    for (int guard = 0; guard < 10000; ++guard) {
        out.push_back(reader->ReadToken());
        if (out.back() == "EOF") break;
    }
    return out;
}

// The next token that is not a line end.
std::string NextWord(ScriptReader* reader) {
    std::string t;
    // Skips the line ends that markers turn into, so a test can name the next real word.
    do t = reader->ReadToken();
    while (t == "\n");
    return t;
}

class ScriptReaderTest : public ::testing::Test {
  protected:
    // Clearing the global log before and after each test means a count of logged lines sees only
    // what that test caused.
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }
    // Google Test builds a new fixture for each test, so reader_ starts unopened in every test,
    // which ReaderThatNeverOpenedGivesEof depends on.
    ScriptReader reader_;
};

struct ScanCase {
    const char* what;
    std::string text;
    Tokens tokens;
};

TEST_F(ScriptReaderTest, ScansTextIntoTokensAndLineMarkers) {
    const ScanCase cases[] = {
        {"command and argument", "@wait 100\r\n", Join({{"@wait", "100"}, Marker(2)})},
        {"last line without CR LF", "@wait 100", Join({{"@wait", "100"}, Marker(2)})},
        {"two blanks between words", "a  b\r\n", Join({{"a", "b"}, Marker(2)})},
        {"trailing blank gives an empty token", "a b ", Join({{"a", "b", ""}, Marker(2)})},
        {"after a trailing blank, the added line end makes one more", "a \r\n",
         Join({{"a", ""}, Marker(2), {""}, Marker(3)})},
        {"leading blanks and tabs", " \t a\r\n", Join({{"a"}, Marker(2)})},
        {"quoted stretch keeps blanks, slashes and quotes; drops tabs", "@text \"x  // y\tz\"\r\n",
         Join({{"@text", "\"x  // yz\""}, Marker(2)})},
        {"quote opened and closed inside a word", "x\"a b\"y z\r\n",
         Join({{"x\"a b\"y", "z"}, Marker(2)})},
        {"quoted stretch spans lines", "\"a\r\nb\" c\r\nd\r\n",
         Join({{"\"ab\"", "c"}, Marker(3), {"d"}, Marker(4)})},
        {"comment right after a word", "a// c\r\n", Join({{"a"}, Marker(2)})},
        {"comment after a blank", "a // c", Join({{"a", ""}, Marker(2)})},
        {"no tokens without a word or blank", "// c\r\n\r\n", {}},
        {"lines without tokens after a word", "a\r\n// only\r\n\r\nb\r\n",
         Join({{"a"}, Marker(2), {"b"}, Marker(5)})},
        {"lines without tokens after a blank", "a \r\n// only\r\n\r\nb\r\n",
         Join({{"a", ""}, Marker(2), {""}, Marker(3), {""}, Marker(4), {"b"}, Marker(5)})},
        {"a tab ends a token without after-blank", "a\tb\t\r\nc\r\n",
         Join({{"a", "b", "c"}, Marker(3)})},
        {"a blank before a tab is skipped, so no line end follows", "a \t\r\nb",
         Join({{"a", "b"}, Marker(3)})},
        {"lone CR and lone LF are ordinary", "a\rb\nc\r\n", Join({{"a\rb\nc"}, Marker(2)})},
        {"unterminated quote swallows the rest", "a \"b c\r\nd e\r\n", {"a"}},
        {"Shift-JIS text stays as it is", platform::Sjis("「表示」 x"),
         Join({{platform::Sjis("「表示」"), "x"}, Marker(2)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same reader is reopened for each case, and each open replaces the previous token
        // list.
        ASSERT_TRUE(reader_.OpenBytes("SCP\\test.scp", c.text));
        EXPECT_EQ(RawTokens(reader_), c.tokens);
        EXPECT_EQ(reader_.TokenCount(), static_cast<int>(c.tokens.size()));
        // This is an ASSERT because back() on the next line needs a non-empty list.
        ASSERT_EQ(reader_.Tokens().size(), c.tokens.size() + 1);
        EXPECT_EQ(reader_.Tokens().back(), "");
        EXPECT_EQ(reader_.GetPosition(), 0);
    }
}

// What a walk over a script sees at each token: the token, the line number
// after it, and whether the empty token after the last one has been read.
struct Seen {
    std::string token;
    int line;
    bool past;
    bool operator==(const Seen&) const = default;
};

// The stream hands out exactly what a reader of the same bytes hands out,
// and logs the same lines, without keeping a token list.
TEST_F(ScriptReaderTest, TokenStreamWalksAsTheReaderReads) {
    // At 5000 bytes this token is over the 4095-byte limit, so both the reader and the stream must
    // cut it and log the same line.
    const std::string longToken(5000, 'x');
    const std::string texts[] = {
        "",
        "@wait 100",
        "a\r\n\r\nb\r\n",
        "a \r\n// only\r\n\r\nb \r\n",
        "\"a\r\nb\" c\r\nd\r\n",
        "a \"b c\r\nd e\r\n",
        "@LINE 12abc next\r\n@LINE\r\n@LINE",
        "x " + longToken + " y\r\n",
        platform::Sjis("@text,1 {\r\n  「表示」\r\n}\r\nlabel:\r\n"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        app::gLog.Clear();
        ScriptReader reader;
        std::vector<Seen> want;
        if (reader.OpenBytes("SCP\\s.scp", text)) {
            for (std::string t = reader.ReadToken();; t = reader.ReadToken()) {
                want.push_back(
                    {t, reader.LineNumber(), reader.GetPosition() > reader.TokenCount()});
                if (t == "EOF") break;
            }
        }
        // The reader's log lines are kept and the log is cleared, so the stream's lines are
        // compared on their own.
        const auto wantLog = app::gLog.Lines();
        app::gLog.Clear();
        script::TokenStream stream("SCP\\s.scp", text);
        std::vector<Seen> got;
        for (std::string t = stream.ReadToken();; t = stream.ReadToken()) {
            got.push_back({t, stream.LineNumber(), stream.PastLastToken()});
            if (t == "EOF") break;
        }
        if (want.empty()) want.push_back({"EOF", 0, true});  // no open: nothing to read
        EXPECT_EQ(got, want);
        EXPECT_EQ(app::gLog.Lines(), wantLog);
        // Reading after "EOF" must keep giving "EOF".
        EXPECT_EQ(stream.ReadToken(), "EOF");
    }
}

TEST_F(ScriptReaderTest, UnterminatedQuoteIsLogged) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\q.scp", "a\r\nb \"c\r\nd\r\n"));
    ASSERT_EQ(app::gLog.Lines().size(), 1u);
    EXPECT_EQ(app::gLog.Lines()[0].rfind("[SCP\\q.scp : 2] ", 0), 0u) << app::gLog.Lines()[0];
}

TEST_F(ScriptReaderTest, ReadTokenTurnsMarkersIntoTwoLineEnds) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\test.scp", "@wait 100\r\n"));
    // Marker(2) comes out as the two line ends, then the extra empty token, then "EOF".
    EXPECT_EQ(ReadAll(&reader_), (Tokens{"@wait", "100", "\n", "\n", "", "EOF"}));
    EXPECT_EQ(reader_.LineNumber(), 2);
}

TEST_F(ScriptReaderTest, LineNumberIsTheOneCarriedByTheLastMarker) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\a.scp", "a\r\n\r\nb\r\n"));
    // A new reader's line number is 0.
    EXPECT_EQ(reader_.LineNumber(), 0);  // nothing read yet: the value before the open
    std::vector<std::pair<std::string, int>> seen;
    for (std::string t = reader_.ReadToken(); t != "EOF"; t = reader_.ReadToken()) {
        seen.emplace_back(t, reader_.LineNumber());
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 0}, {"\n", 0}, {"\n", 2}, {"b", 2}, {"\n", 2}, {"\n", 4}, {"", 4}};
    EXPECT_EQ(seen, expected);

    // Another open keeps the line number until its first marker is read.
    ASSERT_TRUE(reader_.OpenBytes("SCP\\b.scp", "x\r\ny\r\n"));
    EXPECT_EQ(NextWord(&reader_), "x");
    // Still 4, carried over from a.scp, because no marker of b.scp has been read yet.
    EXPECT_EQ(reader_.LineNumber(), 4);
    EXPECT_EQ(NextWord(&reader_), "y");
    EXPECT_EQ(reader_.LineNumber(), 2);
}

// The line of a token, as a translation's contexts name it: from the marker
// that ends its line, whatever was read before (a jump, a load).
TEST_F(ScriptReaderTest, LineOfTokenIsTheLineTheTokenStandsOn) {
    const std::string script =
        "// a comment\r\n"   // 1
        "\r\n"               // 2 blank: no marker of its own
        "@text,0 {\r\n"      // 3
        "  page\r\n"         // 4
        "}\r\n"              // 5
        "\r\n"               // 6
        "\r\n"               // 7
        "@select { a,*b }";  // 8, the last line, without a line end
    ASSERT_TRUE(reader_.OpenBytes("SCP\\a.scp", script));
    const std::vector<std::pair<std::string, int>> expected = {
        {"@text,0", 3}, {"{", 3}, {"page", 4}, {"}", 5}, {"@select", 8}, {"a,*b", 8}};
    const Tokens& tokens = reader_.Tokens();
    for (const auto& [word, line] : expected) {
        // find returns the first match, so each word in the list appears once before any repeat.
        const auto at = std::find(tokens.begin(), tokens.end(), word);
        ASSERT_NE(at, tokens.end()) << word;
        EXPECT_EQ(reader_.LineOfToken(static_cast<int>(at - tokens.begin())), line) << word;
    }
    // A script's own marker cannot give a line below 1; the real line ends
    // still count.
    ASSERT_TRUE(reader_.OpenBytes("SCP\\b.scp", "x @LINE -7\r\ny"));
    const Tokens& b = reader_.Tokens();
    // The script's "@LINE -7" is kept at 1 for x. y is still counted from the real line end that
    // follows it.
    EXPECT_EQ(reader_.LineOfToken(0), 1);
    const auto y = std::find(b.begin(), b.end(), "y");
    ASSERT_NE(y, b.end());
    EXPECT_EQ(reader_.LineOfToken(static_cast<int>(y - b.begin())), 2);
}

TEST_F(ScriptReaderTest, LineNumberTakesTheLeadingDigits) {
    const std::pair<const char*, int> cases[] = {
        {"12", 12}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {"99999999999999", 2147483647}};
    for (const auto& [number, expected] : cases) {
        SCOPED_TRACE(number);
        // A script's own "@LINE" word is handled like a marker.
        ASSERT_TRUE(reader_.OpenBytes("SCP\\n.scp", std::string("@LINE ") + number + " next"));
        // The @LINE word and its number are taken without being handed out, so the first read
        // gives "next".
        EXPECT_EQ(reader_.ReadToken(), "next");
        EXPECT_EQ(reader_.LineNumber(), expected);
    }
}

TEST_F(ScriptReaderTest, ManyLineWordsInARowDoNotExhaustTheStack) {
    std::string text;
    // 200000 words in a row: reading must get through them to "EOF" without running out of stack,
    // and must stay at "EOF" on the next read.
    for (int i = 0; i < 200000; ++i) text += "@LINE ";
    ASSERT_TRUE(reader_.OpenBytes("SCP\\deep.scp", text));
    EXPECT_EQ(reader_.ReadToken(), "EOF");
    EXPECT_EQ(reader_.ReadToken(), "EOF");
}

TEST_F(ScriptReaderTest, EmptyTokenOnceThenEofForEver) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\test.scp", "a"));
    const int end = reader_.TokenCount();
    // SetPosition accepts TokenCount() itself, where only the extra empty token is left.
    reader_.SetPosition(end);
    EXPECT_EQ(reader_.ReadToken(), "");
    // Reading that token moves the position to one past the count. Later reads of "EOF" leave it
    // there.
    EXPECT_EQ(reader_.GetPosition(), end + 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reader_.ReadToken(), "EOF");
    EXPECT_EQ(reader_.GetPosition(), end + 1);
}

TEST_F(ScriptReaderTest, FailedOpenLeavesAnEmptyReader) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\old.scp", "a b c"));
    reader_.ReadToken();
    EXPECT_FALSE(reader_.OpenBytes("SCP\\new.scp", ""));
    // A failed open still counts as used and takes the new name, but leaves no tokens, a count of
    // -1 and position 0.
    EXPECT_TRUE(reader_.Used());
    EXPECT_EQ(reader_.GetName(), "SCP\\new.scp");
    EXPECT_EQ(reader_.TokenCount(), -1);
    EXPECT_TRUE(reader_.Tokens().empty());
    EXPECT_EQ(reader_.GetPosition(), 0);
    EXPECT_EQ(reader_.ReadToken(), "EOF");
    EXPECT_EQ(reader_.FindLabel("*a"), -1);
    // With an empty list, no position makes a read give anything but "EOF".
    reader_.SetPosition(5);
    EXPECT_EQ(reader_.ReadToken(), "EOF");
}

TEST_F(ScriptReaderTest, ReaderThatNeverOpenedGivesEof) {
    EXPECT_FALSE(reader_.Used());
    // A reader that never opened reports a count of 0, not the -1 left by a failed open.
    EXPECT_EQ(reader_.TokenCount(), 0);
    EXPECT_EQ(reader_.ReadToken(), "EOF");
    EXPECT_EQ(reader_.FindLabel("*a"), -1);
}

TEST_F(ScriptReaderTest, SetPositionKeepsThePositionInsideTheList) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\test.scp", "a b c"));  // 3 words + 5 marker tokens
    // "a b c" gives 8 tokens, so positions are held to 0..8: 9 and 1000 become 8, and -1 becomes
    // 0.
    const std::pair<int, int> cases[] = {{3, 3}, {0, 0}, {8, 8}, {9, 8}, {1000, 8}, {-1, 0}};
    for (const auto& [index, expected] : cases) {
        SCOPED_TRACE(index);
        reader_.SetPosition(index);
        EXPECT_EQ(reader_.GetPosition(), expected);
    }
    reader_.SetPosition(-5);
    // -5 is held to 0, so the first word comes back.
    EXPECT_EQ(reader_.ReadToken(), "a");
}

struct LabelCase {
    const char* what;
    const char* from;  // position just after this word; "" = start, "END" = end
    const char* label;
    int result;
    const char* next;  // next word read afterwards
};

TEST_F(ScriptReaderTest, FindLabelPrefersTheNearestLabelAfterThePosition) {
    // Label "a:" appears twice, at the start and after @middle; "b:" appears only between them.
    const std::string script = "a:\r\n@first\r\nb:\r\n@middle\r\na:\r\n@second\r\n";
    const LabelCase cases[] = {
        {"label at the position", "", "*a", 0, "@first"},
        {"label after the position wins", "@first", "*a", 0, "@second"},
        {"only a label before: searched backward", "@middle", "*b", 0, "@middle"},
        {"from the end, the nearest before", "END", "*a", 0, "@second"},
        {"any first character is dropped", "", "#b", 0, "@middle"},
        {"missing label leaves the position", "@first", "*c", -1, "b:"},
        {"key is the whole token", "", "*a:", -1, "a:"},
        {"empty argument", "@first", "", -1, "b:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reader_.OpenBytes("SCP\\labels.scp", script));
        if (std::string(c.from) == "END") {
            // Position at the count: the forward search finds nothing, and the backward search
            // meets the second "a:" first.
            reader_.SetPosition(reader_.TokenCount());
        } else if (*c.from != '\0') {
            // Reads until the position sits just after the named word.
            while (reader_.ReadToken() != c.from) {
            }
        }
        const int before = reader_.GetPosition();
        EXPECT_EQ(reader_.FindLabel(c.label), c.result);
        // On success the position moves to just after the label, which the next-word check covers.
        // On failure it must not move.
        if (c.result != 0) {
            EXPECT_EQ(reader_.GetPosition(), before);
        }
        EXPECT_EQ(NextWord(&reader_), c.next);
    }
}

// The search the label index stands for: forward from the position to the
// last token, then backward from just before the position.
int LinearFindLabel(const ScriptReader& reader, std::string_view label, int* position) {
    if (label.empty()) return -1;
    // The first character is dropped and ":" appended, so both "*a" and "#a" look for "a:", and
    // "*" looks for ":".
    const std::string key = std::string(label.substr(1)) + ":";
    const auto& tokens = reader.Tokens();
    // The last index leaves out the extra empty token. After a failed open the count is -1, last
    // is -2, and both loops are skipped.
    const int last = std::min(reader.TokenCount(), static_cast<int>(tokens.size())) - 1;
    // The forward search includes the position itself, and a negative position starts at 0.
    for (int i = std::max(*position, 0); i <= last; ++i) {
        if (tokens[static_cast<std::size_t>(i)] == key) {
            *position = i + 1;
            return 0;
        }
    }
    // The backward search starts one before the position, capped at last. From count+1 it starts
    // at the last real token.
    for (int i = std::min(*position - 1, last); i >= 0; --i) {
        if (tokens[static_cast<std::size_t>(i)] == key) {
            *position = i + 1;
            return 0;
        }
    }
    return -1;
}

TEST_F(ScriptReaderTest, LabelIndexAnswersLikeTheLinearSearchFromEveryPosition) {
    // Duplicate labels, a label that is only before or only after a stretch,
    // labels next to each other, a quoted token ending in ":", a label on the
    // last line without a line end, and keys that exist nowhere.
    const std::string script =
        "a:\r\n@x\r\nb:\r\n\r\n a:\r\nc: a:  b:\r\n\"q q:\"\r\n// d:\r\n@y a:\r\nb:";
    const char* labels[] = {"*a", "*b", "*c", "*d", "*q q", "#a", "*", "", "*a:", "*none"};
    ASSERT_TRUE(reader_.OpenBytes("SCP\\labels.scp", script));
    // Going up to count+1 also covers the position reached only by reading the extra empty token.
    for (int from = 0; from <= reader_.TokenCount() + 1; ++from) {
        for (const char* label : labels) {
            SCOPED_TRACE(std::string(label) + " from " + std::to_string(from));
            // expected starts at from and changes only when the linear search finds the key.
            int expected = from;
            const int result = LinearFindLabel(reader_, label, &expected);
            reader_.SetPosition(from);
            // SetPosition stops at TokenCount(), so reaching count+1 takes a read.
            if (from > reader_.TokenCount()) {
                // Only reading moves the position past the count: take the
                // extra empty token.
                reader_.ReadToken();
            }
            ASSERT_EQ(reader_.GetPosition(), from);
            EXPECT_EQ(reader_.FindLabel(label), result);
            EXPECT_EQ(reader_.GetPosition(), expected);
        }
    }
}

TEST_F(ScriptReaderTest, LabelIndexBelongsToTheOpenScript) {
    ASSERT_TRUE(reader_.OpenBytes("SCP\\one.scp", "a:\r\n@one"));
    ASSERT_TRUE(reader_.OpenBytes("SCP\\two.scp", "@two\r\nb:\r\n@after"));
    // The label of one.scp is gone once two.scp is opened.
    EXPECT_EQ(reader_.FindLabel("*a"), -1);
    EXPECT_EQ(reader_.FindLabel("*b"), 0);
    EXPECT_EQ(NextWord(&reader_), "@after");
    EXPECT_FALSE(reader_.OpenBytes("SCP\\three.scp", ""));
    // After a failed open, no label of the previous script is found.
    EXPECT_EQ(reader_.FindLabel("*b"), -1);
}

TEST_F(ScriptReaderTest, OverLongTokensAreCutAndLogged) {
    // The character takes two bytes, so in the last case it would fill byte offsets 4094 and 4095
    // of the token, one past the limit.
    const std::string kanji = platform::Sjis("表");  // two bytes
    const struct {
        const char* what;
        std::string word;
        std::size_t kept;
    } cases[] = {
        {"exactly the limit", std::string(4095, 'x'), 4095},
        {"one byte over", std::string(4096, 'x'), 4095},
        {"far over", std::string(100000, 'x'), 4095},
        {"double-byte character across the limit", std::string(4094, 'x') + kanji + "yy", 4094},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::gLog.Clear();
        ASSERT_TRUE(reader_.OpenBytes("SCP\\long.scp", "a\r\n" + c.word + " b\r\n"));
        const Tokens raw = RawTokens(reader_);
        // "a" and its marker take indices 0 to 5, the long word is at 6, "b" at 7, and its marker
        // at 8 to 12, making 13 tokens.
        ASSERT_EQ(raw.size(), 13u);
        EXPECT_EQ(raw[6].size(), c.kept);
        EXPECT_TRUE(raw[6] == c.word.substr(0, c.kept));
        EXPECT_EQ(raw[7], "b");
        if (c.kept == c.word.size()) {
            EXPECT_TRUE(app::gLog.Lines().empty());
        } else {
            ASSERT_EQ(app::gLog.Lines().size(), 1u);
            EXPECT_EQ(app::gLog.Lines()[0].rfind("[SCP\\long.scp : 2] ", 0), 0u)
                << app::gLog.Lines()[0];
        }
    }
}

// Builds the bytes of a package file holding the given entries.
std::string PackageBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto put32 = [](std::string* out, std::uint32_t v) {
        // Writes the value as four bytes, lowest byte first.
        for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Each byte is scrambled on its own with kDefaultPackCipher.
    auto scrambled = [](const std::string& plain) {
        std::string s;
        for (char c : plain) {
            s.push_back(
                static_cast<char>(kDefaultPackCipher.Scramble(static_cast<std::uint8_t>(c))));
        }
        return s;
    };
    // The magic and the entry count are written unscrambled; each record and body after them is
    // scrambled.
    std::string out(kPackMagic, sizeof kPackMagic);
    put32(&out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset =
        kPackHeaderSize + kPackRecordSize * static_cast<std::uint32_t>(entries.size());
    std::string data;
    for (const auto& [name, body] : entries) {
        std::string record = name;
        // The name is padded with zero bytes to kPackNameSize, and a longer name would be cut to
        // that size.
        record.resize(kPackNameSize, '\0');
        put32(&record, static_cast<std::uint32_t>(body.size()));
        put32(&record, offset + static_cast<std::uint32_t>(data.size()));
        out += scrambled(record);
        data += scrambled(body);
    }
    return out + data;
}

class ScriptReaderOpenTest : public ScriptReaderTest {
  protected:
    void SetUp() override {
        ScriptReaderTest::SetUp();
        // "SCP\\empty.scp" is an entry with a zero-length body, used for the failing-open case.
        testsupport::WriteFile(dir_ / "system.pkd", PackageBytes({{"SCP\\test.scp", "@wait 100"},
                                                                  {"SCP\\other.scp", "x\r\n"},
                                                                  {"SCP\\empty.scp", ""}}));
        ASSERT_TRUE(pack_.Open("system.pkd"));
    }
    testsupport::TempDir dir_;
    // Members are built in declaration order, so the directory exists before it becomes the
    // current one and Open("system.pkd") finds it.
    testsupport::ScopedCwd cwd_{dir_.path()};
    PackArchive pack_;
    // The reader keeps a pointer to pack_, which is declared before it and so built first.
    ScriptReader packReader_{&pack_};
};

TEST_F(ScriptReaderOpenTest, OpensAnEntryOfThePackage) {
    // The entry is found despite the different case, and GetName keeps the name exactly as it was
    // given.
    ASSERT_TRUE(packReader_.Open("scp\\TEST.scp"));  // entry names ignore letter case
    EXPECT_EQ(packReader_.GetName(), "scp\\TEST.scp");
    EXPECT_EQ(RawTokens(packReader_), Join({{"@wait", "100"}, Marker(2)}));
    EXPECT_EQ(ReadAll(&packReader_), (Tokens{"@wait", "100", "\n", "\n", "", "EOF"}));

    // The next open replaces the list but keeps the line number.
    ASSERT_TRUE(packReader_.Open("SCP\\other.scp"));
    EXPECT_EQ(packReader_.GetPosition(), 0);
    // The line number 2 from test.scp's marker stays until other.scp's first marker is read.
    EXPECT_EQ(packReader_.LineNumber(), 2);
    EXPECT_EQ(RawTokens(packReader_), Join({{"x"}, Marker(2)}));
}

TEST_F(ScriptReaderOpenTest, MissingOrEmptyEntryFails) {
    // An entry that does not exist, an entry with no bytes, and an empty name must each leave the
    // reader empty.
    for (const char* name : {"SCP\\missing.scp", "SCP\\empty.scp", ""}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(packReader_.Open("SCP\\test.scp"));
        packReader_.ReadToken();
        EXPECT_FALSE(packReader_.Open(name));
        EXPECT_EQ(packReader_.TokenCount(), -1);
        EXPECT_TRUE(packReader_.Tokens().empty());
        EXPECT_EQ(packReader_.GetPosition(), 0);
        EXPECT_EQ(packReader_.ReadToken(), "EOF");
    }
}

TEST_F(ScriptReaderOpenTest, ReadsFromTheSystemPackageByDefault) {
    // A reader built without a package uses gSystemPack, so the global is opened here first.
    ASSERT_TRUE(gSystemPack.Open("system.pkd"));
    ScriptReader reader;
    ASSERT_TRUE(reader.Open("SCP\\other.scp"));
    EXPECT_EQ(reader.ReadToken(), "x");
    // Replacing the global with a new PackArchive keeps this package from reaching other tests.
    gSystemPack = PackArchive();
}

}  // namespace
