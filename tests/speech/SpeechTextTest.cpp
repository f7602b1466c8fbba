#include "speech/SpeechText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SpeechText, ValidUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xE3\x81\x82\xE2\x96\xBD", true},  // あ▽
        {"\xF0\x9F\x98\x80", true},          // U+1F600
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xE0\x80\xAF", false},             // overlong, three bytes
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\xE3\x81", false},                 // cut short at the end
        {"\xE3\x41\x82", false},             // a continuation missing
        {"\x82\xA0", false},                 // Shift-JIS, not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(speech::ValidUtf8(c.text), c.valid) << c.text;
}

TEST(SpeechText, CutPointKeepsCharactersWhole) {
    const std::string text = "a\xE3\x81\x82\xE3\x81\x84";  // aあい
    EXPECT_EQ(speech::CutPoint(text, 100), text.size());
    EXPECT_EQ(speech::CutPoint(text, 4), 4U);
    EXPECT_EQ(speech::CutPoint(text, 3), 1U);
    EXPECT_EQ(speech::CutPoint(text, 2), 1U);
    EXPECT_EQ(speech::CutPoint(text, 0), 0U);
}

TEST(SpeechText, PageSectionsSplitAtWaitMarkers) {
    const std::string marker = "\xE2\x96\xBD";
    EXPECT_EQ(speech::PageSections("One page."), std::vector<std::string>{"One page."});
    EXPECT_EQ(speech::PageSections("First." + marker + " Second." + marker + "Third."),
              (std::vector<std::string>{"First.", "Second.", "Third."}));
    // A marker at the end leaves an empty last section: the page's last
    // click says nothing more.
    EXPECT_EQ(speech::PageSections("Only." + marker), (std::vector<std::string>{"Only.", ""}));
}

TEST(SpeechText, JoinForSpeechPausesBetweenParts) {
    EXPECT_EQ(speech::JoinForSpeech({"Title screen", "New game"}), "Title screen. New game");
    EXPECT_EQ(speech::JoinForSpeech({"", "Alice", "", "Hello!"}), "Alice. Hello!");
    EXPECT_EQ(speech::JoinForSpeech({"Done.", "Next"}), "Done. Next");
    // The full-width full stop ends a sentence too.
    EXPECT_EQ(speech::JoinForSpeech({"\xE3\x81\x82\xE3\x80\x82", "x"}),
              "\xE3\x81\x82\xE3\x80\x82 x");
    EXPECT_EQ(speech::JoinForSpeech({}), "");
}

}  // namespace
