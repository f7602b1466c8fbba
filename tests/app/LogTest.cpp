/*
 * Tests the app log. It checks the line format and its single line feed, cuts of overlong lines on
 * Shift-JIS character boundaries, and the scrambled file that is appended to and read back with
 * DecodeLogFile. It also checks the folding of repeated lines into a count line, escaped control
 * bytes on the stderr echo, the byte bound that keeps a head and the newest lines, and the file
 * name. A write that succeeds empties the queue; a failed one keeps it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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
    // The first argument never shows in the expected text. A message holding any line feed,
    // whether at its end or inside it, gets none added; the others get one. A negative number is
    // printed as it is.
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
    const std::string line = log.Lines().front();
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
    // The successful write empties the queue, so the second write adds only the new line; the file
    // holds both because writes append.
    ASSERT_TRUE(log.WriteFileAt(path));
    EXPECT_TRUE(log.Lines().empty());
    log.Message(1, "second run");
    ASSERT_TRUE(log.WriteFileAt(path));
    std::string bytes = testsupport::ReadFile(path);
    // Not even a short piece of the plain text may appear in the stored bytes.
    EXPECT_EQ(bytes.find("run"), std::string::npos) << "log must not be stored in the clear";
    EXPECT_EQ(app::DecodeLogFile(bytes), "[ : 0] first run\n[ : 0] second run\n");
}

TEST(LogFile, StoredLineFeedBytesGetACarriageReturn) {
    // The byte whose scrambled form is LF is written as CR LF, and decoding
    // drops that CR again, also next to a scrambled CR.
    std::uint8_t plainForLf = app::UnscrambleLogByte('\n');
    // These are the plain bytes whose scrambled forms are CR and LF. In that order the file holds
    // CR and then LF written as CR LF, which the search for CR CR LF checks. Decoding must drop
    // only the added CR.
    std::uint8_t plainForCr = app::UnscrambleLogByte('\r');
    std::string message{static_cast<char>(plainForCr), static_cast<char>(plainForLf), 'z'};
    testsupport::TempDir dir;
    Log log;
    log.Line(1, "", 0, message);
    // Taken before the write, because the write empties the queue.
    std::string expected = log.Lines().front();
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    std::string bytes = testsupport::ReadFile(dir / "x.log");
    EXPECT_NE(bytes.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(app::DecodeLogFile(bytes), expected);
}

TEST(LogFile, UnopenableFileKeepsTheQueue) {
    Log log;
    log.Message(1, "kept");
    // Both a folder that cannot be opened and a relative name climbing with .. fail, and the
    // queued line waits for a later write.
    EXPECT_FALSE(log.WriteFileAt("/nonexistent-folder/x.log"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_FALSE(log.WriteFile("../escape.log"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The queue as one text, the way the file holds it once decoded.
std::string Joined(const Log& log) {
    std::string all;
    for (const std::string& line : log.Lines()) all += line;
    return all;
}

TEST(LogFold, RepeatsBeyondTheFirstCopiesBecomeOneCountLine) {
    // The first three copies of a run stay as they are. A run of n lines above three adds one line
    // counting n − 3, so five x give three lines and "repeated 2 more times". A different line
    // closes the run.
    struct Case {
        const char* what;
        std::vector<std::string> messages;
        std::string expect;
    } cases[] = {
        {"a few repeats stay as they are",
         {"x", "x", "x", "y"},
         "[ : 0] x\n[ : 0] x\n[ : 0] x\n[ : 0] y\n"},
        {"the rest is counted",
         {"x", "x", "x", "x", "x", "y"},
         "[ : 0] x\n[ : 0] x\n[ : 0] x\n[ : 0] (the line above was repeated 2 more times)\n"
         "[ : 0] y\n"},
        {"runs are counted apart",
         {"x", "x", "x", "x", "y", "x", "x", "x", "x", "x"},
         "[ : 0] x\n[ : 0] x\n[ : 0] x\n[ : 0] (the line above was repeated 1 more times)\n"
         "[ : 0] y\n[ : 0] x\n[ : 0] x\n[ : 0] x\n"
         "[ : 0] (the line above was repeated 2 more times)\n"},
        {"alternating lines are not folded",
         {"x", "y", "x", "y", "x", "y", "x", "y"},
         "[ : 0] x\n[ : 0] y\n[ : 0] x\n[ : 0] y\n[ : 0] x\n[ : 0] y\n[ : 0] x\n"
         "[ : 0] y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        for (const std::string& m : c.messages) log.Message(1, m);
        // Closes the run still going; without it the last case would lack its trailing count line.
        log.EndRepeats();
        EXPECT_EQ(Joined(log), c.expect);
    }
}

TEST(LogFold, TheFileGetsTheCountOfARunStillGoingAndStderrSeesTheFirstCopy) {
    testsupport::TempDir dir;
    Log log;
    log.SetEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    // 1000 equal lines give three copies and a count of 997 (1000 − 3). The write closes the run,
    // and the echo shows the same four lines as the file.
    for (int i = 0; i < 1000; ++i) log.Line(2, "SCP\\a.scp", 2, "JUMP");
    const bool written = log.WriteFileAt(dir / "x.log");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(written);
    const std::string expect =
        "[SCP\\a.scp : 2] JUMP\n[SCP\\a.scp : 2] JUMP\n[SCP\\a.scp : 2] "
        "JUMP\n[ : 0] (the line above was repeated 997 more times)\n";
    EXPECT_EQ(app::DecodeLogFile(testsupport::ReadFile(dir / "x.log")), expect);
    EXPECT_EQ(echoed, expect);
    // The run ended with the write: the same line starts a new one.
    log.SetEchoToStderr(false);
    // The queue is empty and the run closed, so the same line is queued again as a plain copy
    // rather than counted.
    log.Line(2, "SCP\\a.scp", 2, "JUMP");
    EXPECT_EQ(Joined(log), "[SCP\\a.scp : 2] JUMP\n");
}

// Game data in a line (a name from a damaged list) can hold control bytes:
// stderr shows them escaped, the file keeps them as they are.
TEST(LogEcho, ControlBytesReachTheTerminalEscaped) {
    testsupport::TempDir dir;
    Log log;
    log.SetEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    // ESC, BEL and DEL are shown as \xNN on stderr while the tab passes unchanged; the decoded
    // file keeps the raw ESC sequence.
    log.Line(2, "CONFIG\\SOUNDMODE.TXT", 1, "name \x1B[2J\x07\x7F\tend");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    log.SetEchoToStderr(false);
    EXPECT_EQ(echoed, "[CONFIG\\SOUNDMODE.TXT : 1] name \\x1B[2J\\x07\\x7F\tend\n");
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    EXPECT_NE(app::DecodeLogFile(testsupport::ReadFile(dir / "x.log")).find("\x1B[2J"),
              std::string::npos);
}

TEST(LogBound, KeepsTheHeadAndTheNewestLinesAndSaysWhatWasDropped) {
    Log log;
    // Distinct lines of about 1 KB: several times the bound in all.
    const std::string filler(1000, 'f');
    // About three times the bound in lines of a little over 1000 bytes, so most must be dropped.
    const int total = static_cast<int>(Log::kMaxQueueBytes / 1000 * 3);
    std::size_t peakBytes = 0;
    for (int i = 0; i < total; ++i) {
        log.Line(1, "", i, filler);
        std::size_t bytes = 0;
        // Summing the whole queue on every line would be slow, so the size is checked every 512
        // lines and at the end, adding kLineOverhead for each line.
        if (i % 512 == 0 || i == total - 1) {
            for (const std::string& line : log.Lines()) bytes += line.size() + Log::kLineOverhead;
            peakBytes = std::max(peakBytes, bytes);
        }
    }
    EXPECT_LE(peakBytes, Log::kMaxQueueBytes);
    const auto& lines = log.Lines();
    ASSERT_GT(lines.size(), Log::kHeadLines);
    EXPECT_EQ(lines.front(), "[ : 0] " + filler + "\n");
    // The head holds the first lines ever logged, numbered 0 to kHeadLines − 1; the last line is
    // the newest, numbered total − 1.
    EXPECT_EQ(
        lines[Log::kHeadLines - 1].rfind("[ : " + std::to_string(Log::kHeadLines - 1) + "]", 0),
        0u);
    EXPECT_EQ(lines.back().rfind("[ : " + std::to_string(total - 1) + "]", 0), 0u);
    const std::uint64_t dropped = static_cast<std::uint64_t>(total) - lines.size();
    EXPECT_EQ(log.DroppedLines(), dropped);
    // The newest lines are whole and in order after the gap.
    const int firstKept = total - static_cast<int>(lines.size() - Log::kHeadLines);
    EXPECT_EQ(lines[Log::kHeadLines].rfind("[ : " + std::to_string(firstKept) + "]", 0), 0u);

    // The file says where lines were dropped and how many, in the usual form.
    testsupport::TempDir dir;
    ASSERT_TRUE(log.WriteFileAt(dir / "x.log"));
    const std::string text = app::DecodeLogFile(testsupport::ReadFile(dir / "x.log"));
    const std::string note = "[ : 0] (" + std::to_string(dropped) +
                             " lines were dropped here to keep the log within " +
                             std::to_string(Log::kMaxQueueBytes) + " bytes)\n";
    const std::size_t at = text.find(note);
    ASSERT_NE(at, std::string::npos);
    const std::string lastHead =
        "[ : " + std::to_string(Log::kHeadLines - 1) + "] " + filler + "\n";
    ASSERT_GE(at, lastHead.size());
    // The drop note sits right after the last head line and right before the first kept tail line,
    // giving the dropped count and the bound.
    EXPECT_EQ(text.substr(at - lastHead.size(), lastHead.size()), lastHead);
    EXPECT_EQ(text.find("[ : " + std::to_string(firstKept) + "] "), at + note.size());
    // The write also resets the dropped count and empties the queue.
    EXPECT_EQ(log.DroppedLines(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LogFile, NameCarriesPrefixAndDate) {
    // The prefix, an underscore, a fixed 20 before the two-digit year, then month and day each
    // padded to two digits; an empty prefix still leaves the underscore.
    EXPECT_EQ(app::LogFileName("game", 26, 12, 3), "game_20261203.log");
    EXPECT_EQ(app::LogFileName("", 7, 1, 31), "_20070131.log");
}

}  // namespace
