// The story's text stream: the line form, a file appended to, and a FIFO
// that nobody, then somebody, then nobody again reads; and what clipboard
// voicing puts on the clipboard.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "access/ClipboardText.h"
#include "access/TextStream.h"
#include "platform/Clipboard.h"

namespace {

using accessibility::EscapeField;
using accessibility::TextStream;

TEST(TextStreamTest, FieldsEscapeTheirSeparatorsAndControls) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"line\nnext", "line\\nnext"},
        {"back\\slash", "back\\\\slash"},
        {std::string("esc\x1b"
                     "bell\x07"),
         "esc\\x1Bbell\\x07"},
        {"\xE3\x81\x82\xE2\x96\xBD", "\xE3\x81\x82\xE2\x96\xBD"},  // UTF-8 and the wait marker kept
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EscapeField(in), out) << in;
}

TEST(TextStreamTest, AFileGetsOneLinePerEventAppended) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "out.txt", "earlier\n");
    TextStream stream;
    std::string why;
    ASSERT_TRUE(stream.Open((dir / "out.txt").string(), &why)) << why;
    stream.Screen("story");
    stream.Page("Mika", "Good morning.\xE2\x96\xBD\nA fine day.");
    stream.Page("", "no name");
    stream.Choices({"Go out", "Stay\tin"});
    stream.Chosen(1, "Stay\tin");
    stream.Close();
    EXPECT_EQ(testsupport::ReadFile(dir / "out.txt"),
              "earlier\n"
              "screen\tstory\n"
              "page\tMika\tGood morning.\xE2\x96\xBD\\nA fine day.\n"
              "page\t\tno name\n"
              "choices\tGo out\tStay\\tin\n"
              "chosen\t1\tStay\\tin\n");
    // A line longer than a pipe takes in one piece is cut whole characters.
    ASSERT_TRUE(stream.Open((dir / "long.txt").string(), &why));
    std::string text;
    while (text.size() < 2 * PIPE_BUF) text += "\xE3\x81\x82";
    stream.Page("", text);
    stream.Close();
    const std::string line = testsupport::ReadFile(dir / "long.txt");
    EXPECT_LE(line.size(), static_cast<std::size_t>(PIPE_BUF));
    EXPECT_EQ((line.size() - std::string("page\t\t\n").size()) % 3, 0u);
    EXPECT_EQ(line.back(), '\n');

    EXPECT_FALSE(stream.Open(dir.path().string(), &why)) << "a folder";
    EXPECT_FALSE(why.empty());
}

TEST(TextStreamTest, AFifoDropsLinesWhileNobodyReadsAndNeverStopsTheGame) {
    testsupport::TempDir dir;
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TextStream stream;
    std::string why;
    ASSERT_TRUE(stream.Open(fifo, &why)) << why;
    stream.Screen("title");  // nobody reads: dropped at once
    EXPECT_EQ(stream.Dropped(), 1);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    stream.Screen("story");
    char buffer[256] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "screen\tstory\n");
    EXPECT_EQ(stream.Written(), 1);

    // The reader goes away: the write fails without a signal, and the
    // stream waits for the next reader.
    ::close(reader);
    stream.Screen("config");
    stream.Screen("title");
    EXPECT_EQ(stream.Written(), 1);
    EXPECT_EQ(stream.Dropped(), 3);
    const int again = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(again, 0);
    stream.Screen("story");
    EXPECT_EQ(stream.Written(), 2);
    ::close(again);
}

}  // namespace

// ---- Clipboard voicing ----

TEST(ClipboardTextTest, PagesAndChoicesAsDictionaryToolsReadThem) {
    using accessibility::PageForClipboard;
    const std::vector<std::tuple<std::string, std::string, std::string>> pages = {
        {"Mika", "Good morning.\xE2\x96\xBD A fine day.", "Mika: Good morning. A fine day."},
        {"", "\xE3\x81\x82\xE3\x81\x84\n\xE3\x81\x86\xE2\x96\xBD",
         "\xE3\x81\x82\xE3\x81\x84\n\xE3\x81\x86"},
        {"", "", ""},
    };
    for (const auto& [speaker, text, expected] : pages)
        EXPECT_EQ(PageForClipboard(speaker, text), expected) << text;
    EXPECT_EQ(accessibility::ChoicesForClipboard({"Go out", "Stay in"}), "Go out\nStay in");
    EXPECT_EQ(accessibility::ChoicesForClipboard({}), "");
}

// SDL's clipboard under the test display: what is set is what a tool reads.
TEST(ClipboardTextTest, TheClipboardHoldsWhatWasPutThere) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string why;
    const std::string page =
        "\xE3\x83\x9F\xE3\x82\xAB: \xE3\x81\x8A\xE3\x81\xAF\xE3\x82\x88\xE3\x81\x86";
    ASSERT_TRUE(platform::SetClipboardText(page, &why)) << why;
    EXPECT_EQ(platform::ClipboardText(), page);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
