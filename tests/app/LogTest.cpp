#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Log.h"
#include "app/LogCipher.h"
#include "platform/Sjis.h"

namespace {
using app::Log;

TEST(LogFormat, LinesGetTheirLineFeedOnlyWhenTheyHaveNone) {
    struct Case {
        const char* source;
        int number;
        const char* message;
        const char* expect;
    } cases[] = {
        {"", 0, "hello", "[ : 0] hello\n"},
        {"SCP\\a.scp", 12, "error", "[SCP\\a.scp : 12] error\n"},
        {"x", -3, "ends\n", "[x : -3] ends\n"},
        {"x", 1, "mid\nno end", "[x : 1] mid\nno end"},
    };
    Log log;
    for (const Case& c : cases) log.Line(2, c.source, c.number, c.message);
    ASSERT_EQ(log.Lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(log.Lines()[i], cases[i].expect);
}

TEST(LogFormat, MessageUsesEmptySourceAndZero) {
    Log log;
    log.Message(1, "Enter mainloop");
    EXPECT_EQ(log.Lines().front(), "[ : 0] Enter mainloop\n");
}

TEST(LogFormat, OverlongLinesAreCutAtACharacterBoundary) {
    Log log;
    // "ア" is two bytes; an odd prefix makes a naive cut split one.
    std::string text = "x";
    std::string wide = platform::Sjis("ア");
    while (text.size() < 6000) text += wide;
    log.Message(1, text);
    const std::string& line = log.Lines().front();
    EXPECT_LE(line.size(), Log::kMaxLine);
    EXPECT_EQ(line.back(), '\n');
    auto utf8 = platform::TrySjisToUtf8(line);
    EXPECT_TRUE(utf8.has_value()) << "cut inside a double-byte character";
}

TEST(LogFile, ScrambledAppendedAndDecodable) {
    testsupport::TempDir dir;
    auto path = dir / "demo_20261213.log";
    Log log;
    log.Message(1, "first run");
    ASSERT_TRUE(log.WriteFileAt(path));
    EXPECT_TRUE(log.Lines().empty());
    log.Message(1, "second run");
    ASSERT_TRUE(log.WriteFileAt(path));
    std::string bytes = testsupport::ReadFile(path);
    EXPECT_EQ(bytes.find("run"), std::string::npos) << "log must not be stored in the clear";
    EXPECT_EQ(app::DecodeLogFile(bytes), "[ : 0] first run\n[ : 0] second run\n");
}

TEST(LogFile, StoredLineFeedBytesGetACarriageReturn) {
    // The byte whose scrambled form is LF is written as CR LF, and decoding
    // drops that CR again, also next to a scrambled CR.
    std::uint8_t plainForLf = app::UnscrambleLogByte('\n');
    std::uint8_t plainForCr = app::UnscrambleLogByte('\r');
    std::string message{static_cast<char>(plainForCr), static_cast<char>(plainForLf), 'z'};
    testsupport::TempDir dir;
    Log log;
    log.Line(1, "", 0, message);
    std::string expected = log.Lines().front();
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    std::string bytes = testsupport::ReadFile(dir / "x.log");
    EXPECT_NE(bytes.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(app::DecodeLogFile(bytes), expected);
}

TEST(LogFile, UnopenableFileKeepsTheQueue) {
    Log log;
    log.Message(1, "kept");
    EXPECT_FALSE(log.WriteFileAt("/nonexistent-folder/x.log"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(log.WriteFile("../escape.log"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(LogFile, NameCarriesPrefixAndDate) {
    EXPECT_EQ(app::LogFileName("game", 26, 12, 3), "game_20261203.log");
    EXPECT_EQ(app::LogFileName("", 7, 1, 31), "_20070131.log");
}

}  // namespace
