// The message window in the real engine: created at start-up from the
// system package's pictures (each missing one logged, the game going on)
// and its external glyph table loaded by "@font_load".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"

namespace {

// A Windows bitmap of 128 x 128 pixels at bitCount bits, all pixels level 9.
std::string GlyphBitmap(int bitCount) {
    std::string file(118 + 8192, '\x99');
    std::fill(file.begin(), file.begin() + 118, '\0');
    file[0] = 'B';
    file[1] = 'M';
    file[10] = 118;
    file[14] = 40;
    file[18] = static_cast<char>(128);
    file[22] = static_cast<char>(128);
    file[26] = 1;
    file[28] = static_cast<char>(bitCount);
    return file;
}

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(MessageWindowE2E, StartUpCreatesTheWindowAndFontLoadReportsEachFile) {
    const char* const kMissing[] = {"textbox_bg1.png Load failed.", "textbox_bg2.png Load failed.",
                                    "text_table1.png Load failed."};
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with the window pictures" : "without them");
        GameFixture game;
        game.AddText("system", "SCP\\startup.scp",
                     "@bg_load blue.png\r\n@bg_change 0\r\n@font_load good.bmp\r\n"
                     "@font_load eight.bmp\r\n@font_load none.bmp\r\n");
        game.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF0000FFu));
        game.AddBytes("system", "textbox\\good.bmp", GlyphBitmap(4));
        game.AddBytes("system", "textbox\\eight.bmp", GlyphBitmap(8));
        if (pictures) {
            game.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFF0000u));
            game.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFF0000u));
            // A picture of the wrong kind for the glyph table: refused as missing.
            game.AddBytes("system", "textbox\\text_table1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        }
        game.Build();
        const auto result = game.Run({"--frame-ms", "16", "--frames", "8", "--screenshot",
                                      "8:" + (game.dir() / "shot.png").string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> lines = LogLines(result.err);
        EXPECT_EQ(Logged(lines, kMissing[0]), !pictures);
        EXPECT_EQ(Logged(lines, kMissing[1]), !pictures);
        EXPECT_TRUE(Logged(lines, kMissing[2]));
        EXPECT_TRUE(Logged(lines, "@font_load. : good.bmp")) << result.err;
        EXPECT_TRUE(Logged(lines, "@font_load. failed. : eight.bmp"));
        EXPECT_TRUE(Logged(lines, "@font_load. failed. : none.bmp"));
        // The window starts switched off: the background shows where it sits.
        const Screenshot shot = ReadScreenshot(game.dir() / "shot.png");
        EXPECT_EQ(shot.At(400, 500), 0x0000FFu);
    }
}

}  // namespace
