/*
 * Tests the preferences text parser. Each good key=value is kept. A bad value keeps its default
 * and is named in why. Bytes that are not preferences text refuse the whole input and name the
 * line. Formatted preferences parse back unchanged, and the text size steps through 24, 28 and 32.
 */
#include "access/Preferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using accessibility::ParsePreferences;
using accessibility::Preferences;

TEST(Preferences, ParseKeepsEachGoodValueAndNamesTheBadOne) {
    struct Case {
        const char* text;
        bool selfVoicing;
        bool opaque;
        int size;
        bool noted;  // a bad value was named
    };
    // The defaults are off, off and 24. An unknown key is skipped without a note. A flag of 2, or
    // a size of 30 or 28x, keeps the default and fills why, and the other keys in the same text
    // are still read.
    const Case cases[] = {
        {"", false, false, 24, false},
        {"self_voicing=1\nopaque_window=1\ntranslated_text_size=32\n", true, true, 32, false},
        {"# comment\n\n  self_voicing = 1 \r\n", true, false, 24, false},
        {"later_key=whatever\nopaque_window=1", false, true, 24, false},
        {"self_voicing=2\nopaque_window=1", false, true, 24, true},
        {"translated_text_size=30\nself_voicing=1", true, false, 24, true},
        {"translated_text_size=28x", false, false, 24, true},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto read = ParsePreferences(c.text, &why);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(read->selfVoicing, c.selfVoicing) << c.text;
        EXPECT_EQ(read->opaqueWindow, c.opaque) << c.text;
        EXPECT_EQ(read->translatedTextSize, c.size) << c.text;
        EXPECT_EQ(!why.empty(), c.noted) << c.text << ": " << why;
    }
}

TEST(Preferences, TextThatIsNotTheFileIsRefused) {
    std::string why;
    EXPECT_FALSE(ParsePreferences("self_voicing=1\n\x89PNG garbage\n", &why).has_value());
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
}

TEST(Preferences, FormatReadsBackTheSame) {
    Preferences p;
    p.selfVoicing = true;
    p.translatedTextSize = 28;
    std::string why;
    const auto read = ParsePreferences(accessibility::FormatPreferences(p), &why);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_TRUE(read->selfVoicing);
    EXPECT_FALSE(read->opaqueWindow);
    EXPECT_EQ(read->translatedTextSize, 28);
}

TEST(Preferences, TextSizeStepsRoundToTheFirst) {
    EXPECT_EQ(accessibility::NextTranslatedTextSize(24), 28);
    EXPECT_EQ(accessibility::NextTranslatedTextSize(28), 32);
    EXPECT_EQ(accessibility::NextTranslatedTextSize(32), 24);
    // A size off the cycle, such as 17, goes to the first step, 24, not to the next larger one.
    EXPECT_EQ(accessibility::NextTranslatedTextSize(17), 24);
}

}  // namespace
