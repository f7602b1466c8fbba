/*
 * Tests reading CONFIG\APPDATA.TXT from a system package built on the spot. The fixture writes the
 * entry with PackWriter, opens the package from the temp folder as the working directory, and
 * hands it to ReadAppSettings. The cases cover the last value winning, a value on the next line,
 * EOF ending the read, an overlong title and the log line on failure.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/AppSettings.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"

namespace {

// Opens a system package holding CONFIG\APPDATA.TXT with the given text.
class AppSettingsTest : public ::testing::Test {
  protected:
    bool Read(const std::string& text, app::AppSettings* out) {
        PackWriter writer;
        std::string error;
        // With empty text no entry is written unless withEmptyEntry_ asks for an empty one, so a
        // single test covers both a missing entry and an empty one.
        if (!text.empty() || withEmptyEntry_) {
            EXPECT_TRUE(writer.Add("CONFIG\\APPDATA.TXT", {text.begin(), text.end()}, &error));
        }
        EXPECT_TRUE(writer.WriteFile(dir_ / "system.pkd", &error)) << error;
        // The package is opened by a relative name, so the working directory must stay the temp
        // folder until Read returns.
        testsupport::ScopedCwd cwd(dir_.path());
        PackArchive pack;
        EXPECT_TRUE(pack.Open("system.pkd"));
        return app::ReadAppSettings(pack, out);
    }
    testsupport::TempDir dir_;
    bool withEmptyEntry_ = false;
};

TEST_F(AppSettingsTest, ReadsTitleAndPrefixLastValueWinning) {
    app::AppSettings s;
    ASSERT_TRUE(
        Read("// settings\r\nAPP_TITLE first\r\nLOG_PREFIX pre\r\nAPP_TITLE \"My Game\"\r\n"
             "OTHER x\r\n",
             &s));
    EXPECT_EQ(s.title, "\"My Game\"") << "a quoted value keeps its quotes";
    EXPECT_EQ(s.windowClass, s.title);
    EXPECT_EQ(s.logPrefix, "pre");
}

TEST_F(AppSettingsTest, ValueOnTheNextLineIsTheLineEndToken) {
    app::AppSettings s;
    ASSERT_TRUE(Read("APP_TITLE\r\nTitleOnNextLine\r\n", &s));
    EXPECT_EQ(s.title, "\n");
}

TEST_F(AppSettingsTest, ReadingStopsAtEof) {
    app::AppSettings s;
    ASSERT_TRUE(Read("APP_TITLE a\r\nEOF\r\nAPP_TITLE b\r\n", &s));
    EXPECT_EQ(s.title, "a");
}

TEST_F(AppSettingsTest, OverlongTitleIsCutTo99Bytes) {
    app::AppSettings s;
    std::string title = "T";
    // One ASCII byte followed by sixty two-byte Shift-JIS characters makes 121 bytes. A plain cut
    // at 99 would land inside a character, and the conversion check below fails if it did.
    for (int i = 0; i < 60; ++i) title += platform::Sjis("ア");
    ASSERT_TRUE(Read("APP_TITLE " + title + "\r\n", &s));
    EXPECT_LE(s.title.size(), 99u);
    EXPECT_TRUE(platform::TrySjisToUtf8(s.title).has_value());
}

TEST_F(AppSettingsTest, MissingOrEmptyEntryFailsWithTheLogLine) {
    for (bool emptyEntry : {false, true}) {
        withEmptyEntry_ = emptyEntry;
        app::gLog.Clear();
        app::AppSettings s;
        EXPECT_FALSE(Read("", &s));
        ASSERT_FALSE(app::gLog.Lines().empty());
        EXPECT_EQ(app::gLog.Lines().back(),
                  platform::Sjis(
                      "[ : 0] コンフィグファイル CONFIG\\APPDATA.TXT の読み込みに失敗しました\n"));
    }
}

}  // namespace
