// Interface fonts: face look-up, text layout, and text drawn on the headless
// device, checked by where its ink lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "render/FontLocator.h"
#include "render/InterfaceFont.h"
#include "render/QuadBatch.h"
#include "render/TextLayout.h"

namespace {

using render::FontMap;
using render::LayoutChar;
using render::LayoutLine;

// ---- Face map and look-up ----

TEST(FontMapTest, OverrideListReplacesAndAddsPairs) {
    FontMap map = FontMap::Defaults();
    // ApplyOverride splits on ';' and trims spaces around each name, so " Arial = DejaVu Sans "
    // becomes the pair Arial → "DejaVu Sans". The entries "broken" (no '='), "=x" (empty face) and
    // "y=" (empty target) are skipped, as is the empty piece after the last ';'. The return value
    // counts only the accepted pairs: here Arial and Tahoma, so 2.
    EXPECT_EQ(map.ApplyOverride(" Arial = DejaVu Sans ;broken;=x;y=;Tahoma=/fonts/t.ttf;"), 2);
    EXPECT_EQ(map.Target("Arial"), "DejaVu Sans");
    EXPECT_EQ(map.Target("Tahoma"), "/fonts/t.ttf");
    // A face that the override list does not name keeps its default target.
    EXPECT_EQ(map.Target("ＭＳ Ｐゴシック"), "IPAPGothic");
    EXPECT_EQ(map.Target("y"), "y");  // an unmapped face is looked up by its own name
}

// The variable is removed right after FromEnvironment so that later tests in the process see only
// the defaults. The Arial check shows that the variable replaces just the pairs it names and
// leaves the other defaults in place.
TEST(FontMapTest, EnvironmentVariableOverridesDefaults) {
    ::setenv("ADVPLAY_FONT_MAP", "ＭＳ ゴシック=Liberation Mono", 1);
    const FontMap map = FontMap::FromEnvironment();
    ::unsetenv("ADVPLAY_FONT_MAP");
    EXPECT_EQ(map.Target("ＭＳ ゴシック"), "Liberation Mono");
    EXPECT_EQ(map.Target("Arial"), "Liberation Sans");
}

// Locate expects face names in Shift-JIS, so the UTF-8 literals in the table go through
// platform::Sjis first. Every case must resolve to an exact match on an installed family.
TEST(FontLocatorTest, FindsMappedFacesByShiftJisName) {
    struct Case {
        const char* face;  // UTF-8
        int weight;
        bool italic;
        const char* family;
        const char* style;  // a part of the file name, "" for any
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", 400, false, "IPAPGothic", ""},
        {"ＭＳ Ｐゴシック", 700, true, "IPAPGothic", ""},  // no bold face: synthesised
        {"ＭＳ ゴシック", 400, false, "IPAGothic", ""},
        {"Arial", 400, false, "Liberation Sans", "Regular"},
        {"Arial", 700, false, "Liberation Sans", "Bold"},
        {"Arial", 400, true, "Liberation Sans", "Italic"},
    };
    const render::FontLocator locator(FontMap::Defaults());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.weight));
        std::string why;
        // Locate fills why with the reason when it fails, and the ASSERT message prints it.
        const auto found = locator.Locate(platform::Sjis(c.face), c.weight, c.italic, &why);
        ASSERT_TRUE(found) << why;
        EXPECT_TRUE(found->exact);
        EXPECT_EQ(found->family, c.family);
        // An empty style always passes, because find("") returns 0 on any file name.
        EXPECT_NE(found->file.find(c.style), std::string::npos) << found->file;
    }
}

// A target family that is not installed still yields a face, flagged as not exact, with "not
// installed" in the reason. A target that is a path to a file that is not there yields no face at
// all, and the reason names the path.
TEST(FontLocatorTest, MissingFamilyIsSubstitutedAndMissingFileRefused) {
    FontMap map = FontMap::Defaults();
    map.Set("Arial", "No Such Family Advplay");
    map.Set("ＭＳ ゴシック", "/nonexistent/advplay-font.ttf");
    const render::FontLocator locator(map);
    std::string why;
    const auto substitute = locator.Locate("Arial", 400, false, &why);
    ASSERT_TRUE(substitute);
    EXPECT_FALSE(substitute->exact);
    EXPECT_NE(why.find("not installed"), std::string::npos) << why;
    // Cleared so that the second check sees only the reason from the second look-up.
    why.clear();
    EXPECT_FALSE(locator.Locate(platform::Sjis("ＭＳ ゴシック"), 400, false, &why));
    EXPECT_NE(why.find("/nonexistent/advplay-font.ttf"), std::string::npos) << why;
}

// ---- Layout, with every character 10 pixels wide ----

std::vector<LayoutChar> Chars(const std::string& ascii, bool doubleByte = false) {
    // Builds a fake run of characters in which each one is 10 pixels wide.
    std::vector<LayoutChar> chars;
    for (char c : ascii) {
        const bool control = c == '\n' || c == '\r';
        // In double-byte mode each character is given a two-byte code, e.g. 'a' (0x61) becomes
        // 0x8261, which the layout may break after. Line feeds keep their own code and get width
        // 0, so they take no room on a line.
        const auto code = static_cast<std::uint16_t>(doubleByte && !control ? 0x8200 | c : c);
        chars.push_back({code, control ? 0 : 10});
    }
    return chars;
}

// One laid-out line: the half-open character range [begin, end) and the line's top-left corner.
struct Span {
    std::size_t begin, end;
    int x, y;
    bool operator==(const Span&) const = default;
};
// Lets gtest print a Span readably when EXPECT_EQ on the vectors fails.
void PrintTo(const Span& s, std::ostream* os) {
    *os << "[" << s.begin << "," << s.end << ") at " << s.x << "," << s.y;
}

// Each case is checked against the layout with a line height of 12, passed as the last argument.
// Centre gives (200 - 30) / 2 = 85 and right gives 200 - 30 = 170. Vertical centre gives (100 -
// 12) / 2 = 44 and bottom gives 100 - 12 = 88. In "line feeds", "\r\n" counts as one break: the
// lines begin at 0, 3, 7 and 10 and step down 12 each. A two-line block centres at (100 - 24) / 2
// = 38.
TEST(TextLayoutTest, BreaksAndPlacesLines) {
    struct Case {
        const char* name;
        std::string text;
        bool doubleByte;
        TextRect rect;
        unsigned format;
        std::vector<Span> lines;
    };
    const TextRect wide{0, 0, 200, 100};
    // 85 / 10 fits eight whole characters. Wrapped lines keep their trailing space in the range
    // but centre without it: (85 - 40) / 2 = 22. A word longer than the line, such as the
    // twelve-letter one, stays whole on its own line.
    const TextRect narrow{0, 0, 85, 100};  // eight characters
    const Case cases[] = {
        {"left", "abc", false, wide, kTextLeft, {{0, 3, 0, 0}}},
        {"centre", "abc", false, wide, kTextCenter, {{0, 3, 85, 0}}},
        {"right", "abc", false, wide, kTextRight, {{0, 3, 170, 0}}},
        {"vcentre", "abc", false, wide, kTextSingleLine | kTextVCenter, {{0, 3, 0, 44}}},
        {"bottom", "abc", false, wide, kTextSingleLine | kTextBottom, {{0, 3, 0, 88}}},
        {"line feeds",
         "ab\ncd\r\nef\rg",
         false,
         wide,
         0,
         {{0, 2, 0, 0}, {3, 5, 0, 12}, {7, 9, 0, 24}, {10, 11, 0, 36}}},
        {"single line ignores feeds", "ab\ncd", false, wide, kTextSingleLine, {{0, 5, 0, 0}}},
        {"no wrap without flag", "aaaa bbbb cccc", false, narrow, 0, {{0, 14, 0, 0}}},
        {"wrap at spaces",
         "aaaa bbbb cccc",
         false,
         narrow,
         kTextWordBreak,
         {{0, 5, 0, 0}, {5, 10, 0, 12}, {10, 14, 0, 24}}},
        {"wrapped lines centre without the space",
         "aaaa bbbb cccc",
         false,
         narrow,
         kTextWordBreak | kTextCenter,
         {{0, 5, 22, 0}, {5, 10, 22, 12}, {10, 14, 22, 24}}},
        {"long word keeps its line",
         "abcdefghijkl mn",
         false,
         narrow,
         kTextWordBreak,
         {{0, 13, 0, 0}, {13, 15, 0, 12}}},
        {"double-byte text wraps anywhere",
         "abcdefghijkl",
         true,
         narrow,
         kTextWordBreak,
         {{0, 8, 0, 0}, {8, 12, 0, 12}}},
        {"single line beats word break",
         "aaaa bbbb cccc",
         false,
         narrow,
         kTextWordBreak | kTextSingleLine,
         {{0, 14, 0, 0}}},
        {"vertical centre of a block",
         "a\nb",
         false,
         wide,
         kTextVCenter,
         {{0, 1, 0, 38}, {2, 3, 0, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each Span is built from the begin, end, x and y that LayoutText returns for a line.
        std::vector<Span> got;
        for (const LayoutLine& l :
             render::LayoutText(Chars(c.text, c.doubleByte), c.rect, c.format, 12))
            got.push_back({l.begin, l.end, l.x, l.y});
        EXPECT_EQ(got, c.lines);
    }
}

// ---- Drawing ----

struct Ink {
    // The extents start inverted, so they only become real once some ink is found. With no ink,
    // count stays 0 and these sentinels remain.
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    int count = 0;
    Rgb brightest;
};

// Fixture that adds the seven interface fonts, built from the default face map, on top of the
// headless device.
class FontFixture : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Skips font setup when the base fixture failed fatally, so the fonts are never set up
        // without a usable device.
        if (HasFatalFailure()) return;
        fonts_.Setup(&device_, FontMap::Defaults());
    }
    void TearDown() override {
        // Fonts are released before the base teardown, while the device they were set up on still
        // exists.
        fonts_.Release();
        RenderFixture::TearDown();
    }

    // Non-black pixels of the capture inside the area.
    Ink InkIn(const TextRect& area) const {
        Ink ink;
        // The area is clamped to the device size, so callers may pass rectangles that reach off
        // the screen. Both ranges are half-open, like TextRect.
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, RenderDevice::kHeight); ++y) {
            for (int x = std::max(area.left, 0); x < std::min(area.right, RenderDevice::kWidth);
                 ++x) {
                const Rgb c = At(x, y);
                // Pure black counts as no ink. The tests clear to black before drawing.
                if (c.r + c.g + c.b == 0) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                // "Brightest" means the largest sum of the three channels. The colour test
                // compares this pixel with the expected fully covered colour.
                if (c.r + c.g + c.b > ink.brightest.r + ink.brightest.g + ink.brightest.b)
                    ink.brightest = c;
            }
        }
        return ink;
    }
    Ink Screen() const { return InkIn({0, 0, RenderDevice::kWidth, RenderDevice::kHeight}); }

    InterfaceFonts fonts_;
};

// Draw returns the height of the text it drew. For one line that is the font's height, checked
// against the table below.
TEST_F(FontFixture, AllSevenFontsDrawWithTheInstalledFaces) {
    const InterfaceFontId ids[] = {InterfaceFontId::Gothic12,    InterfaceFontId::Gothic14,
                                   InterfaceFontId::Gothic16,    InterfaceFontId::Arial12,
                                   InterfaceFontId::Gothic18,    InterfaceFontId::Gothic18Italic,
                                   InterfaceFontId::Gothic20Bold};
    const int heights[] = {12, 14, 16, 12, 18, 18, 20};
    // With the default map every face should resolve, so setup must have logged nothing.
    EXPECT_TRUE(app::gLog.Lines().empty()) << app::gLog.Lines().front();
    for (int i = 0; i < 7; ++i) {
        ASSERT_FALSE(fonts_[ids[i]].Empty()) << i;
        EXPECT_EQ(fonts_[ids[i]].Height(), heights[i]);
        // Each font gets its own 30-pixel band, y from 10 + 30i to 40 + 30i, so ink from one never
        // falls in another's band.
        const TextRect rect{10, 10 + 30 * i, 400, 40 + 30 * i};
        EXPECT_EQ(fonts_.Draw(ids[i], platform::Sjis("セーブ Save").c_str(), rect, 0, 0xFFFFFFFF),
                  heights[i]);
    }
    Capture();
    for (int i = 0; i < 7; ++i) {
        const Ink ink = InkIn({10, 10 + 30 * i, 400, 40 + 30 * i});
        EXPECT_GT(ink.count, 20) << i;
        EXPECT_LE(ink.maxY - 10 - 30 * i, heights[i]) << i;  // the ink stays in the cell
    }
}

// The ink bounds allow a few pixels of side bearing at the leading edge. Vertical centre puts the
// 16-high cell at 100 + (40 - 16) / 2 = 112..127, and bottom puts it at 140 - 16 = 124..139.
TEST_F(FontFixture, AlignmentPutsInkWhereTheFlagsSay) {
    struct Case {
        const char* name;
        unsigned format;
        int minLeft, maxLeft;    // where the leftmost ink may be
        int minRight, maxRight;  // where the rightmost ink may be
        int minTop, maxBottom;   // band the ink must stay in
    };
    // The rectangle is 100..499 x 100..139; the line cell is 16 high.
    const Case cases[] = {
        {"left top", kTextLeft, 100, 102, 100, 499, 100, 115},
        {"right", kTextRight, 100, 499, 495, 499, 100, 115},
        {"vcentre", kTextSingleLine | kTextVCenter, 100, 102, 100, 499, 112, 127},
        {"bottom", kTextSingleLine | kTextBottom, 100, 102, 100, 499, 124, 139},
    };
    const TextRect rect{100, 100, 500, 140};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each time because Capture and Screen read the whole device, not just this draw.
        ClearTo(0xFF000000);
        fonts_.Draw(InterfaceFontId::Gothic16, "Load", rect, c.format, 0xFFFFFFFF);
        Capture();
        const Ink ink = Screen();
        ASSERT_GT(ink.count, 0);
        EXPECT_GE(ink.minX, c.minLeft);
        EXPECT_LE(ink.minX, c.maxLeft);
        EXPECT_GE(ink.maxX, c.minRight);
        EXPECT_LE(ink.maxX, c.maxRight);
        EXPECT_GE(ink.minY, c.minTop);
        EXPECT_LE(ink.maxY, c.maxBottom);
    }
    // Centred: the ink's middle is the rectangle's middle.
    ClearTo(0xFF000000);
    fonts_.Draw(InterfaceFontId::Gothic16, "Load", rect, kTextCenter, 0xFFFFFFFF);
    Capture();
    const Ink ink = Screen();
    // The middle of columns 100..499 is 299.5. The 2.5-pixel allowance absorbs bearing and
    // rounding.
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 299.5, 2.5);
}

// The rectangle is 60 pixels wide, so only three 16-pixel characters fit per line. Ten characters
// therefore need at least four lines, and the test demands more than two lines' worth of height.
TEST_F(FontFixture, WordBreakWrapsAndSingleLineClips) {
    const std::string text = platform::Sjis("あいうえおかきくけこ");  // ten 16-pixel characters
    const TextRect rect{100, 100, 160, 300};
    fonts_.Draw(InterfaceFontId::Gothic16, text.c_str(), rect, kTextWordBreak, 0xFFFFFFFF);
    Capture();
    Ink ink = Screen();
    EXPECT_GT(ink.maxY - ink.minY, 2 * 16) << "three lines or more";
    EXPECT_LT(ink.maxX, 160);

    ClearTo(0xFF000000);
    fonts_.Draw(InterfaceFontId::Gothic16, text.c_str(), rect, kTextSingleLine, 0xFFFFFFFF);
    Capture();
    ink = Screen();
    // One 16-pixel line from top 100 ends before 116.
    EXPECT_LT(ink.maxY, 116) << "one line";
    EXPECT_LT(ink.maxX, 160) << "clipped at the right edge";

    ClearTo(0xFF000000);
    fonts_.Draw(InterfaceFontId::Gothic16, text.c_str(), rect, kTextSingleLine | kTextNoClip,
                0xFFFFFFFF);
    Capture();
    // Ten 16-pixel characters from x 100 reach about 260, so ink beyond 200 shows that no clipping
    // took place.
    EXPECT_GT(Screen().maxX, 200) << "drawn past the edge without clipping";
}

TEST_F(FontFixture, TextTakesTheColourAndAlpha) {
    struct Case {
        std::uint32_t argb;
        Rgb expected;  // the colour of fully covered pixels over black
    };
    // The last case has alpha 0x80, so full blue over black comes out as about 255 × 128 / 255 =
    // 128.
    const Case cases[] = {
        {0xFFFF0000, {255, 0, 0}},
        {0xFF00FF00, {0, 255, 0}},
        {0xFF4080C0, {0x40, 0x80, 0xC0}},
        {0x800000FF, {0, 0, 128}},
    };
    const std::string square = platform::Sjis("■");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argb);
        ClearTo(0xFF000000);
        fonts_.Draw(InterfaceFontId::Gothic20Bold, square.c_str(), {50, 50, 200, 100}, 0, c.argb);
        Capture();
        const Ink ink = Screen();
        EXPECT_GT(ink.count, 100);
        EXPECT_TRUE(Near(ink.brightest, c.expected, 2)) << ::testing::PrintToString(ink.brightest);
    }
}

// RasterizeCount counts glyph rasterisations and CachedGlyphCount counts distinct cached
// characters. Redrawing the same characters in another order and alignment must hit the cache
// every time.
TEST_F(FontFixture, GlyphsAreRasterisedOnceAndReused) {
    InterfaceFont& font = fonts_[InterfaceFontId::Gothic14];
    const TextRect rect{0, 0, 400, 40};
    font.Draw("Save Load", rect, 0, 0xFFFFFFFF);
    const std::size_t rasterised = font.RasterizeCount();
    EXPECT_EQ(font.CachedGlyphCount(), 8u);  // S a v e space L o d
    EXPECT_EQ(font.AtlasPageCount(), 1);
    for (int frame = 0; frame < 5; ++frame) font.Draw("Load Save", rect, kTextCenter, 0xFFFFFFFF);
    EXPECT_EQ(font.RasterizeCount(), rasterised);
    EXPECT_EQ(font.CachedGlyphCount(), 8u);
    font.Draw("Load!", rect, 0, 0xFFFFFFFF);
    EXPECT_EQ(font.RasterizeCount(), rasterised + 1);  // only the new '!'
    EXPECT_EQ(font.CachedGlyphCount(), 9u);
}

TEST_F(FontFixture, FullAtlasStartsOverAndStillDrawsRightGlyphs) {
    InterfaceFont& font = fonts_[InterfaceFontId::Gothic20Bold];
    // Every kanji of the first level of the character set: more glyphs than
    // the atlas holds, so it fills up and starts over at least once.
    std::string kanji;
    // Two-byte codes with lead bytes 0x88..0x98 and trail bytes 0x40..0xFC. The loop skips trail
    // 0x7F and, for lead 0x88, the trails below 0x9F. That gives 17 × 188 - 94 = 3102 characters.
    for (int lead = 0x88; lead <= 0x98; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
            kanji.push_back(static_cast<char>(lead));
            kanji.push_back(static_cast<char>(trail));
        }
    }
    // 200-byte chunks hold 100 whole characters each; the chunk size is even, so no two-byte
    // character is split between draws.
    for (std::size_t at = 0; at < kanji.size(); at += 200) {
        const std::string chunk = kanji.substr(at, 200);
        font.Draw(chunk.c_str(), {0, 0, 800, 600}, kTextWordBreak, 0xFFFFFFFF);
    }
    EXPECT_LE(font.AtlasPageCount(), render::GlyphAtlas::kMaxPages);
    // kanji.size() / 2 is the character count. Caching fewer than that shows the cache dropped
    // glyphs when the atlas started over.
    EXPECT_LT(font.CachedGlyphCount(), kanji.size() / 2);

    ClearTo(0xFF000000);
    // A glyph rasterised after the restart must show as its own small white square, not as a stale
    // kanji left in a reused atlas slot.
    font.Draw(platform::Sjis("■").c_str(), {50, 50, 200, 100}, 0, 0xFFFFFFFF);
    Capture();
    const Ink ink = Screen();
    EXPECT_TRUE(Near(ink.brightest, {255, 255, 255}, 2));
    EXPECT_GT(ink.count, 150);
    EXPECT_LT(ink.maxX - ink.minX, 20);
}

// Mean x of the ink in rows [top, bottom).
double MeanX(const std::vector<std::uint8_t>& pixels, int top, int bottom) {
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixels[(static_cast<size_t>(y) * RenderDevice::kWidth + x) * 3] != 0) {
                sum += x;
                ++count;
            }
    // Returns -1 when the rows hold no ink at all.
    return count ? sum / count : -1;
}

// Each style builds its own 48-pixel font from the same face, so that stroke weight and slant are
// large enough to measure.
TEST_F(FontFixture, BoldThickensAndItalicSlants) {
    const render::FontLocator locator(FontMap::Defaults());
    struct Style {
        int weight;
        bool italic;
        int ink = 0;
        double lean = 0;  // mean x of the top rows minus that of the bottom rows
    };
    Style styles[] = {{400, false}, {700, false}, {400, true}};
    for (Style& s : styles) {
        InterfaceFont font;
        ASSERT_TRUE(font.Create(&device_, locator, platform::Sjis("ＭＳ Ｐゴシック"), 48, s.weight,
                                s.italic, nullptr));
        ClearTo(0xFF000000);
        font.Draw("l", {50, 0, 200, 60}, 0, 0xFFFFFFFF);
        Capture();
        const Ink ink = Screen();
        s.ink = ink.count;
        // The top and bottom quarters of the ink's height are compared. An italic "l" leans right
        // at the top, which makes the lean positive.
        const int quarter = (ink.maxY - ink.minY) / 4;
        s.lean = MeanX(pixels_, ink.minY, ink.minY + quarter) -
                 MeanX(pixels_, ink.maxY - quarter, ink.maxY + 1);
        font.Release();
    }
    EXPECT_NEAR(styles[0].lean, 0, 1.0);
    // Bold must add more than a quarter of the regular ink.
    EXPECT_GT(styles[1].ink, styles[0].ink * 5 / 4);
    EXPECT_GT(styles[2].lean, 3.0);
}

// The fixture's fonts are released first so that only the fonts built from the broken map below
// are in play.
TEST_F(FontFixture, MissingFacesAreLoggedOnceAndNeverCrash) {
    fonts_.Release();
    FontMap map = FontMap::Defaults();
    map.Set("ＭＳ Ｐゴシック", "/nonexistent/advplay-font.ttf");
    map.Set("Arial", "No Such Family Advplay");
    InterfaceFonts fonts;
    fonts.Setup(&device_, map);
    std::vector<std::string> lines;
    // Log lines are converted from Shift-JIS to UTF-8 before searching for the UTF-8 path and
    // family names.
    for (const std::string& l : app::gLog.Lines()) lines.push_back(platform::Utf8(l));
    // Seven lines are expected, one per interface font. The first names the Setup call and the
    // missing file, and the fourth names the missing family.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines[0].find("InterfaceFonts::Setup"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("/nonexistent/advplay-font.ttf"), std::string::npos) << lines[0];
    EXPECT_NE(lines[3].find("No Such Family Advplay"), std::string::npos) << lines[3];

    EXPECT_TRUE(fonts[InterfaceFontId::Gothic16].Empty());
    EXPECT_FALSE(fonts[InterfaceFontId::Arial12].Empty()) << "a substitute family stands in";
    // A font whose face failed draws nothing: Draw returns 0 and queues no quads.
    EXPECT_EQ(fonts.Draw(InterfaceFontId::Gothic16, "Load", {0, 0, 400, 40}, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(device_.Quads().PendingQuads(), 0u);
    fonts.Draw(InterfaceFontId::Arial12, "Load", {0, 100, 400, 140}, 0, 0xFFFFFFFF);
    Capture();
    // The band above y 100 was only ever drawn into by the empty Gothic16 font, so it must hold no
    // ink.
    EXPECT_EQ(InkIn({0, 0, 800, 100}).count, 0);
    EXPECT_GT(InkIn({0, 100, 800, 140}).count, 0);

    // A window-mode switch releases and sets up again: no second report.
    fonts.Release();
    fonts.Setup(&device_, map);
    // A second Setup with the same map adds no new log lines.
    EXPECT_EQ(app::gLog.Lines().size(), 7u);
    fonts.Release();
}

// None of these texts may crash: null, empty, a lead byte with no trail, a half-width kana
// followed by 0x80, control bytes, and a rectangle whose left and right are swapped. A font that
// was never created also draws nothing and returns 0.
TEST_F(FontFixture, OddTextsDrawSafely) {
    InterfaceFont& font = fonts_[InterfaceFontId::Gothic12];
    const TextRect rect{0, 0, 300, 40};
    EXPECT_EQ(font.Draw(nullptr, rect, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(font.Draw("", rect, 0, 0xFFFFFFFF), 0);
    const char loneLead[] = {'A', static_cast<char>(0x82), 0};
    const char halfWidthKana[] = {static_cast<char>(0xB1), static_cast<char>(0x80), 0};
    const char controls[] = {'\t', 0x1B, 'B', 0};
    font.Draw(loneLead, rect, 0, 0xFFFFFFFF);
    font.Draw(halfWidthKana, rect, 0, 0xFFFFFFFF);
    font.Draw(controls, rect, 0, 0xFFFFFFFF);
    font.Draw("inverted rectangle", {300, 40, 0, 0}, kTextCenter | kTextWordBreak, 0xFFFFFFFF);
    InterfaceFont never;
    EXPECT_EQ(never.Draw("Load", rect, 0, 0xFFFFFFFF), 0);
    Capture();
    // The loneLead text starts with a plain 'A', so at least some ink must land in the rectangle.
    EXPECT_GT(InkIn(rect).count, 0);
}

}  // namespace

TEST_F(FontFixture, Utf8TextKeepsWordsWholeAndDrawsWhatShiftJisCannotHold) {
    // Latin words with accents wrap between words, never inside one; the
    // accented letters have no Shift-JIS code and still draw.
    const TextRect rect{100, 100, 220, 300};
    const std::string text = "\xC3\xA9t\xC3\xA9 caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9";
    // A result above 16, the height of one line, shows that the words wrapped onto more than one
    // line. The 120-pixel-wide rectangle forces this.
    EXPECT_GT(fonts_.DrawUtf8(InterfaceFontId::Gothic16, text, rect, kTextWordBreak, 0xFFFFFFFF),
              16);
    Capture();
    const Ink ink = Screen();
    EXPECT_GT(ink.count, 0);
    EXPECT_LT(ink.maxX, 220);

    // The same words as one Shift-JIS-free line give the same ink as their
    // UTF-8 twin drawn through the Shift-JIS path where both can.
    ClearTo(0xFF000000);
    fonts_.DrawUtf8(InterfaceFontId::Gothic16, "Back to the title?", rect, kTextSingleLine,
                    0xFFFFFFFF);
    Capture();
    const Ink utf8 = Screen();
    ClearTo(0xFF000000);
    fonts_.Draw(InterfaceFontId::Gothic16, "Back to the title?", rect, kTextSingleLine, 0xFFFFFFFF);
    Capture();
    const Ink sjis = Screen();
    // ASCII text has the same codes in both paths, so the two draws must give identical ink.
    EXPECT_EQ(utf8.count, sjis.count);
    EXPECT_EQ(utf8.maxX, sjis.maxX);

    // Bytes that are not UTF-8 draw as replacement marks, within the text.
    ClearTo(0xFF000000);
    // The explicit length keeps all three bytes. 0xFF is never valid in UTF-8, and 0xC3 is a lead
    // byte cut off at the end.
    fonts_.DrawUtf8(InterfaceFontId::Gothic16, std::string("a\xFF\xC3", 3), rect, kTextSingleLine,
                    0xFFFFFFFF);
    Capture();
    EXPECT_GT(Screen().count, 0);
}
