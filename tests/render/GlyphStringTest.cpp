// Choice text lines on the headless device: cell placement, the 63-character
// limit and cells rebuilt over an older text.
#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "render/GlyphString.h"

namespace {

class GlyphStringTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        line_.Init(&device_);
        line_.SetPosition(100, 50);
    }
    void TearDown() override {
        line_.Release();
        RenderFixture::TearDown();
    }
    // Draws the line over black and reads the picture back.
    void Show() {
        ClearTo(0xFF000000);
        line_.Draw();
        Capture();
    }
    // Lit pixels in the columns [x0, x1) of the line's 32 rows.
    int Lit(int x0, int x1) const {
        int n = 0;
        for (int y = 50; y < 82; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y).r > 40;
        return n;
    }

    CGlyphString line_;
};

TEST_F(GlyphStringTest, TakesAtMost63Characters) {
    struct Case {
        std::string text;
        int result, count, width;
    } cases[] = {
        {std::string(63, 'A'), 0, 63, 63 * 28},
        {std::string(64, 'A'), -1, -1, 0},
        {std::string(126, '\x82'), 0, 63, 63 * 28},  // 63 two-byte characters
        {"A\xB1"
         "B",
         0, 2, 56},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_.SetText(c.text), c.result) << c.text.size();
        EXPECT_EQ(line_.Count(), c.count);
        EXPECT_EQ(line_.Width(), c.width);
    }
    // A refused text draws nothing, even over a built one.
    ASSERT_EQ(line_.SetText("AAAA"), 0);
    line_.Build();
    line_.SetText(std::string(64, 'A'));
    Show();
    EXPECT_EQ(Lit(0, 800), 0);
}

TEST_F(GlyphStringTest, CellsAdvanceBy28AndASpaceLeavesAGap) {
    ASSERT_EQ(line_.SetText("\x81\xA1\x81\xA1\x81\xA1"), 0);  // three filled squares
    line_.Build();
    Show();
    for (int i = 0; i < 3; ++i) EXPECT_GT(Lit(100 + 28 * i + 4, 100 + 28 * i + 20), 100) << i;
    // The middle cell already held a glyph; the space must clear it.
    ASSERT_EQ(line_.SetText("\x81\xA1 \x81\xA1"), 0);
    line_.Build();
    Show();
    EXPECT_GT(Lit(104, 120), 100);
    EXPECT_EQ(Lit(132, 156), 0);  // between the neighbours' overlaps
    EXPECT_GT(Lit(160, 176), 100);
}

TEST_F(GlyphStringTest, BuildsExternalGlyphsAndStopsAtAControlByte) {
    render::ExternalGlyphTable table{};
    // Glyph 1 (grid row 0, column 1): its top-left 4 x 4 pixels opaque.
    for (int y = 0; y < 4; ++y)
        for (int x = 32; x < 36; ++x) table[static_cast<std::size_t>(y) * 64 + x / 2] = 0xFF;
    line_.SetExternalGlyphs(&table);
    ASSERT_EQ(line_.SetText("A\x87\x41"), 0);
    line_.Build();
    Show();
    for (int y = 50; y < 54; ++y)
        for (int x = 128; x < 132; ++x) EXPECT_EQ(At(x, y), (Rgb{255, 255, 255})) << x << "," << y;
    EXPECT_EQ(Lit(132, 156), 0);
    // A byte below 0x14 ends the build: nothing of the older glyph shows.
    ASSERT_EQ(line_.SetText("A\x01\x87\x41"), 0);
    line_.Build();
    Show();
    EXPECT_GT(Lit(100, 124), 20);
    EXPECT_EQ(Lit(128, 200), 0);
}

}  // namespace
