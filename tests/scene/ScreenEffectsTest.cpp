// The pure rules under the screen effects: the grid patterns of the wipes
// and pages, the corner alphas of the cover tiles, the quake's offsets and
// the raster's row offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "SceneFixture.h"
#include "scene/ScreenEffects.h"

namespace {

TEST(ScreenEffects, GridPatternsStartEachTileWhereItsTurnComes) {
    struct Case {
        bool diagonal, incoming;
        int c, r;
        float value;
    } cases[] = {
        // Three bands: outer rows from the right, middle rows from the left.
        {false, true, 49, 0, 255},
        {false, true, 0, 0, 745},
        {false, true, 0, 11, 745},
        {false, true, 0, 12, 255},
        {false, true, 49, 25, 745},
        {false, true, 0, 26, 745},
        {false, true, 49, 37, 255},
        {false, false, 49, 0, 0},
        {false, false, 0, 0, -490},
        {false, false, 0, 12, 0},
        {false, false, 49, 12, -490},
        {false, false, 10, 30, -390},
        // Diagonal: the top-left tile first, the bottom-right last.
        {true, true, 0, 0, 255},
        {true, true, 49, 37, 1115},
        {true, true, 3, 4, 325},
        {true, false, 0, 0, 0},
        {true, false, 49, 37, -860},
        {true, false, 3, 4, -70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.diagonal ? "diagonal" : "bands")
                                        << (c.incoming ? " in " : " out ") << c.c << "," << c.r);
        WipeGrid grid;
        if (c.diagonal)
            scene::FillDiagonal(grid, c.incoming);
        else
            scene::FillThreeBand(grid, c.incoming);
        EXPECT_EQ(grid.values[c.r][c.c], c.value);
    }
}

TEST(ScreenEffects, GridSpansCoverEveryTileInTheirTime) {
    // The rates 755 / t and 1135 / t move every incoming tile below 0 and
    // every outgoing tile above 255 by the end of t ms.
    for (bool diagonal : {false, true}) {
        const float span = diagonal ? 1135.0f : 755.0f;
        for (bool incoming : {false, true}) {
            WipeGrid grid;
            if (diagonal)
                scene::FillDiagonal(grid, incoming);
            else
                scene::FillThreeBand(grid, incoming);
            for (const auto& row : grid.values)
                for (float v : row) {
                    if (incoming)
                        EXPECT_LE(v - span, 0.0f);
                    else
                        EXPECT_GE(v + span, 255.0f);
                }
        }
    }
}

TEST(ScreenEffects, CoverCornersTakeTheNeighboursAndKeepWhatHasNone) {
    WipeGrid grid;
    for (int r = 0; r < kBgRows; ++r)
        for (int c = 0; c < kBgColumns; ++c) grid.values[r][c] = static_cast<float>(c + 2 * r);
    int alpha[4] = {-1, -1, -1, -1};
    scene::CoverCorners(grid, 3, 4, alpha);
    EXPECT_EQ(alpha[0], 11);
    EXPECT_EQ(alpha[1], 12);  // right
    EXPECT_EQ(alpha[2], 13);  // below
    EXPECT_EQ(alpha[3], 14);  // below right

    // The last column keeps the right-hand corners of the tile before it.
    scene::CoverCorners(grid, 48, 4, alpha);
    scene::CoverCorners(grid, 49, 4, alpha);
    EXPECT_EQ(alpha[0], 57);
    EXPECT_EQ(alpha[1], 57);  // from tile 48
    EXPECT_EQ(alpha[2], 59);
    EXPECT_EQ(alpha[3], 59);  // from tile 48
    // The last row keeps the lower corners.
    scene::CoverCorners(grid, 4, 37, alpha);
    EXPECT_EQ(alpha[0], 78);
    EXPECT_EQ(alpha[1], 79);
    EXPECT_EQ(alpha[2], 59);
    EXPECT_EQ(alpha[3], 59);
}

TEST(ScreenEffects, CoverCornersTruncateTowardZeroAndClamp) {
    WipeGrid grid;
    grid.values[0][0] = 254.9f;
    grid.values[0][1] = -0.9f;
    grid.values[1][0] = 1000.0f;
    grid.values[1][1] = -5000.0f;
    int alpha[4] = {};
    scene::CoverCorners(grid, 0, 0, alpha);
    EXPECT_EQ(alpha[0], 254);
    EXPECT_EQ(alpha[1], 0);
    EXPECT_EQ(alpha[2], 255);
    EXPECT_EQ(alpha[3], 0);
}

TEST(ScreenEffects, TruncStaysInRange) {
    EXPECT_EQ(scene::Trunc(-3.7f), -3);
    EXPECT_EQ(scene::Trunc(3.7f), 3);
    EXPECT_EQ(scene::Trunc(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(scene::Trunc(1e30f), 2000000000);
    EXPECT_EQ(scene::Trunc(-std::numeric_limits<float>::infinity()), -2000000000);
}

TEST(ScreenEffects, QuakeOffsetsTurnInWholeRadiansAndShrink) {
    // 1000 ms: 20 x 360 x e / 1000 degrees, whole radians by 180.
    struct Case {
        int elapsed, offset;
    } cases[] = {{0, 8}, {16, 7}, {32, 4}, {48, 4}, {64, -3}, {96, -7}, {144, 1}, {500, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(scene::QuakeOffset(c.elapsed, 1000), c.offset) << c.elapsed;
    // Never beyond the shrinking size.
    for (int e = 0; e < 1000; e += 16)
        EXPECT_LE(std::abs(scene::QuakeOffset(e, 1000)), 8 - 8 * e / 1000 + 1) << e;
    // A very long quake does not overflow the angle.
    const int late = scene::QuakeOffset(2000000000, 2100000000);
    EXPECT_LE(std::abs(late), 1);
}

TEST(ScreenEffects, RasterRowsFollowTheSineOfFrequencyAndPhase) {
    const float phase = scene::RasterPhase(296.0f + 3 * 360.0f);
    EXPECT_FLOAT_EQ(phase, 296.0f);
    struct Case {
        int row;
        float offset;
    } cases[] = {{0, -7.190f}, {1, 3.507f}, {2, 7.190f}, {3, -3.507f}, {4, -7.190f}};
    for (const Case& c : cases)
        EXPECT_NEAR(scene::RasterRowOffset(c.row, 90.0f, phase, 8000.0f), c.offset, 0.01f) << c.row;
    // No amplitude, no wave; a negative remaining time keeps its sign.
    EXPECT_EQ(scene::RasterRowOffset(5, 90.0f, phase, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(scene::RasterPhase(-10.0f), -10.0f);
}

// The effects' frame steps on a scene of their own: the background and
// character layers of the fixture, the overlay and the raster step drawn as
// the story frame draws them.
class ScreenEffectsScene : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        adv_->BlackSprite.SetUntextured(0, 0, 8, 8);
        adv_->BlackSprite.SetColor(0x000000);
        adv_->BlackSprite.SetDevice(&device_);
    }
    // One frame: the layers, then the overlay and the raster step.
    void Frame(int ms) {
        Step(ms);
        if (adv_->Effects.cover.active) adv_->DrawScreenOverlay();
        if (adv_->Effects.raster.background || adv_->Effects.raster.allLayers) adv_->StepRaster();
    }
};

TEST_F(ScreenEffectsScene, PageOutEmptiesTheSceneUnderABlackCover) {
    ShowBackground("red.png");
    ShowCharacter("A", "girl.png", 1);
    adv_->TextWindowOn = true;
    adv_->TextBox.SetAlpha(255);
    Run("@effect_page_out 0");
    EXPECT_TRUE(adv_->Busy);
    EXPECT_EQ(adv_->AdvState, 4);
    Frame(16);
    Capture();
    EXPECT_TRUE(Near(At(400, 300), Rgb{0, 0, 0}, 2));  // covered at once
    EXPECT_FALSE(adv_->Busy);
    EXPECT_EQ(adv_->AdvState, 0);
    EXPECT_TRUE(adv_->Effects.cover.active);
    EXPECT_EQ(adv_->Effects.cover.kind, 3);
    EXPECT_FALSE(adv_->TextWindowOn);
    EXPECT_EQ(adv_->TextBox.Alpha(), 0);
    const ChrSlot& girl = adv_->Scene.chr[0];
    EXPECT_TRUE(girl.channels[girl.current].fileName.empty());
    // The fixture has no blank picture: its failure is logged and the
    // background stays as it was.
    EXPECT_TRUE(Logged("SYSTEM\\blank.png"));
    // Kind 3 now follows the last colour fade's value, 0 here: the scene
    // shows again, without the girl.
    Frame(16);
    Capture();
    EXPECT_TRUE(Near(At(256, 400), Rgb{255, 0, 0}, 2));
}

TEST_F(ScreenEffectsScene, AnEffectsEndReturnsOnlyTheTransitionWait) {
    // The end of each of these clears the busy flag; a page or a choice
    // that the script reached meanwhile keeps its state.
    for (const char* line : {"@bg_wipe3 0", "@all_raster 10,2,0,0", "@effect_wipe3_in 0"}) {
        SCOPED_TRACE(line);
        Run(line);
        adv_->AdvState = 5;
        for (int frame = 0; frame < 3 && adv_->Busy; ++frame) Frame(16);
        EXPECT_FALSE(adv_->Busy);
        EXPECT_EQ(adv_->AdvState, 5);
        EXPECT_FALSE(adv_->Effects.wipe.bgActive);
        EXPECT_FALSE(adv_->Effects.raster.background || adv_->Effects.raster.allLayers);
        EXPECT_FALSE(adv_->Effects.cover.active);
    }
}

TEST_F(ScreenEffectsScene, BackgroundWipeEndsOnTheNewPictureFullyOpaque) {
    ShowBackground("red.png");
    Run("@bg_load blue.png");
    Run("@bg_wipe3 160");
    // 755 / 160 per ms: 75 a frame of 16 ms. The middle band's left tiles
    // (255 at column 0) clear first, the outer bands' right ones.
    for (int frame = 0; frame < 4; ++frame) Frame(16);
    Capture();
    EXPECT_TRUE(Near(At(8, 300), Rgb{0, 0, 255}, 2));
    EXPECT_TRUE(Near(At(792, 8), Rgb{0, 0, 255}, 2));
    EXPECT_TRUE(Near(At(792, 300), Rgb{255, 0, 0}, 2));
    EXPECT_TRUE(Near(At(8, 8), Rgb{255, 0, 0}, 2));
    const int frames = FramesUntilIdle(16);
    EXPECT_EQ(frames, 7);  // the remaining time is below 0 after 11 frames
    StepAndCapture(16);
    EXPECT_TRUE(Near(At(8, 8), Rgb{0, 0, 255}, 2));
    EXPECT_TRUE(Near(At(792, 300), Rgb{0, 0, 255}, 2));
    for (const BgChannel& channel : adv_->Scene.bg.channels)
        for (const CSprite& tile : channel.tiles) ASSERT_EQ(tile.alpha[0], 255);
}

}  // namespace
