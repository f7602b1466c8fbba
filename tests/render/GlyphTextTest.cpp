// Shift-JIS text helpers, the external glyph table and the glyph rasteriser
// (no GL: glyphs land in a 16-bit picture).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "render/GlyphText.h"
#include "resource/Image.h"

namespace {

using render::ExternalGlyphTable;

TEST(SjisTextTest, CountsAndPicksCharactersByByteClass) {
    struct Case {
        std::string text;
        int count;
        int n;
        std::string expected;  // the n-th character, empty when there is none
    } cases[] = {
        {"AB\x82\xA0", 3, 3, "\x82\xA0"},
        {"AB\x82\xA0", 3, 4, ""},
        {"A\xB1"
         "B",
         2, 2, "B"},  // half-width katakana is skipped
        {"\x80\xDF"
         "C",
         1, 1, "C"},  // so are 0x80 and 0xDF
        {"\xFD\x40"
         "Z",
         2, 1, "\xFD\x40"},                  // 0xE0..0xFF all lead
        {"A\x82", 1, 2, ""},                 // a lead byte without its trail ends the text
        {std::string("A\0B", 3), 1, 2, ""},  // so does the terminator
        {"", 0, 1, ""},
        {"AB", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf8(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(render::SjisCharCount(c.text), c.count);
        char out[3] = {'x', 'x', 'x'};
        const int length = render::SjisCharAt(out, c.text, c.n);
        EXPECT_EQ(std::string(out), c.expected);
        EXPECT_EQ(length, c.expected.empty() ? -1 : static_cast<int>(c.expected.size()));
        EXPECT_EQ(render::SjisCharAt(c.text, c.n), c.expected);
    }
}

TEST(SjisTextTest, SplitsAtEveryCommaWithoutTrimming) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"1,2,,3", {"1", "2", "", "3"}},         {" a ", {" a "}}, {"a,", {"a", ""}}, {"", {""}},
        {std::string("x,y\0,z", 6), {"x", "y"}},
    };
    std::vector<std::string> pieces = {"left over"};
    for (const Case& c : cases) {
        render::SplitByComma(c.text, &pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

// A 4-bit bitmap file: 14 + 40 header bytes, 16 palette entries, rows
// bottom first (top first for a negative height). pixel(x, y) gives the
// level at picture row y (top first).
template <typename PixelFn>
std::vector<std::uint8_t> Bitmap(int bits, int width, int height, PixelFn pixel) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint32_t offset = 14 + 40 + 64;
    const int rows = std::abs(height);  // a negative height means rows top first
    std::vector<std::uint8_t> file(offset + static_cast<std::size_t>(rowBytes) * rows, 0);
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<std::uint32_t>(bits), 2);
    if (bits == 4) {
        for (int y = 0; y < rows; ++y) {
            const int stored = height < 0 ? y : rows - 1 - y;
            const std::size_t row = offset + static_cast<std::size_t>(stored) * rowBytes;
            for (int x = 0; x < width; ++x)
                file[row + x / 2] |= static_cast<std::uint8_t>(pixel(x, y) << (x % 2 ? 0 : 4));
        }
    }
    return file;
}

// Glyph 1 of the table (grid row 0, column 1, pixels 32..63 of rows 0..31):
// a diagonal whose level runs 1..15; every other pixel of the table is 0.
int GlyphOneLevel(int x, int y) {
    if (x < 32 || x >= 64 || y >= 32) return 0;
    return (x - 32 == y) ? y % 15 + 1 : 0;
}

TEST(ExternalGlyphTableTest, LoadsRowsTopFirst) {
    ExternalGlyphTable table{};
    std::string why;
    ASSERT_TRUE(render::LoadExternalGlyphTable(
        Bitmap(4, 128, 128, [](int x, int y) { return (x + y) % 16; }), &table, &why))
        << why;
    for (int y : {0, 1, 63, 64, 127})
        for (int x : {0, 1, 126, 127}) {
            const std::uint8_t byte = table[static_cast<std::size_t>(y) * 64 + x / 2];
            EXPECT_EQ(x % 2 ? byte & 0x0F : byte >> 4, (x + y) % 16) << x << "," << y;
        }
}

// Loads from a copy that ends exactly where the file ends, so that the
// sanitizer build catches any read past it.
bool Load(const std::vector<std::uint8_t>& file, ExternalGlyphTable* table, std::string* why) {
    auto exact = std::make_unique<std::uint8_t[]>(file.size());
    std::copy(file.begin(), file.end(), exact.get());
    return render::LoadExternalGlyphTable({exact.get(), file.size()}, table, why);
}

void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Only the bit count and the height are read from the headers: a file
// without the "BM" mark, compressed, stored top-down, or saying another size
// still gives the same table, as long as its 8192 bytes of pixels are inside
// the file. The pixels start at the header's offset when it names a place
// inside the file, else at 118.
TEST(ExternalGlyphTableTest, ReadsAnyFourBitFileThatHoldsThePixels) {
    auto pattern = [](int x, int y) { return (x * 3 + y * 7) % 16; };
    const std::vector<std::uint8_t> good = Bitmap(4, 128, 128, pattern);
    ExternalGlyphTable expected{};
    std::string why;
    ASSERT_TRUE(Load(good, &expected, &why)) << why;

    auto changed = [&](auto change) {
        std::vector<std::uint8_t> file = good;
        change(file);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"no BM mark", changed([](auto& f) { f[0] = 'X'; })},
        {"no file header at all", changed([](auto& f) { std::fill_n(f.begin(), 14, 0); })},
        {"compressed", changed([](auto& f) { Put32(f, 30, 2); })},
        {"top-down", Bitmap(4, 128, -128, pattern)},
        {"says 130 wide", changed([](auto& f) { Put32(f, 18, 130); })},
        {"says 64 high", changed([](auto& f) { Put32(f, 22, 64); })},
        {"offset past the end", changed([](auto& f) { Put32(f, 10, 0xFFFFFFFF); })},
        {"offset inside the headers", changed([](auto& f) { Put32(f, 10, 20); })},
        {"offset leaving too few bytes", changed([](auto& f) { Put32(f, 10, 119); })},
        {"larger information header", changed([](auto& f) {
             f.insert(f.begin() + 118, 16, 0xEE);
             Put32(f, 10, 134);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExternalGlyphTable table{};
        ASSERT_TRUE(Load(c.file, &table, &why)) << why;
        EXPECT_TRUE(table == expected);
    }
}

TEST(ExternalGlyphTableTest, RefusesOtherBitCountsAndShortFilesWithAReason) {
    auto zero = [](int, int) { return 0; };
    const std::vector<std::uint8_t> good = Bitmap(4, 128, 128, zero);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* reason;
    };
    const Case cases[] = {
        {"8 bits", Bitmap(8, 128, 128, zero), "8 bits a pixel"},
        {"1 bit", Bitmap(1, 128, 128, zero), "1 bits a pixel"},
        {"one byte short", {good.begin(), good.end() - 1}, "ends before"},
        {"64 wide", Bitmap(4, 64, 128, zero), "ends before"},
        {"header only", {good.begin(), good.begin() + 30}, "ends before"},
        {"cut inside the header", {good.begin(), good.begin() + 29}, "too short"},
        {"empty", {}, "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExternalGlyphTable table{};
        std::string why;
        EXPECT_FALSE(Load(c.file, &table, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// Rasterising into 32 x 32 cells with the story font.
class RasterizeTest : public ::testing::Test {
  protected:
    static constexpr std::uint16_t kUntouched = 0x0123;

    static void SetUpTestSuite() {
        font_ = new render::GlyphFont;
        std::string why;
        ASSERT_TRUE(font_->Open(platform::Sjis("ＭＳ ゴシック"), 24, 500, &why)) << why;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(cell_.Create(32, 32));
        cell_.Fill(kUntouched);
    }
    std::uint16_t At(int x, int y) const {
        const std::uint8_t* p = cell_.Pixels() + (static_cast<std::size_t>(y) * 32 + x) * 2;
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::vector<std::uint16_t> Draw(std::string_view ch, std::uint16_t base,
                                    const ExternalGlyphTable* table = nullptr, int x = 0,
                                    int y = 0) {
        cell_.Fill(kUntouched);
        render::RasterizeGlyph(&cell_, ch, base, x, y, *font_, table);
        std::vector<std::uint16_t> pixels;
        for (int py = 0; py < 32; ++py)
            for (int px = 0; px < 32; ++px) pixels.push_back(At(px, py));
        return pixels;
    }
    static int Inked(const std::vector<std::uint16_t>& pixels) {
        int n = 0;
        for (std::uint16_t p : pixels) n += p != kUntouched;
        return n;
    }

    static render::GlyphFont* font_;
    CImage16 cell_;
};
render::GlyphFont* RasterizeTest::font_ = nullptr;

TEST_F(RasterizeTest, CoveredPixelsCarryTheLevelInTheAlphaNibble) {
    const std::vector<std::uint16_t> white = Draw("\x82\xA0", 0x0FFF);  // a kana
    const std::vector<std::uint16_t> wrapped = Draw("\x82\xA0", 0xFFFF);
    bool sawFull = false, sawPartial = false;
    for (std::size_t i = 0; i < white.size(); ++i) {
        if (white[i] == kUntouched) {
            EXPECT_EQ(wrapped[i], kUntouched);
            continue;
        }
        const int level = white[i] >> 12;
        ASSERT_GE(level, 1);
        EXPECT_EQ(white[i] & 0x0FFF, 0x0FFF);
        // 0xFFFF + level * 0x1000 wraps: the alpha becomes level - 1.
        EXPECT_EQ(wrapped[i], static_cast<std::uint16_t>(0x0FFF | (level - 1) << 12));
        sawFull |= level == 15;
        sawPartial |= level < 15;
    }
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawPartial);  // antialiased edges
}

TEST_F(RasterizeTest, GlyphSitsBelowTheAscentLineAndMovesWithTheOffset) {
    const std::vector<std::uint16_t> at0 = Draw("A", 0x0FFF);
    const std::vector<std::uint16_t> moved = Draw("A", 0x0FFF, nullptr, 3, 2);
    int top = 32, bottom = -1;
    for (int i = 0; i < 32 * 32; ++i) {
        if (at0[i] == kUntouched) continue;
        top = std::min(top, i / 32);
        bottom = std::max(bottom, i / 32);
        const int x = i % 32 + 3, y = i / 32 + 2;
        if (x < 32 && y < 32) {
            EXPECT_EQ(moved[y * 32 + x], at0[i]);
        }
    }
    // A capital letter stands on the baseline (its antialiased last row may
    // round to nothing), a few rows below the top.
    EXPECT_GT(top, 0);
    EXPECT_NEAR(bottom, font_->Ascent() - 1, 1);
}

TEST_F(RasterizeTest, ExternalGlyphsComeFromTheTableOnlyWhenOneIsLoaded) {
    ExternalGlyphTable table{};
    std::string why;
    ASSERT_TRUE(render::LoadExternalGlyphTable(Bitmap(4, 128, 128, GlyphOneLevel), &table, &why));
    const std::vector<std::uint16_t> fromTable = Draw("\x87\x41", 0x0FFF, &table);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = GlyphOneLevel(x + 32, y);
            EXPECT_EQ(fromTable[y * 32 + x], v ? 0x0FFF + v * 0x1000 : kUntouched) << x << "," << y;
        }
    // Without the table the font's glyph for the same code is drawn.
    const std::vector<std::uint16_t> fromFont = Draw("\x87\x41", 0x0FFF);
    EXPECT_GT(Inked(fromFont), 20);
    EXPECT_NE(fromFont, fromTable);
}

TEST_F(RasterizeTest, SpacesDrawNothingAndMissingCharactersDrawABox) {
    EXPECT_EQ(Inked(Draw("\x81\x40", 0x0FFF)), 0);  // full-width space
    EXPECT_EQ(Inked(Draw(" ", 0x0FFF)), 0);
    // A code with no character in the code page and a private-use one the
    // font lacks show the missing-glyph box; the tilde is a one-byte
    // character like any other, not the start of a two-byte code.
    for (const char* ch : {"\x85\x40", "\xF0\x40", "~"}) {
        SCOPED_TRACE(static_cast<unsigned>(static_cast<unsigned char>(ch[0])));
        EXPECT_GT(Inked(Draw(ch, 0x0FFF)), 10);
    }
}

TEST_F(RasterizeTest, NothingIsWrittenOutsideTheDestination) {
    CImage16 small;
    ASSERT_TRUE(small.Create(8, 8));
    small.Fill(kUntouched);
    ExternalGlyphTable table;
    table.fill(0xFF);
    for (const char* ch : {"\x82\xA0", "\x87\x40"})
        for (int offset : {-20, 4, 30}) {
            render::RasterizeGlyph(&small, ch, 0x0FFF, offset, offset, *font_, &table);
            render::RasterizeGlyph(&cell_, ch, 0x0FFF, offset, -offset, *font_, &table);
        }
    // The sanitizer build catches a stray write; here the corner pixel that
    // the external glyph at (4, 4) covers proves something was drawn.
    const std::uint8_t* p = small.Pixels() + (7 * 8 + 7) * 2;
    EXPECT_EQ(p[0] | p[1] << 8, 0xFFFF);
}

}  // namespace
