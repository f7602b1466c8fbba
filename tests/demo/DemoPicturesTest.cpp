// The demo's pictures as the build packs them, where the engine cuts pieces
// out of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "resource/Image.h"
#include "resource/PackArchive.h"

namespace {

// The alpha of pixel (x, y): the pixels are blue, green, red, alpha.
int AlphaAt(const CImage32& picture, int x, int y) {
    return picture.Pixels()[(static_cast<std::size_t>(y) * picture.Width() + x) * 4 + 3];
}

// The question boxes cut the yes button (row 0) and the no button (row 1)
// out of system picture 3 as 128 x 32 pieces, the hovered form to the right.
// Each piece holds its whole button: drawn across the piece's middle, clear
// along all four edges, so that no part of it is cut off and nothing of a
// neighbouring shape shows.
TEST(DemoPictures, TheYesAndNoButtonsAreWholeInTheirPieces) {
    PackArchive pack;
    ASSERT_TRUE(pack.Open((std::filesystem::path(ADVPLAY_DEMO_GAME) / "system.pkd").string()));
    CImage32 sheet;
    ASSERT_EQ(sheet.LoadPngFromPack("SYSTEM\\systex3.png", &pack), 0);
    ASSERT_EQ(sheet.Width(), 256);
    ASSERT_EQ(sheet.Height(), 256);
    for (int row = 0; row < 2; ++row)
        for (int state = 0; state < 2; ++state) {
            SCOPED_TRACE("row " + std::to_string(row) + ", state " + std::to_string(state));
            const int left = 128 * state, top = 32 * row;
            for (int x = left; x < left + 128; ++x) {
                EXPECT_EQ(AlphaAt(sheet, x, top), 0) << "top edge at x " << x;
                EXPECT_EQ(AlphaAt(sheet, x, top + 31), 0) << "bottom edge at x " << x;
            }
            for (int y = top; y < top + 32; ++y) {
                EXPECT_EQ(AlphaAt(sheet, left, y), 0) << "left edge at y " << y;
                EXPECT_EQ(AlphaAt(sheet, left + 127, y), 0) << "right edge at y " << y;
            }
            // Drawn from near the left end to near the right along the
            // middle, and from near the top to near the bottom.
            const int points[][2] = {{8, 16}, {64, 16}, {119, 16}, {64, 4}, {64, 27}};
            for (const auto& [x, y] : points)
                EXPECT_EQ(AlphaAt(sheet, left + x, top + y), 255) << x << ", " << y;
        }
}

}  // namespace
