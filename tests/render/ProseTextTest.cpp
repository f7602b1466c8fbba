// Proportional text: line breaking, clusters, wait markers, shaping, shrinking
// and cutting, the rasteriser, and finding a font for a language. The fonts
// are real ones found through fontconfig: Liberation Sans for Latin text,
// IPAGothic for Japanese (no GL: glyphs land in a 16-bit picture).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/FontLocator.h"
#include "render/ProseText.h"
#include "resource/Image.h"

namespace {

using render::ProseBox;
using render::ProseFont;
using render::ProsePage;

constexpr int kTall = 1 << 20;  // a box height no test text fills

ProseBox Box(int width, int height = kTall, int cellHeight = 24, int minCellHeight = 24) {
    ProseBox box;
    box.width = width;
    box.height = height;
    box.cellHeight = cellHeight;
    box.minCellHeight = minCellHeight;
    return box;
}

std::string Bytes(std::string_view text, const render::ProseCluster& c) {
    return std::string(text.substr(c.byteBegin, c.byteEnd - c.byteBegin));
}

// Each line's text: the bytes of its clusters, trailing spaces included.
std::vector<std::string> LineTexts(const ProsePage& page, std::string_view text) {
    std::vector<std::string> lines;
    for (const render::ProseLine& line : page.lines) {
        std::string s;
        for (int i = line.firstCluster; i < line.endCluster; ++i)
            s += Bytes(text, page.clusters[static_cast<std::size_t>(i)]);
        lines.push_back(s);
    }
    return lines;
}

// What every page must satisfy: lines stacked at the pitch inside the box and
// no wider than it (but for a lone cluster wider than the box), clusters
// contiguous on their lines and in byte order, every byte before textEnd in
// exactly one cluster but the "\n" ones, glyphs only of drawn clusters.
void ExpectWellFormed(const ProsePage& page, std::string_view text, const ProseBox& box) {
    EXPECT_EQ(page.linePitch, (page.cellHeight * 4 + 1) / 3);
    int nextCluster = 0;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const render::ProseLine& line = page.lines[i];
        EXPECT_EQ(line.top, static_cast<int>(i) * page.linePitch);
        EXPECT_LE(line.top + page.cellHeight, box.height);
        if (line.endCluster - line.firstCluster > 1) {
            EXPECT_LE(line.width, box.width);
        }
        EXPECT_EQ(line.firstCluster, nextCluster);
        EXPECT_LE(line.firstCluster, line.endCluster);
        int x = 0;
        for (int c = line.firstCluster; c < line.endCluster; ++c) {
            const render::ProseCluster& cluster = page.clusters[static_cast<std::size_t>(c)];
            EXPECT_EQ(cluster.line, static_cast<int>(i));
            EXPECT_EQ(cluster.x0, x);
            EXPECT_LE(cluster.x0, cluster.x1);
            EXPECT_LE(cluster.x1, line.width);
            if (cluster.waitMarker) {
                EXPECT_EQ(cluster.x0, cluster.x1);
            }
            x = cluster.x1;
        }
        nextCluster = line.endCluster;
    }
    ASSERT_EQ(static_cast<std::size_t>(nextCluster), page.clusters.size());
    if (!page.cut) {
        EXPECT_EQ(page.textEnd, text.size());
    }
    ASSERT_LE(page.textEnd, text.size());
    std::vector<int> owners(page.textEnd, 0);
    std::size_t previousEnd = 0;
    for (const render::ProseCluster& cluster : page.clusters) {
        ASSERT_LT(cluster.byteBegin, cluster.byteEnd);
        ASSERT_LE(cluster.byteEnd, page.textEnd);
        EXPECT_GE(cluster.byteBegin, previousEnd);
        for (std::size_t b = cluster.byteBegin; b < cluster.byteEnd; ++b) ++owners[b];
        previousEnd = cluster.byteEnd;
    }
    for (std::size_t b = 0; b < owners.size(); ++b)
        EXPECT_EQ(owners[b], text[b] == '\n' ? 0 : 1) << "byte " << b;
    int previous = 0;
    for (const render::ProseGlyph& glyph : page.glyphs) {
        ASSERT_GE(glyph.cluster, previous);
        ASSERT_LT(static_cast<std::size_t>(glyph.cluster), page.clusters.size());
        const render::ProseCluster& cluster =
            page.clusters[static_cast<std::size_t>(glyph.cluster)];
        EXPECT_FALSE(cluster.waitMarker);
        EXPECT_NE(Bytes(text, cluster), " ");
        previous = glyph.cluster;
    }
}

class ProseTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Open("en", "Liberation Sans", &latin_);
        Open("ja", "IPAGothic", &japanese_);
    }

    static void Open(const char* language, const char* family, ProseFont* font) {
        std::string why;
        const std::optional<render::LocatedFont> found =
            render::LocateFontForLanguage(language, family, &why);
        ASSERT_TRUE(found && found->exact) << family << ": " << why;
        ASSERT_TRUE(font->Open(found->file, found->index, &why)) << why;
    }

    // Lays out and checks the page's invariants.
    static ProsePage Lay(ProseFont& font, std::string_view text, const ProseBox& box) {
        ProsePage page;
        EXPECT_TRUE(render::LayoutProse(font, text, box, &page));
        ExpectWellFormed(page, text, box);
        return page;
    }

    // The pen width of a text on one line at a cell height.
    static int Width(ProseFont& font, std::string_view text, int cellHeight = 24) {
        const ProsePage page = Lay(font, text, Box(kTall, kTall, cellHeight, cellHeight));
        EXPECT_EQ(page.lines.size(), 1u) << text;
        return page.lines.empty() ? 0 : page.lines[0].width;
    }

    ProseFont latin_;
    ProseFont japanese_;
};

TEST_F(ProseTextTest, WrapsAtBreakOpportunitiesWithinTheWidth) {
    struct Case {
        bool japanese;
        std::string text;
        std::string widthOf;  // the box is this text's width plus delta
        int delta;
        std::vector<std::string> lines;
    } cases[] = {
        {false, "Hello world", "Hello world", 0, {"Hello world"}},
        {false, "Hello world", "Hello world", -1, {"Hello ", "world"}},
        // A trailing space takes no width, however many there are.
        {false, "Hello you", "Hello", 0, {"Hello ", "you"}},
        {false, "Hello   you", "Hello", 0, {"Hello   ", "you"}},
        {false, "Hello world ", "Hello world", 0, {"Hello world "}},
        {false, "ab ab ab ab", "ab ab", 0, {"ab ab ", "ab ab"}},
        {false, "ab ab ab ab", "ab ab", -1, {"ab ", "ab ", "ab ", "ab"}},
        // Leading spaces of a paragraph count.
        {false, "  ab cd", "  ab", 0, {"  ab ", "cd"}},
        {false, "well-known", "well-known", -1, {"well-", "known"}},
        // Japanese breaks between characters, but never before "。" nor
        // after "「".
        {true, "あいうえお。かきくけこ", "あいうえお", 0, {"あいうえ", "お。かきく", "けこ"}},
        {true, "あいう「えお」", "あいう「", 0, {"あいう", "「えお」"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in the width of " + c.widthOf + " + " + std::to_string(c.delta));
        ProseFont& font = c.japanese ? japanese_ : latin_;
        const ProseBox box = Box(Width(font, c.widthOf) + c.delta);
        const ProsePage page = Lay(font, c.text, box);
        EXPECT_EQ(LineTexts(page, c.text), c.lines);
        EXPECT_FALSE(page.cut);
        EXPECT_FALSE(page.shrunk);
        // Each line is as wide as its text alone, trailing spaces left out.
        for (std::size_t i = 0; i < page.lines.size() && i < c.lines.size(); ++i) {
            std::string alone = c.lines[i];
            while (!alone.empty() && alone.back() == ' ') alone.pop_back();
            EXPECT_EQ(page.lines[i].width, Width(font, alone)) << alone;
        }
    }
}

TEST_F(ProseTextTest, EachNewlineEndsALineAndBelongsToNoCluster) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"\n", {"", ""}},
        {"a \nb", {"a ", "b"}},
        {"\n\nx", {"", "", "x"}},
        {"one two\nthree", {"one two", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProsePage page = Lay(latin_, c.text, Box(720));
        EXPECT_EQ(LineTexts(page, c.text), c.lines);
        for (const render::ProseLine& line : page.lines)
            if (line.firstCluster == line.endCluster) {
                EXPECT_EQ(line.width, 0);
            }
    }
}

TEST_F(ProseTextTest, BreaksAWordWiderThanTheBoxBetweenClusters) {
    struct Case {
        std::string text;
        std::string widthOf;
        std::string firstLine;  // empty: not checked
    } cases[] = {
        {"Supercalifragilistic", "Super", ""},
        {"Donaudampfschiff", "Dam", ""},
        // The word starts a line of its own when it does not fit after the
        // words before it.
        {"a Supercalifragilistic b", "Super", "a "},
        // A base and its combining mark are never parted.
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", "ee", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProseBox box = Box(Width(latin_, c.widthOf));
        const ProsePage page = Lay(latin_, c.text, box);
        const std::vector<std::string> lines = LineTexts(page, c.text);
        EXPECT_GT(lines.size(), 1u);
        std::string joined;
        for (const std::string& line : lines) joined += line;
        EXPECT_EQ(joined, c.text);
        if (!c.firstLine.empty()) {
            EXPECT_EQ(lines.front(), c.firstLine);
        }
        for (std::size_t i = 0; i + 1 < page.lines.size(); ++i) {
            const render::ProseLine& line = page.lines[i];
            EXPECT_LE(line.width, box.width);
            EXPECT_NE(static_cast<unsigned char>(lines[i + 1][0]), 0xCC) << "a mark starts a line";
            if (lines[i].back() == ' ') continue;
            // Broken inside the word: the next cluster would not have fitted.
            const auto& next = page.clusters[static_cast<std::size_t>(line.endCluster)];
            EXPECT_GT(Width(latin_, lines[i] + Bytes(c.text, next)), box.width) << lines[i];
        }
    }
}

TEST_F(ProseTextTest, WaitMarkersTakeNoWidthAndAreNeverDrawn) {
    struct Case {
        bool japanese;
        std::string text;
        std::string without;  // the same text without its markers
    } cases[] = {
        {false, "Wait.▽ Next", "Wait. Next"},
        {false, "▽Hello", "Hello"},
        {false, "Hello▽", "Hello"},
        {false, "A▽▽V", "AV"},  // the pair still kerns across the markers
        {false, "▽", ""},
        {true, "です。▽次へ", "です。次へ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProseFont& font = c.japanese ? japanese_ : latin_;
        const ProsePage marked = Lay(font, c.text, Box(720));
        const ProsePage plain = Lay(font, c.without, Box(720));
        ASSERT_EQ(marked.glyphs.size(), plain.glyphs.size());
        for (std::size_t i = 0; i < marked.glyphs.size(); ++i) {
            EXPECT_EQ(marked.glyphs[i].glyphId, plain.glyphs[i].glyphId);
            EXPECT_EQ(marked.glyphs[i].x, plain.glyphs[i].x);
        }
        ASSERT_EQ(marked.lines.size(), 1u);
        EXPECT_EQ(marked.lines[0].width, plain.lines.empty() ? 0 : plain.lines[0].width);
        int markers = 0;
        int x = 0;
        for (const render::ProseCluster& cluster : marked.clusters) {
            const bool isMarker = Bytes(c.text, cluster) == "▽";
            EXPECT_EQ(cluster.waitMarker, isMarker);
            if (isMarker) {
                ++markers;
                EXPECT_EQ(cluster.x0, x);
                EXPECT_EQ(cluster.x1, x);
            }
            x = cluster.x1;
        }
        EXPECT_EQ(markers, static_cast<int>((c.text.size() - c.without.size()) / 3));
    }
}

TEST_F(ProseTextTest, AWaitMarkerStaysWithTheTextBeforeIt) {
    struct Case {
        bool japanese;
        std::string text;
        std::string widthOf;
        std::vector<std::string> lines;
    } cases[] = {
        {false, "Hello.▽ Yes", "Hello.", {"Hello.▽ ", "Yes"}},
        // A break is allowed after "。"; it moves past the marker.
        {true, "あいう。▽えお", "あいう。", {"あいう。▽", "えお"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProseFont& font = c.japanese ? japanese_ : latin_;
        const ProsePage page = Lay(font, c.text, Box(Width(font, c.widthOf)));
        EXPECT_EQ(LineTexts(page, c.text), c.lines);
    }
}

TEST_F(ProseTextTest, CombiningMarksStayInTheirBasesCluster) {
    struct Case {
        std::string text;
        std::vector<std::string> clusters;
    } cases[] = {
        {"e\u0301", {"e\u0301"}},              // composed by the shaper into one glyph
        {"q\u0301", {"q\u0301"}},              // no composed form: base and mark glyphs
        {"a\u0323\u0302", {"a\u0323\u0302"}},  // two marks
        {"Cafe\u0301 ok", {"C", "a", "f", "e\u0301", " ", "o", "k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProsePage page = Lay(latin_, c.text, Box(720));
        std::vector<std::string> clusters;
        for (const render::ProseCluster& cluster : page.clusters)
            clusters.push_back(Bytes(c.text, cluster));
        EXPECT_EQ(clusters, c.clusters);
    }
    // The mark that is not composed is a glyph of its own, in the base's cluster.
    const ProsePage page = Lay(latin_, "q\u0301", Box(720));
    ASSERT_EQ(page.glyphs.size(), 2u);
    EXPECT_EQ(page.glyphs[1].cluster, 0);
}

TEST_F(ProseTextTest, ShapedWidthsFollowTheFontsKerning) {
    // Liberation Sans kerns A against V; it forms no ligatures ("fi" stays two
    // glyphs), so kerning is what makes shaped text narrower than its letters.
    // A large cell makes the kerning several pixels, well above rounding.
    constexpr int kCell = 96;
    const int a = Width(latin_, "A", kCell);
    const int v = Width(latin_, "V", kCell);
    const int av = Width(latin_, "AV", kCell);
    EXPECT_LT(av, a + v - 2);
    const ProsePage page = Lay(latin_, "AV", Box(kTall, kTall, kCell, kCell));
    ASSERT_EQ(page.glyphs.size(), 2u);
    EXPECT_EQ(page.glyphs[1].x, page.clusters[1].x0);
    EXPECT_LT(page.glyphs[1].x, a - 2);
    // Letters without a kerning pair add up.
    EXPECT_NEAR(Width(latin_, "HH", kCell), 2 * Width(latin_, "H", kCell), 1);
}

TEST_F(ProseTextTest, ShrinksToTheLargestSizeThatFitsThenCuts) {
    struct Case {
        std::string text;
        int cellHeight, minCellHeight;
        int expectedCell;  // 0: anything from minCellHeight to cellHeight - 1
        std::size_t lines;
        bool shrunk, cut;
    } cases[] = {
        {"Short line.", 24, 16, 24, 1, false, false},
        // Three lines of 24 fit 96 pixels: tops 0, 32, 64.
        {"one\ntwo\nthree", 24, 16, 24, 3, false, false},
        // Four need 3 * pitch + cell <= 96: 19 (pitch 25) is the largest.
        {"one\ntwo\nthree\nfour", 24, 16, 19, 4, true, false},
        // Five do not fit at 16 (pitch 21): the fifth is cut.
        {"one\ntwo\nthree\nfour\nfive", 24, 16, 16, 4, true, true},
        // A minimum above the size tried means no shrinking.
        {"one\ntwo\nthree\nfour", 20, 30, 20, 3, false, true},
        // A paragraph wrapped into four lines at 24 fits smaller.
        {"The quick brown fox jumps over the lazy dog, and then it runs far away into the "
         "deep dark forest, where nobody can find it any more, not even the old hunter who "
         "has been looking for it since the early morning of that cold and windy day.",
         24, 12, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProseBox box = Box(720, 96, c.cellHeight, c.minCellHeight);
        const ProsePage page = Lay(latin_, c.text, box);
        if (c.expectedCell != 0) {
            EXPECT_EQ(page.cellHeight, c.expectedCell);
            EXPECT_EQ(page.lines.size(), c.lines);
        } else {
            EXPECT_GE(page.cellHeight, c.minCellHeight);
            EXPECT_LT(page.cellHeight, c.cellHeight);
        }
        EXPECT_EQ(page.shrunk, c.shrunk);
        EXPECT_EQ(page.cut, c.cut);
        EXPECT_EQ(latin_.CellHeight(), page.cellHeight);
        EXPECT_EQ(page.ascent, latin_.Ascent());
        if (page.shrunk && !page.cut) {
            // One pixel larger does not fit.
            const int larger = page.cellHeight + 1;
            ProsePage bigger;
            ASSERT_TRUE(render::LayoutProse(latin_, c.text, Box(720, 96, larger, larger), &bigger));
            EXPECT_TRUE(bigger.cut);
        }
        if (page.cut) {
            // The rest of the text starts where the page ends.
            ASSERT_LT(page.textEnd, c.text.size());
            ASSERT_FALSE(page.clusters.empty());
            EXPECT_LE(page.clusters.back().byteEnd, page.textEnd);
        }
    }
}

TEST_F(ProseTextTest, CutsAParagraphAtTheLastLineThatFits) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
    const ProseBox box = Box(200, 96, 24, 24);
    const ProsePage page = Lay(latin_, text, box);
    EXPECT_TRUE(page.cut);
    EXPECT_EQ(page.lines.size(), 3u);
    // The next page would start on the word after the last one kept.
    EXPECT_EQ(page.textEnd, page.clusters.back().byteEnd);
    EXPECT_EQ(text[page.textEnd - 1], ' ');
}

TEST_F(ProseTextTest, InvalidUtf8EmptyTextAndOddCharactersStayWithinTheInput) {
    const std::string texts[] = {
        "",
        "\xff",
        "a\xe2\x96",  // a sequence cut short at the end
        "\xf0\x9f",   // nothing but an unfinished sequence
        "\xc3(",      // a lead byte without its continuation
        "ab\xed\xa0\x80"
        "cd",                    // an encoded surrogate
        "\x80\x80\x80",          // stray continuation bytes
        std::string("a\0b", 3),  // a zero byte is a character like any other
        "▽\xe2\x96",             // a marker and half of another
        "\xe2\x96\xbd\xbd",      // a marker and a stray continuation byte
        "\n\xff\n",
        "x\xf8\x88\x80\x80\x80y",  // a five-byte form
        "\x87\xef\xff\xff",        // malformed bytes the line breaker alone aborts on
        "a\xef\xbf\xbf b",         // U+FFFF, a noncharacter
        "🇯🇵🇫🇷 flags",              // regional indicators
    };
    for (const std::string& text : texts) {
        for (int width : {720, 12}) {
            SCOPED_TRACE(testing::PrintToString(text) + " width " + std::to_string(width));
            const ProsePage page = Lay(latin_, text, Box(width));
            EXPECT_FALSE(page.cut);
            if (text.empty()) {
                EXPECT_TRUE(page.lines.empty());
                EXPECT_TRUE(page.clusters.empty());
            }
        }
    }
}

TEST_F(ProseTextTest, TextPastTheLimitIsLeftOutAtACharacterBoundary) {
    struct Case {
        bool japanese;
        std::string unit;
        std::size_t end;  // the bytes laid out
    } cases[] = {
        {false, "word ", render::kMaxProseBytes},
        {true, "あ", render::kMaxProseBytes / 3 * 3},  // a character is never halved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        std::string text;
        while (text.size() < render::kMaxProseBytes + 100) text += c.unit;
        ProseFont& font = c.japanese ? japanese_ : latin_;
        const ProsePage page = Lay(font, text, Box(720));
        EXPECT_TRUE(page.cut);
        EXPECT_EQ(page.textEnd, c.end);
        ASSERT_FALSE(page.clusters.empty());
        EXPECT_EQ(page.clusters.back().byteEnd, c.end);
    }
}

TEST_F(ProseTextTest, RefusesEmptyBoxesSizesAndAClosedFont) {
    const ProseBox boxes[] = {
        Box(0, 96, 24, 16),    Box(720, 0, 24, 16),
        Box(-5, 96, 24, 16),   Box(720, -1, 24, 16),
        Box(720, 96, 0, 16),   Box(720, 96, 24, 0),
        Box(720, 96, -24, 16), Box(720, 96, render::kMaxProseCellHeight + 1, 16),
    };
    for (const ProseBox& box : boxes) {
        SCOPED_TRACE(std::to_string(box.width) + " x " + std::to_string(box.height) + " cell " +
                     std::to_string(box.cellHeight) + " min " + std::to_string(box.minCellHeight));
        ProsePage page = Lay(latin_, "Hello", Box(720));  // a page to clear
        EXPECT_FALSE(render::LayoutProse(latin_, "Hello", box, &page));
        EXPECT_TRUE(page.lines.empty());
        EXPECT_TRUE(page.clusters.empty());
        EXPECT_TRUE(page.glyphs.empty());
    }
    ProseFont closed;
    ProsePage page;
    EXPECT_FALSE(render::LayoutProse(closed, "Hello", Box(720), &page));
    EXPECT_FALSE(closed.SetCellHeight(24));
    EXPECT_FALSE(latin_.SetCellHeight(0));
    EXPECT_FALSE(latin_.SetCellHeight(render::kMaxProseCellHeight + 1));
    std::string why;
    EXPECT_FALSE(closed.Open("/nonexistent/font.ttf", 0, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(closed.IsOpen());
}

constexpr std::uint16_t kFill = 0x0123;

CImage16 Picture(int width, int height) {
    CImage16 picture;
    EXPECT_TRUE(picture.Create(width, height));
    picture.Fill(kFill);
    return picture;
}

std::uint16_t PixelAt(const CImage16& picture, int x, int y) {
    const std::uint8_t* p =
        picture.Pixels() + (static_cast<std::size_t>(y) * picture.Width() + x) * 2;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

TEST_F(ProseTextTest, RasterisesBaseColourPlusLevelInsideTheLines) {
    const std::string text = "Hello, world\nSecond line";
    const ProsePage page = Lay(latin_, text, Box(300, 96));
    ASSERT_EQ(page.lines.size(), 2u);
    constexpr std::uint16_t kBase = 0x0ABC;
    constexpr int kX = 5, kY = 4;
    CImage16 picture = Picture(320, 110);
    render::RasterizeProse(page, latin_, kBase, kX, kY, &picture);
    int inked = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint16_t v = PixelAt(picture, x, y);
            if (v == kFill) continue;
            ++inked;
            ASSERT_EQ(v & 0x0FFF, kBase) << x << "," << y;
            const int level = v >> 12;
            EXPECT_GE(level, 1);
            EXPECT_LE(level, 15);
            // Ink lies in a line's cell, within its width (a pixel of slack
            // for glyph sides past the pen).
            const int line = (y - kY) / page.linePitch;
            ASSERT_GE(y, kY);
            ASSERT_LT(line, 2);
            EXPECT_LT(y - kY - page.lines[static_cast<std::size_t>(line)].top, page.cellHeight);
            EXPECT_GE(x, kX - 1);
            EXPECT_LE(x, kX + page.lines[static_cast<std::size_t>(line)].width + 1);
        }
    }
    EXPECT_GT(inked, 100);
}

TEST_F(ProseTextTest, RasterisesNothingOutsideThePicture) {
    const std::string text = "Hello, world\nSecond line";
    const ProsePage page = Lay(latin_, text, Box(300, 96));
    // The reference: the page wholly inside a large picture at (200, 80).
    CImage16 large = Picture(700, 450);
    render::RasterizeProse(page, latin_, 0x0FFF, 200, 80, &large);
    struct Offset {
        int x, y;
    } offsets[] = {{-10, -5}, {15, 10}, {-60, 3}, {25, -30}, {-300, -300}, {5, 40}, {0, 0}};
    int inked = 0;
    for (const Offset& o : offsets) {
        SCOPED_TRACE(std::to_string(o.x) + "," + std::to_string(o.y));
        // A small picture sees the same pixels through a window, and nothing
        // wraps from one row into another.
        CImage16 small = Picture(40, 24);
        render::RasterizeProse(page, latin_, 0x0FFF, o.x, o.y, &small);
        for (int y = 0; y < small.Height(); ++y) {
            for (int x = 0; x < small.Width(); ++x) {
                const std::uint16_t v = PixelAt(small, x, y);
                ASSERT_EQ(v, PixelAt(large, 200 - o.x + x, 80 - o.y + y)) << x << "," << y;
                if (v != kFill) ++inked;
            }
        }
    }
    EXPECT_GT(inked, 0);
}

TEST_F(ProseTextTest, RasterisesAtThePagesSizeWhateverTheFontsSize) {
    const std::string text = "Sizes";
    const ProsePage small = Lay(latin_, text, Box(300, 96, 16, 16));
    const ProsePage large = Lay(latin_, text, Box(300, 96, 40, 40));
    CImage16 first = Picture(200, 60);
    CImage16 second = Picture(200, 60);
    render::RasterizeProse(small, latin_, 0x0FFF, 0, 0, &first);
    render::RasterizeProse(large, latin_, 0x0FFF, 0, 0, &second);
    EXPECT_EQ(latin_.CellHeight(), 40);
    CImage16 again = Picture(200, 60);
    render::RasterizeProse(small, latin_, 0x0FFF, 0, 0, &again);
    EXPECT_EQ(latin_.CellHeight(), 16);
    const std::size_t bytes = static_cast<std::size_t>(first.ByteSize());
    EXPECT_EQ(std::vector<std::uint8_t>(first.Pixels(), first.Pixels() + bytes),
              std::vector<std::uint8_t>(again.Pixels(), again.Pixels() + bytes));
    EXPECT_NE(std::vector<std::uint8_t>(first.Pixels(), first.Pixels() + bytes),
              std::vector<std::uint8_t>(second.Pixels(), second.Pixels() + bytes));
}

TEST(LocateFontForLanguageTest, FindsTheFamilyOrTheBestFontForTheLanguage) {
    struct Case {
        std::string language, family;
        bool found, exact;
        std::string expectedFamily;  // empty: not checked
    } cases[] = {
        {"en", "Liberation Sans", true, true, "Liberation Sans"},
        {"pt_BR", "Liberation Sans", true, true, "Liberation Sans"},
        {"ja", "IPAGothic", true, true, "IPAGothic"},
        {"ja", "", true, true, ""},
        {"en", "No Such Family Anywhere", true, false, ""},
        {"qq", "", false, false, ""},  // a language no font covers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + " / " + c.family);
        std::string why;
        const std::optional<render::LocatedFont> found =
            render::LocateFontForLanguage(c.language, c.family, &why);
        ASSERT_EQ(found.has_value(), c.found) << why;
        if (!found) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(found->exact, c.exact);
        EXPECT_EQ(why.empty(), c.exact);
        if (!c.expectedFamily.empty()) {
            EXPECT_EQ(found->family, c.expectedFamily);
        }
        ProseFont font;
        ASSERT_TRUE(font.Open(found->file, found->index, &why)) << why;
    }
    // The font found for Japanese alone has the glyphs of Japanese text.
    const auto japanese = render::LocateFontForLanguage("ja", "", nullptr);
    ASSERT_TRUE(japanese);
    ProseFont font;
    ASSERT_TRUE(font.Open(japanese->file, japanese->index, nullptr));
    ProsePage page;
    ASSERT_TRUE(render::LayoutProse(font, "日本語のかなカナ", Box(720), &page));
    ASSERT_EQ(page.glyphs.size(), 8u);
    for (const render::ProseGlyph& glyph : page.glyphs) EXPECT_NE(glyph.glyphId, 0u);
}

}  // namespace
