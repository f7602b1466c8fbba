// The words self-voicing says of a screen: a text in the translation shown,
// else its original, and the parts of an item joined with pauses.
#include <gtest/gtest.h>

#include <string>

#include "FakeHost.h"

#include "platform/Sjis.h"
#include "screens/ScreenSpeech.h"

namespace {

using screens_test::FakeHost;

TEST(ScreenSpeech, ATextIsSaidInTheTranslationShownElseInItsOriginal) {
    FakeHost host;
    host.translations[{"engine", platform::Sjis("戻る")}] = "Back";
    host.translations[{"sound mode", platform::Sjis("おわりに")}] = "Epilogue";
    EXPECT_EQ(screens::SpokenText(host, platform::Sjis("戻る")), "Back");
    EXPECT_EQ(screens::SpokenLabel(host, "戻る"), "Back");
    EXPECT_EQ(screens::SpokenText(host, "sound mode", platform::Sjis("おわりに")), "Epilogue");
    // A text without a translation, or one of another context, is said as
    // written, in UTF-8.
    EXPECT_EQ(screens::SpokenLabel(host, "いいえ"), "いいえ");
    EXPECT_EQ(screens::SpokenText(host, platform::Sjis("おわりに")), "おわりに");
}

TEST(ScreenSpeech, PartsAndLinesAreJoinedWithPausesLeavingOutEmptyOnes) {
    EXPECT_EQ(screens::JoinSpoken({"テキスト表示スピード", "6", "選択中"}),
              "テキスト表示スピード, 6, 選択中");
    EXPECT_EQ(screens::JoinSpoken({"", "CG 2", "", "0/1"}), "CG 2, 0/1");
    EXPECT_EQ(screens::JoinSpoken({"", ""}), "");
    const struct {
        const char* text;
        const char* spoken;
    } cases[] = {
        // A save's listing: date, time, a blank line, the comment.
        {"2024/05/05(日)\n12:34:56\n\n朝、ミカの部屋", "2024/05/05(日), 12:34:56, 朝、ミカの部屋"},
        {"2024/05/05(日)\n12:34:56\n\n", "2024/05/05(日), 12:34:56"},
        {"\n一行\n", "一行"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(screens::SpokenLines(c.text), c.spoken) << c.text;
}

}  // namespace
