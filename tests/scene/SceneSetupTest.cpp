// Scene set-up and the tile layout of both layers: every picture pixel must
// land on its own screen pixel.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "app/Log.h"

namespace {

using SceneSetupTest = SceneFixture;

// The pattern pixel is split into its colour channels and its alpha is dropped, to compare with
// At().
Rgb PatternRgb(int x, int y) {
    const std::uint32_t v = PatternPixel(x, y);
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>(v & 0xFF)};
}

TEST_F(SceneSetupTest, SetUpLogsItsTimesAndLeavesTheSceneEmpty) {
    // Constructing the game object and its scene layers is expected to log both of these lines.
    EXPECT_TRUE(Logged("BG_INIT "));
    EXPECT_TRUE(Logged("CHR_INIT "));
    // A fresh slot is hidden, has its shadow on and sits at position 0 on channel 0. Its shadow
    // tiles start with blend mode 1 and its figure tiles with blend mode 0.
    for (const ChrSlot& slot : adv_->Scene.chr) {
        EXPECT_FALSE(slot.visible);
        EXPECT_TRUE(slot.shadow);
        EXPECT_EQ(slot.position, 0);
        EXPECT_EQ(slot.current, 0);
        EXPECT_EQ(slot.channels[0].shadowTiles[0].blendMode, 1);
        EXPECT_EQ(slot.channels[0].tiles[0].blendMode, 0);
    }
    StepAndCapture(16);
    EXPECT_EQ(At(400, 300), (Rgb{0, 0, 0}));
}

TEST_F(SceneSetupTest, BackgroundTilesPutEveryPixelInPlace) {
    ShowBackground("pattern.png");
    StepAndCapture(16);
    int wrong = 0;
    // All 800 x 600 pixels are checked. Only the first five mismatches are reported, but wrong
    // counts every one.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (!(At(x, y) == PatternRgb(x, y)) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

TEST_F(SceneSetupTest, CharacterTilesPutEveryPixelInPlace) {
    ShowCharacter("B", "pattern.png", 1);  // left edge at x 0
    StepAndCapture(16);
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // The pattern character is opaque over its whole 512 columns. Columns from 512 on keep
            // the black clear colour.
            const Rgb expected = x < 512 ? PatternRgb(x, y) : Rgb{0, 0, 0};
            if (!(At(x, y) == expected) && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SceneSetupTest, APictureOfAnotherSizeShowsWhatFits) {
    ShowBackground("small.png");  // 100 x 40
    StepAndCapture(16);
    // The 100 x 40 picture covers only columns 0 to 99 and rows 0 to 39, so the pixels just past
    // each edge stay black.
    EXPECT_EQ(At(99, 39), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(100, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(10, 40), (Rgb{0, 0, 0}));
}

}  // namespace
