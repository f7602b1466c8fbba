/*
 * Builds a system package holding one usable glyph bitmap and two unusable ones, then runs a
 * four-command "@font_load" script one turn at a time. The first load must install an external
 * glyph table whose first entry is the bitmap's repeated pixel byte. Each later load (an 8-bit
 * bitmap, a truncated file, a missing file) must log a failure and leave the same table object,
 * with the same contents, in place. The global log is cleared around the run so that LogContains
 * sees only these commands' lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"

namespace {

// A 4-bit 128 x 128 Windows bitmap whose pixels all have the level given;
// a bit count other than 4 or a short length makes it unusable.
std::vector<std::uint8_t> GlyphBitmap(int level, int bitCount = 4, std::size_t length = 0) {
    // 118 header bytes plus 8192 pixel bytes: 128 pixels at 4 bits make 64 bytes a row, times 128
    // rows. Each byte repeats the level in both nibbles, so level 9 fills with 0x99, and then the
    // header part is zeroed.
    std::vector<std::uint8_t> file(118 + 8192, static_cast<std::uint8_t>(level * 0x11));
    std::fill(file.begin(), file.begin() + 118, 0);
    // Signature, pixel offset 118 at byte 10, header size 40 at 14, width and height 128 at 18 and
    // 22, one plane at 26 and the bit count at 28.
    file[0] = 'B';
    file[1] = 'M';
    file[10] = 118;
    file[14] = 40;
    file[18] = 128;
    file[22] = 128;
    file[26] = 1;
    file[28] = static_cast<std::uint8_t>(bitCount);
    // A nonzero length truncates the file: 200 bytes keeps the header but almost none of the
    // pixels.
    if (length) file.resize(length);
    return file;
}

// Each stored line goes through platform::Utf8 before the search, so callers pass UTF-8 text.
bool LogContains(const std::string& utf8) {
    for (const std::string& line : app::gLog.Lines())
        if (platform::Utf8(line).find(utf8) != std::string::npos) return true;
    return false;
}

TEST(FontLoadCommandTest, LoadsTheTableAndKeepsItWhenALaterFileIsUnusable) {
    testsupport::TempDir dir;
    PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("textbox\\good.bmp", GlyphBitmap(9), &error));
    ASSERT_TRUE(writer.Add("textbox\\eight.bmp", GlyphBitmap(3, 8), &error));
    ASSERT_TRUE(writer.Add("textbox\\short.bmp", GlyphBitmap(3, 4, 200), &error));
    ASSERT_TRUE(writer.WriteFile(dir / "system.pkd", &error));
    // The script names only "good.bmp" and the rest, yet the entries sit under "textbox\\": the
    // command finds them there in this global package.
    ASSERT_TRUE(gSystemPack.Open((dir / "system.pkd").string()));
    app::gLog.Clear();

    auto adv = std::make_unique<CADV>();
    ASSERT_TRUE(adv->Reader.OpenBytes(
        "SCP\\font.scp",
        "@font_load good.bmp\r\n@font_load eight.bmp\r\n@font_load short.bmp\r\n"
        "@font_load none.bmp\r\n"));
    // Each later RunScript call therefore handles exactly one of the remaining three commands.
    adv->RunScript();  // each "@font_load" ends the turn
    EXPECT_TRUE(LogContains("@font_load. : good.bmp"));
    const render::ExternalGlyphTable* table = adv->TextBox.ExternalGlyphs();
    ASSERT_NE(table, nullptr);
    // Level 9 gives the byte 0x99.
    EXPECT_EQ((*table)[0], 0x99);

    for (const char* name : {"eight.bmp", "short.bmp", "none.bmp"}) {
        SCOPED_TRACE(name);
        adv->RunScript();
        EXPECT_TRUE(LogContains(std::string("@font_load. failed. : ") + name));
        // Pointer equality shows that a failed load does not replace the installed table.
        EXPECT_EQ(adv->TextBox.ExternalGlyphs(), table);
        EXPECT_EQ((*table)[0], 0x99);
    }
    app::gLog.Clear();
}

}  // namespace
