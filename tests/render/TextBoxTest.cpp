// The message window drawn on a real render device: window pictures built
// here with one colour per 256-pixel stretch, a glyph table whose wait-mark
// frames carry their number in the green channel, and an external glyph
// table whose first glyph is a solid square, so that text pixels are exact.
#include <png.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "render/FontLocator.h"
#include "render/ProseLabels.h"
#include "render/TextBox.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"

namespace {

using platform::Sjis;

// Top of the message window; SetUp places the box here, and every expected y below is taken
// relative to it.
constexpr int kWindowY = 444;
// The solid external glyph (code 0x8740) and the page-wait marker.
const std::string kSolid = "\x87\x40";
const std::string kMarker = "\x81\xA4";

// Stretch colours of the window picture (0xAARRGGBB) and the name plate.
constexpr std::uint32_t kStretch[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
// The name plate's colour, held in the second window picture below its stretch.
constexpr std::uint32_t kPlate = 0xFFFF00FFu;

// Packs an 0xAARRGGBB callback into RGBA byte order for a size x size picture and encodes it as
// PNG.
std::vector<std::uint8_t> Rgba(int size, std::uint32_t (*pixel)(int, int)) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t v = pixel(x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(v >> 16);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v);
            p[3] = static_cast<std::uint8_t>(v >> 24);
        }
    }
    return EncodePng(size, size, rgba.data(), PngSamples::Rgba).value();
}

// The upper and lower 128 rows hold stretches 0 and 1; the probes find stretch 0 at x 100, 1 at
// 300, 2 at 700 and 3 at 790, so each 256 window columns come from one stretch.
std::uint32_t WindowA(int, int y) {
    return y < 128 ? kStretch[0] : kStretch[1];
}
// Upper rows are stretch 2. In the lower rows the last stretch is only 32 columns wide; beside it
// lies the 224 x 48 name plate (x 32 to 255, y 128 to 175), with transparency below.
std::uint32_t WindowB(int x, int y) {
    if (y < 128) return kStretch[2];
    if (x < 32) return kStretch[3];
    return y < 176 ? kPlate : 0u;
}

// A 16-bit greyscale PNG whose samples, read raw, are the A4R4G4B4 values
// given: the sample's first byte is the value's low byte.
std::vector<std::uint8_t> RawGrey16Png(const std::vector<std::uint16_t>& values, int size) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each chunk of encoded bytes to out.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, size, size, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size) * 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint16_t v = values[static_cast<std::size_t>(y) * size + x];
            // PNG keeps 16-bit samples high byte first, so writing the low byte first lets a
            // reader taking the raw bytes in order get v little-endian.
            row[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Wait-mark frame f: opaque, green nibble f. Every other cell opaque grey,
// so a glyph cell left undrawn would show.
std::vector<std::uint8_t> GlyphTablePng() {
    // Every cell starts opaque grey (0xF888), and the loop then overwrites the 14 wait-mark
    // frames.
    std::vector<std::uint16_t> values(256 * 256, 0xF888);
    for (int f = 0; f < 14; ++f) {
        // Frames fill consecutive 32 x 32 slots from 26, with eight slots to a row: frame 0 lands
        // at row 3, column 2, and frame 13 at slot 39, row 4, column 7.
        const int slot = 3 * 8 + 2 + f;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                values[(32 * (slot / 8) + y) * 256 + 32 * (slot % 8) + x] =
                    static_cast<std::uint16_t>(0xF000 | f << 4);
    }
    return RawGrey16Png(values, 256);
}

// A Windows bitmap of 128 x 128 at bitCount bits, truncated to length bytes
// when given: glyph 0 of the table solid (level 15), the rest empty.
std::vector<std::uint8_t> GlyphBitmap(int bitCount, std::size_t length = 0) {
    // The file holds 118 header bytes (14 file, 40 info, 64 palette) and 8192 pixel bytes: 128
    // rows of 64 bytes at 4 bits per pixel.
    std::vector<std::uint8_t> file(118 + 8192, 0);
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // The file size goes at offset 2, the pixel offset 118 at 10, the info size 40 at 14, then
    // width and height 128.
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 118);
    put32(14, 40);
    put32(18, 128);
    put32(22, 128);
    // One plane is set, then the bit count; the 8-bit variant keeps the same 4-bit-sized pixel
    // data.
    file[26] = 1;
    file[28] = static_cast<std::uint8_t>(bitCount);
    // Rows are stored bottom first: table rows 0-31 are file rows 127-96.
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 16; ++b) file[118 + (127 - row) * 64 + b] = 0xFF;
    // A length of 4000 cuts the file inside its pixel data.
    if (length) file.resize(length);
    return file;
}

class TextBoxTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // After a fatal failure in the base fixture's SetUp there is no device to build on.
        if (HasFatalFailure()) return;
        // The pack is written to a temporary directory and opened as gSystemPack before Create,
        // which loads the window pictures and glyph table from it, as the missing-picture test's
        // log shows.
        dir_ = std::make_unique<testsupport::TempDir>();
        PackWriter writer;
        std::string error;
        const std::pair<std::string, std::vector<std::uint8_t>> entries[] = {
            {"textbox\\textbox_bg1.png", Rgba(256, WindowA)},
            {"textbox\\textbox_bg2.png", Rgba(256, WindowB)},
            {"textbox\\text_table1.png", GlyphTablePng()},
            {"textbox\\glyphs.bmp", GlyphBitmap(4)},
            {"textbox\\eight_bit.bmp", GlyphBitmap(8)},
            {"textbox\\short.bmp", GlyphBitmap(4, 4000)},
        };
        for (const auto& [name, bytes] : entries) ASSERT_TRUE(writer.Add(name, bytes, &error));
        ASSERT_TRUE(writer.WriteFile(*dir_ / "system.pkd", &error)) << error;
        ASSERT_TRUE(gSystemPack.Open((*dir_ / "system.pkd").string()));
        box_ = std::make_unique<CTEXTBOX>();
        ASSERT_TRUE(box_->Create(&device_, 1));
        box_->SetPosition(0, kWindowY);
        // Level 15 on base 0x0FFF gives opaque white glyph pixels.
        box_->SetBaseColor(0x0FFF);
        // The solid external glyph comes from this table.
        ASSERT_TRUE(box_->LoadExternalGlyphs("glyphs.bmp"));
    }
    void TearDown() override {
        // The box is released while the device it was created on still exists.
        if (box_) box_->Release();
        RenderFixture::TearDown();
    }

    // A page of the given first line, revealed to its end.
    void ShowPage(const std::string& line) {
        // Reveal(-1) empties the page first, so lines from an earlier call are gone; Reveal(1)
        // then reveals to the page end.
        box_->Reveal(-1);
        box_->SetLine(0, line);
        box_->Reveal(1);
    }
    // ms is the elapsed time Draw advances effects and the wait mark by.
    void DrawFrame(int ms = 16) {
        ClearTo(0xFF000000u);
        box_->Draw(ms);
        Capture();
    }

    std::unique_ptr<testsupport::TempDir> dir_;
    std::unique_ptr<CTEXTBOX> box_;
};

TEST_F(TextBoxTest, BackgroundCellsCoverTheWindowPictureStretchByStretch) {
    box_->SetAlpha(255);
    DrawFrame();
    // Background alpha (255 / 5) * 4 = 204 over black.
    EXPECT_TRUE(Near(At(100, kWindowY + 5), Rgb{204, 0, 0}, 1))
        << testing::PrintToString(At(100, kWindowY + 5));
    EXPECT_TRUE(Near(At(300, kWindowY + 120), Rgb{0, 204, 0}, 1));
    EXPECT_TRUE(Near(At(700, kWindowY + 64), Rgb{0, 0, 204}, 1));
    EXPECT_TRUE(Near(At(790, kWindowY + 127), Rgb{204, 204, 0}, 1));
    EXPECT_EQ(At(400, kWindowY - 1), (Rgb{0, 0, 0}));  // nothing above without a name
    // Row 128 below the window top lies past the window's 128 rows.
    EXPECT_EQ(At(400, kWindowY + 128), (Rgb{0, 0, 0}));
}

// Text pixels of the solid glyph revealed at column 0: the glyph at
// (28, window y - 8 + 12), its drop shadow 2 pixels right and down.
TEST_F(TextBoxTest, WindowAlphaSetsBackgroundTextAndShadow) {
    struct Case {
        int alpha, background, text, shadow;
    };
    // Background is (alpha / 5) × 4 in integer division, and the shadow about 0.6 of the alpha:
    // alpha 128 gives 25 × 4 = 100 and a shadow of 77. Text takes the alpha as is.
    const Case cases[] = {{255, 204, 255, 153}, {128, 100, 128, 77}, {0, 0, 0, 0}};
    ShowPage(kSolid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        box_->SetAlpha(c.alpha);
        DrawFrame();
        // The external glyph's cell sits 8 above its line, and the glyph lies 12 below that: 444 -
        // 8 + 12 = 448.
        const int glyphY = kWindowY - 8 + 12;
        EXPECT_TRUE(Near(At(200, kWindowY + 60), Rgb{c.background, 0, 0}, 1));
        // Green and blue of the glyph come only from the text.
        EXPECT_NEAR(At(40, glyphY + 10).g, c.text, 1);
        // Shadow-only pixel: the red background darkened by the shadow alpha.
        const int darkened = c.background * (255 - c.shadow) / 255;
        // x = 61 lies past the glyph's columns 28 to 59 but inside its shadow at 30 to 61. At
        // alpha 255 it should read 204 × 102 / 255 ≈ 81.
        EXPECT_NEAR(At(28 + 33, glyphY + 10).r, darkened, 2);
    }
}

TEST_F(TextBoxTest, TextStylesDrawTheirDecorationCopies) {
    // Columns left of, just right of, and two right of the glyph.
    struct Case {
        int style;
        bool left, right1, right2;
    };
    // Style 1 shades the two columns right of the glyph, style 2 one column on each side, and
    // style 0 neither.
    const Case cases[] = {{0, false, false, false}, {1, false, true, true}, {2, true, true, false}};
    ShowPage(kSolid);
    const int glyphY = kWindowY - 8 + 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        box_->SetTextStyle(c.style);
        DrawFrame();
        auto shaded = [&](int x) { return At(x, glyphY + 16).r < 200; };
        EXPECT_EQ(shaded(28 - 1), c.left);
        EXPECT_EQ(shaded(28 + 32), c.right1);
        EXPECT_EQ(shaded(28 + 33), c.right2);
        EXPECT_NEAR(At(28 + 16, glyphY + 16).g, 255, 1);  // the glyph itself
    }
    // SetTextStyle returns the style it replaces, here 2 from the last case.
    EXPECT_EQ(box_->SetTextStyle(1), 2);
}

TEST_F(TextBoxTest, NamePlateAndCentredNameCells) {
    box_->SetTextStyle(0);
    box_->ShowName(true);
    struct Case {
        int count, firstX;
    };
    // Each added name glyph moves the first one 12 pixels left: one glyph sits at 88, three at 88
    // - 24 = 64, seven at 88 - 72 = 16.
    for (const Case& c : {Case{1, 88}, Case{3, 64}, Case{7, 16}}) {
        SCOPED_TRACE(c.count);
        std::string name;
        for (int i = 0; i < c.count; ++i) name += kSolid;
        box_->SetName(name);
        DrawFrame();
        // Name glyphs start 37 above the window, and 16 more reaches their middle row.
        const int y = kWindowY - 37 + 16;
        EXPECT_EQ(At(c.firstX - 1, y).g, 0);
        EXPECT_NEAR(At(c.firstX, y).g, 255, 1);
        // Glyphs are 28 apart and 32 wide, so with three glyphs the last lit column is 64 + 56 +
        // 31 = 151.
        const int lastRight = c.firstX + 28 * (c.count - 1) + 31;
        EXPECT_NEAR(At(lastRight, y).g, 255, 1);
        EXPECT_EQ(At(lastRight + 1, y).g, 0);
    }
    // The plate at (0, window y - 48), 224 x 48, at the background alpha.
    EXPECT_TRUE(Near(At(220, kWindowY - 2), Rgb{204, 0, 204}, 1))
        << testing::PrintToString(At(220, kWindowY - 2));
    // Column 226 is past the plate's 224 columns.
    EXPECT_EQ(At(226, kWindowY - 2), (Rgb{0, 0, 0}));
    box_->ShowName(false);
    DrawFrame();
    // With the name hidden nothing is drawn above the window.
    EXPECT_EQ(At(100, kWindowY - 20), (Rgb{0, 0, 0}));
}

TEST_F(TextBoxTest, OverlongNameIsReplacedAndDrawnFromXFour) {
    box_->SetTextStyle(0);
    box_->SetAlpha(0);  // only the name cells, drawn at full alpha below
    box_->SetName(Sjis("あいうえおかきく"));
    // Eight characters exceed the limit, so the name becomes the overflow text, which itself
    // counts 8.
    EXPECT_EQ(box_->Name(), Sjis("◆文字数オーバー"));
    EXPECT_EQ(box_->NameLength(), 8);
    box_->SetName(Sjis("あいうえおかき"));
    EXPECT_EQ(box_->Name(), Sjis("あいうえおかき"));
    EXPECT_EQ(box_->NameLength(), 7);
    // The overflow text is drawn from the story font: its ink starts in the
    // first cell, at x = 4.
    box_->SetName(std::string(8, 'x'));
    // Eight one-byte characters are refused while seven two-byte ones (14 bytes) are kept, so the
    // limit is not counted in bytes.
    EXPECT_EQ(box_->Name(), Sjis("◆文字数オーバー"));
    box_->ShowName(true);
    box_->SetAlpha(255);
    DrawFrame();
    int firstInk = -1;
    for (int x = 0; x < 240 && firstInk < 0; ++x) {
        for (int y = kWindowY - 37; y < kWindowY - 5; ++y) {
            // Ink is green and blue above 128, which the magenta plate, with green 0, never gives.
            if (At(x, y).g > 128 && At(x, y).b > 128) {
                firstInk = x;
                break;
            }
        }
    }
    if (firstInk >= 0) {  // the story font is present
        EXPECT_GE(firstInk, 4);
        EXPECT_LT(firstInk, 4 + 24);
    }
}

TEST_F(TextBoxTest, OverlongLinesAreReplacedAndBadLineNumbersRefused) {
    const std::string thirty = Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ");
    // 30 characters is the most a line keeps; SetLine still returns 0 when it swaps in the
    // 11-character overflow text.
    EXPECT_EQ(box_->SetLine(0, thirty), 0);
    EXPECT_EQ(box_->Line(0), thirty);
    EXPECT_EQ(box_->LineLength(0), 30);
    EXPECT_EQ(box_->SetLine(1, thirty + Sjis("ま")), 0);
    EXPECT_EQ(box_->Line(1), Sjis("◆文字数制限オーバー◆"));
    EXPECT_EQ(box_->LineLength(1), 11);
    EXPECT_EQ(box_->SetLine(3, "x"), -1);
    EXPECT_EQ(box_->SetLine(-1, "x"), -1);
}

TEST_F(TextBoxTest, RevealStopsAtTheWaitMarkerAndPutsTheMarkOverItsBlank) {
    box_->Reveal(-1);
    box_->SetLine(0, Sjis("あ") + kMarker + Sjis("い"));
    struct Step {
        int result, cells, markX;
    };
    // Each Reveal(0) adds one cell: first あ (0), then the marker's blank cell (2, stopped at the
    // marker), then い (0), then the page end (1) with no new cell. The mark sits 40 right of the
    // next free cell, at 24 + 40 and then 3 × 24 + 40.
    const Step steps[] = {{0, 1, 24 + 40}, {2, 2, 24 + 40}, {0, 3, 72 + 40}, {1, 3, 72 + 40}};
    for (const Step& s : steps) {
        EXPECT_EQ(box_->Reveal(0), s.result);
        EXPECT_EQ(box_->CellCount(), s.cells);
        EXPECT_EQ(box_->WaitMarkX(), s.markX);
        EXPECT_EQ(box_->WaitMarkY(), kWindowY + 10);
    }
    EXPECT_EQ(box_->WaitMarkerCount(), 2);  // the marker and the page end
    // Once the page end is reached the current line reads -1.
    EXPECT_EQ(box_->CurrentLine(), -1);
    EXPECT_EQ(box_->Reveal(0), 1);
    // The marker keeps a cell's width, so the cells run at 0, 24 and 48.
    for (int m = 0; m < 3; ++m) EXPECT_EQ(box_->CellAt(m).x, 24 * m);
}

TEST_F(TextBoxTest, RevealSkipsOneByteCharactersAndMovesDownTheLines) {
    box_->Reveal(-1);
    box_->SetLine(0, "a" + Sjis("あ") + "bc" + Sjis("い") + "d");
    box_->SetLine(1, "");
    box_->SetLine(2, Sjis("う") + kSolid);
    EXPECT_EQ(box_->Reveal(1), 1);
    ASSERT_EQ(box_->CellCount(), 4);
    const CTEXTBOX::CellPosition expected[] = {{0, 0}, {24, 0}, {0, 64}, {24, 64 - 8}};
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(box_->CellAt(m).x, expected[m].x);
        EXPECT_EQ(box_->CellAt(m).y, expected[m].y);
    }
    EXPECT_EQ(box_->WaitMarkX(), 48 + 40);
    EXPECT_EQ(box_->WaitMarkY(), kWindowY + 64 + 10);
    // A reset page is empty and reports nothing revealed.
    EXPECT_EQ(box_->Reveal(-1), 0);
    EXPECT_EQ(box_->CellCount(), 0);
    // The reset also empties the lines.
    EXPECT_EQ(box_->LineLength(2), 0);
}

TEST_F(TextBoxTest, FullPageUsesEveryTextCell) {
    box_->SetTextStyle(0);
    box_->Reveal(-1);
    std::string line;
    for (int i = 0; i < 30; ++i) line += kSolid;
    for (int l = 0; l < 3; ++l) box_->SetLine(l, line);
    EXPECT_EQ(box_->Reveal(1), 1);
    // Three lines of 30 give 90 cells.
    EXPECT_EQ(box_->CellCount(), 90);
    DrawFrame();
    // The last cell (glyphs B, row 3, column 1) is solid white, not grey.
    const int x = 24 * 29 + 28 + 20;
    const int y = kWindowY + 64 - 8 + 12 + 16;
    EXPECT_NEAR(At(x, y).g, 255, 1) << testing::PrintToString(At(x, y));
}

TEST_F(TextBoxTest, WaitMarkCyclesThroughFourteenFrames) {
    ShowPage(kSolid);
    box_->ShowWaitMark(true);
    // A freshly shown mark starts at frame 0.
    EXPECT_EQ(box_->WaitMarkFrame(), 0);
    // Each frame of 33 ms moves the mark on by one frame, 13 wraps to 0.
    for (int k = 0; k < 15; ++k) {
        SCOPED_TRACE(k);
        DrawFrame(33);
        // The green nibble f reads back as 17f, so the frame shown after draw k has green 17 × (k
        // % 14).
        EXPECT_NEAR(At(box_->WaitMarkX() + 16, box_->WaitMarkY() + 16).g, (k % 14) * 17, 1);
    }
    // Showing (or hiding) it restarts the frame timer at 3 ms.
    box_->ShowWaitMark(true);
    const int frame = box_->WaitMarkFrame();
    box_->Draw(2);
    // 2 ms falls short of the restarted 3 ms; one more ms advances the frame.
    EXPECT_EQ(box_->WaitMarkFrame(), frame);
    box_->Draw(1);
    EXPECT_EQ(box_->WaitMarkFrame(), (frame + 1) % 14);
}

TEST_F(TextBoxTest, HidingEffectGoesRowByRowFromTheTop) {
    ShowPage(kSolid);
    box_->SetAlpha(40);
    // StartEffect puts the window alpha back to 255, whatever was set before.
    box_->StartEffect(0);
    EXPECT_EQ(box_->Alpha(), 255);
    for (int frame = 1; frame <= 28; ++frame) {
        box_->Draw(16);
        // Tiles form 8 rows of 50, and a negative delay marks a tile that has started. Row 7 may
        // not start within 28 × 16 = 448 ms, and every tile in row 0 must start within 4 × 16 = 64
        // ms.
        for (int c = 0; c < 50; ++c) {
            ASSERT_GE(box_->EffectTileAt(7, c).delay, 0) << frame;  // not before 448 ms
            ASSERT_EQ(box_->EffectTileAt(7, c).alpha, 255);
            if (frame == 4) {
                ASSERT_LT(box_->EffectTileAt(0, c).delay, 0);  // within 64 ms
            }
        }
    }
    int frames = 28;
    while (box_->IsEffectRunning() && frames < 200) {
        box_->Draw(16);
        ++frames;
    }
    EXPECT_FALSE(box_->IsEffectRunning());
    // The last tile starts by 511 ms and is gone 8 frames later.
    EXPECT_LE(frames, 33 + 9 + 1);
}

TEST_F(TextBoxTest, ShowingEffectEndsWhenEveryTileIsWhole) {
    box_->StartEffect(3);
    auto allWhole = [&] {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 50; ++c) {
                const auto tile = box_->EffectTileAt(r, c);
                if (tile.delay >= 0 || tile.alpha < 255) return false;
            }
        return true;
    };
    int frames = 0;
    while (box_->IsEffectRunning() && frames < 200) {
        // It ends in the frame that finds every tile whole, and only then.
        const bool wholeBefore = allWhole();
        ClearTo(0xFF000000u);
        box_->Draw(16);
        ++frames;
        EXPECT_EQ(box_->IsEffectRunning(), !wholeBefore) << frames;
    }
    EXPECT_FALSE(box_->IsEffectRunning());
    Capture();
    // The final frame drew every tile whole at (255 / 3) * 2 = 170.
    EXPECT_TRUE(Near(At(100, kWindowY + 100), Rgb{170, 0, 0}, 1))
        << testing::PrintToString(At(100, kWindowY + 100));
    EXPECT_TRUE(Near(At(790, kWindowY + 3), Rgb{170, 170, 0}, 1));
}

TEST_F(TextBoxTest, HugeOrNegativeFrameTimesFinishEffectsWithoutOverflow) {
    box_->StartEffect(1);
    // A negative time advances nothing, so tile (0, 0) of effect 1 still has alpha 0.
    box_->Draw(-5);
    EXPECT_EQ(box_->EffectTileAt(0, 0).alpha, 0);
    // Frame times of 2147483647 must finish the effect.
    for (int i = 0; i < 3; ++i) box_->Draw(2147483647);
    EXPECT_FALSE(box_->IsEffectRunning());
    box_->ShowWaitMark(true);
    box_->Draw(2147483647);
    box_->Draw(-2147483647);
    // One huge frame moves the mark on by a single frame, and a hugely negative one not at all.
    EXPECT_EQ(box_->WaitMarkFrame(), 1);
}

TEST_F(TextBoxTest, EffectTypeOutsideTheFourEndsAtItsFirstFrame) {
    // Type 7 still starts and reports its type, then ends on the first Draw.
    box_->StartEffect(7);
    EXPECT_TRUE(box_->IsEffectRunning());
    EXPECT_EQ(box_->EffectType(), 7);
    box_->Draw(16);
    EXPECT_FALSE(box_->IsEffectRunning());
}

TEST_F(TextBoxTest, EffectDelaysRepeatForAFreshWindow) {
    box_->StartEffect(0);
    CTEXTBOX other;
    other.Create(&device_, 1);
    // A second window started the same way must get the same tile delays.
    other.StartEffect(0);
    for (int c = 0; c < 50; ++c)
        EXPECT_EQ(other.EffectTileAt(3, c).delay, box_->EffectTileAt(3, c).delay);
    other.Release();
}

TEST_F(TextBoxTest, RestoreStateStandsAtTheSameWaitMarker) {
    struct Case {
        const char* name;
        int reveals;  // mode-1 reveals before saving
        int cells, markers;
    };
    // With 0 reveals, restore gives 2 cells and 1 marker, so a page saved before any reveal comes
    // back at its first marker. With 2 and 3 reveals it reaches the second marker (4 cells) and
    // the page end (5 cells, counted as a third marker).
    const Case cases[] = {
        {"second marker", 2, 4, 2}, {"page end", 3, 5, 3}, {"fresh page", 0, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->Reveal(-1);
        box_->SetBaseColor(0x0F0F);
        box_->SetName(Sjis("なまえ"));
        box_->ShowName(true);
        box_->SetLine(0, Sjis("あ") + kMarker + Sjis("い") + kMarker);
        box_->SetLine(2, Sjis("う"));
        for (int i = 0; i < c.reveals; ++i) box_->Reveal(1);
        box_->ShowWaitMark(true);
        const int markX = box_->WaitMarkX(), markY = box_->WaitMarkY();
        box_->SaveState();

        // Everything restored is changed in between, so a value not restored would show.
        box_->Reveal(-1);
        box_->SetName(Sjis("べつ"));
        box_->ShowName(false);
        box_->ShowWaitMark(false);
        box_->SetBaseColor(0xFFFF);
        box_->SetLine(0, Sjis("ちがう"));
        box_->Reveal(1);
        box_->RestoreState();

        EXPECT_EQ(box_->CellCount(), c.cells);
        EXPECT_EQ(box_->WaitMarkerCount(), c.markers);
        // The mark's place is checked only when something was revealed before saving.
        if (c.reveals > 0) {
            EXPECT_EQ(box_->WaitMarkX(), markX);
            EXPECT_EQ(box_->WaitMarkY(), markY);
        }
        EXPECT_EQ(box_->Name(), Sjis("なまえ"));
        EXPECT_TRUE(box_->IsNameShown());
        EXPECT_TRUE(box_->IsWaitMarkShown());
        EXPECT_EQ(box_->BaseColor(), 0x0F0F);
        EXPECT_EQ(box_->Line(2), Sjis("う"));
    }
}

TEST_F(TextBoxTest, ClampsAlphaAndNeverStoresBaseColourZero) {
    box_->SetAlpha(300);
    EXPECT_EQ(box_->Alpha(), 255);
    box_->SetAlpha(-5);
    EXPECT_EQ(box_->Alpha(), 0);
    // A base colour of 0 is stored as 1.
    box_->SetBaseColor(0);
    EXPECT_EQ(box_->BaseColor(), 1);
}

TEST_F(TextBoxTest, BadExternalGlyphFilesAreRefusedAndTheOldTableStays) {
    const render::ExternalGlyphTable* before = box_->ExternalGlyphs();
    ASSERT_NE(before, nullptr);
    // A copy of the table's contents shows that failed loads keep the contents as well as the
    // address.
    const render::ExternalGlyphTable copy = *before;
    for (const char* name : {"eight_bit.bmp", "short.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        app::gLog.Clear();
        EXPECT_FALSE(box_->LoadExternalGlyphs(name));
        // The three names fail for an 8-bit depth, truncated data and no entry, and each failure
        // logs a line naming the file.
        EXPECT_EQ(box_->ExternalGlyphs(), before);
        EXPECT_EQ(*box_->ExternalGlyphs(), copy);
        ASSERT_FALSE(app::gLog.Lines().empty());
        EXPECT_NE(app::gLog.Lines().back().find(name), std::string::npos);
    }
    // A later good table keeps the address the choice texts may hold.
    ASSERT_TRUE(box_->LoadExternalGlyphs("glyphs.bmp"));
    EXPECT_EQ(box_->ExternalGlyphs(), before);
}

TEST_F(TextBoxTest, MissingPicturesAreLoggedAndLeaveTheWindowTransparent) {
    // The old box is released before the pack is swapped, so the new box loads from a pack holding
    // only an unrelated entry.
    box_->Release();
    ASSERT_TRUE(gSystemPack.Open((*dir_ / "system.pkd").string()));
    PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("other.png", Rgba(256, WindowA), &error));
    ASSERT_TRUE(writer.WriteFile(*dir_ / "empty.pkd", &error));
    ASSERT_TRUE(gSystemPack.Open((*dir_ / "empty.pkd").string()));
    app::gLog.Clear();
    box_ = std::make_unique<CTEXTBOX>();
    box_->Create(&device_, 1);
    box_->SetPosition(0, kWindowY);
    std::string all;
    for (const auto& line : app::gLog.Lines()) all += line + "\n";
    // Each missing picture logs its own failure line during Create.
    for (const char* text : {"textbox_bg1.png Load failed.", "textbox_bg2.png Load failed.",
                             "text_table1.png Load failed."})
        EXPECT_NE(all.find(text), std::string::npos) << text;
    box_->ShowWaitMark(true);
    DrawFrame();
    EXPECT_EQ(At(100, kWindowY + 20), (Rgb{0, 0, 0}));
    // Without the glyph table the wait mark draws nothing either.
    EXPECT_EQ(At(box_->WaitMarkX() + 16, box_->WaitMarkY() + 16), (Rgb{0, 0, 0}));
}

}  // namespace

// ---- Translated text ----

class ProseTextBoxTest : public TextBoxTest {
  protected:
    void SetUp() override {
        TextBoxTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        // SetUp fails the test unless a font for English is found and opened.
        const auto found = render::LocateFontForLanguage("en", "Liberation Sans", &why);
        ASSERT_TRUE(found) << why;
        ASSERT_TRUE(font_.Open(found->file, found->index, &why)) << why;
        box_->SetProseFont(&font_);
    }
    // The rightmost lit column of a text line's band (lines 32 apart from
    // the window's y + 12), -1 when it is dark.
    int InkRight(int line) const {
        // A lit pixel has every channel above 0xC0; each line's band covers 28 rows at x 20 to
        // 789.
        int right = -1;
        for (int y = kWindowY + 12 + 32 * line; y < kWindowY + 40 + 32 * line; ++y)
            for (int x = 20; x < 790; ++x)
                if (At(x, y).r > 0xC0 && At(x, y).g > 0xC0 && At(x, y).b > 0xC0)
                    right = std::max(right, x);
        return right;
    }
    render::ProseFont font_;
};

TEST_F(ProseTextBoxTest, ATranslatedPageRevealsClusterByClusterAndStopsAtMarkers) {
    box_->Reveal(-1);
    box_->SetLine(0, Sjis("あ") + kMarker + Sjis("い"));
    // SetProse succeeds only while a prose font is set.
    ASSERT_TRUE(box_->SetProse("Hi \xE2\x96\xBDthere"));
    EXPECT_TRUE(box_->IsProse());
    // Prose reveals one cluster per Reveal(0).
    EXPECT_EQ(box_->Reveal(0), CTEXTBOX::kRevealMore);  // H
    DrawFrame();
    const int oneCluster = InkRight(0);
    // Text starts at x 28, so ink right of it means at least one glyph drew.
    EXPECT_GT(oneCluster, 28);
    // Reveal(1) runs to the prose's first wait marker, which is the first counted.
    EXPECT_EQ(box_->Reveal(1), CTEXTBOX::kRevealAtWaitMarker);
    EXPECT_EQ(box_->WaitMarkerCount(), 1);
    DrawFrame();
    const int toMarker = InkRight(0);
    EXPECT_GT(toMarker, oneCluster);
    EXPECT_EQ(box_->Reveal(1), CTEXTBOX::kRevealPageComplete);
    DrawFrame();
    EXPECT_GT(InkRight(0), toMarker);
    // Once complete, further reveals keep reporting the page complete.
    EXPECT_EQ(box_->Reveal(0), CTEXTBOX::kRevealPageComplete);

    // The lines are kept: dropping the translation shows them again.
    box_->DropProse();
    EXPECT_FALSE(box_->IsProse());
    EXPECT_EQ(box_->Line(0), Sjis("あ") + kMarker + Sjis("い"));
    EXPECT_EQ(box_->Reveal(1), CTEXTBOX::kRevealAtWaitMarker);
    // The lines reveal again from their start to their first marker: あ and the marker's blank
    // cell.
    EXPECT_EQ(box_->CellCount(), 2);
}

TEST_F(ProseTextBoxTest, SavedStateAndRevealAgainKeepTheTranslationAndThePlace) {
    box_->Reveal(-1);
    box_->SetName(Sjis("なまえ"));
    box_->ShowName(true);
    ASSERT_TRUE(box_->SetProseName("Name"));
    box_->SetLine(0, Sjis("あ") + kMarker + Sjis("い"));
    ASSERT_TRUE(box_->SetProse("First\xE2\x96\xBD second"));
    box_->Reveal(1);
    // The state is saved after revealing to the prose's first marker.
    box_->SaveState();
    box_->Reveal(-1);
    box_->SetName(Sjis("べつ"));
    box_->SetLine(0, Sjis("ちがう"));
    box_->RestoreState();
    EXPECT_TRUE(box_->IsProse());
    EXPECT_TRUE(box_->IsProseName());
    EXPECT_EQ(box_->ProseText(), "First\xE2\x96\xBD second");
    EXPECT_EQ(box_->WaitMarkerCount(), 1) << "at the same marker";

    // Switching to the lines and back stands at the same marker each time.
    const int reached = box_->WaitMarkerCount();
    box_->DropProse();
    // RevealAgain with the reached count brings the lines back to that marker, which is 2 cells.
    box_->RevealAgain(reached);
    EXPECT_EQ(box_->CellCount(), 2);
    ASSERT_TRUE(box_->SetProse("First\xE2\x96\xBD second"));
    box_->RevealAgain(reached);
    EXPECT_EQ(box_->WaitMarkerCount(), 1);
    // After the first marker one more section of the prose remains.
    EXPECT_EQ(box_->Reveal(0), CTEXTBOX::kRevealMore) << "the second section is still to come";
}

TEST_F(ProseTextBoxTest, WithoutAFontNothingChanges) {
    // With a null font both setters refuse, and the lines reveal as usual.
    box_->SetProseFont(nullptr);
    box_->Reveal(-1);
    box_->SetLine(0, Sjis("あ"));
    EXPECT_FALSE(box_->SetProse("Hello"));
    EXPECT_FALSE(box_->SetProseName("Name"));
    EXPECT_FALSE(box_->IsProse());
    EXPECT_EQ(box_->Reveal(1), CTEXTBOX::kRevealPageComplete);
    EXPECT_EQ(box_->CellCount(), 1);
}

// The screens' translated texts, placed in a rectangle by the interface
// fonts' flags.
TEST_F(ProseTextBoxTest, LabelsArePlacedAlignedWrappedAndClippedInTheirRectangle) {
    render::ProseLabels labels;
    labels.SetDevice(&device_);
    // The rectangle reads as left 200, top 100, right 400, bottom 300, going by the ink bounds
    // each case allows.
    const TextRect rect{200, 100, 400, 300};
    // The columns and rows of lit pixels.
    const auto ink = [this](int* left, int* right, int* bottom) {
        *left = 800, *right = -1, *bottom = -1;
        // The scan covers the whole 800 x 600 capture; with nothing lit, left stays 800 and right
        // and bottom stay -1.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (At(x, y).r > 0x80 && At(x, y).g > 0x80 && At(x, y).b > 0x80) {
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                    *bottom = std::max(*bottom, y);
                }
    };
    struct Case {
        const char* what;
        const char* text;
        unsigned format;
        int left, right;  // bounds the ink must keep to (inclusive)
        bool twoLines;
    };
    const Case cases[] = {
        {"left", "Back", kTextLeft | kTextSingleLine, 200, 260, false},
        {"right", "Back", kTextRight | kTextSingleLine, 340, 400, false},
        {"centre", "Back", kTextCenter | kTextSingleLine, 270, 330, false},
        {"wrapped", "Nothing has been saved here at all yet, so the slot is free",
         kTextRight | kTextWordBreak, 200, 400, true},
        {"clipped", "A single line far longer than its rectangle is wide", kTextSingleLine, 200,
         400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTo(0xFF000000u);
        EXPECT_GT(labels.Draw(font_, c.text, 16, rect, c.format, 0xFFFFFFFFu), 0);
        Capture();
        int left, right, bottom;
        ink(&left, &right, &bottom);
        EXPECT_GE(left, c.left);
        EXPECT_LE(right, c.right);
        // A second line reaches below y 124, 24 under the rectangle's top at size 16.
        EXPECT_EQ(bottom > 100 + 24, c.twoLines) << bottom;
    }
    // Without clipping, a line runs on past the rectangle.
    ClearTo(0xFF000000u);
    labels.Draw(font_, cases[4].text, 16, rect, kTextSingleLine | kTextNoClip, 0xFFFFFFFFu);
    Capture();
    int left, right, bottom;
    ink(&left, &right, &bottom);
    EXPECT_GT(right, 400);
    labels.Release();
}
