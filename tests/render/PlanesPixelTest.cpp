// Pictures kept as Y, U, V planes (movie pictures) drawn through the plane
// program: the MPEG-1 limited-range conversion, the half-size chroma planes
// lining up with the luma texels, the sprite's colour, alpha and blend, and
// the order against quads queued around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "render/QuadBatch.h"
#include "render/Sprite.h"
#include "render/Texture.h"

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// Limited-range values of known colours (BT.601, rounded as an encoder does).
struct ColourCase {
    const char* name;
    Yuv yuv;
    Rgb expected;
};
const ColourCase kColours[] = {
    {"red", {81, 90, 240}, {255, 0, 0}},
    {"green", {145, 54, 34}, {0, 255, 0}},
    {"blue", {41, 240, 110}, {0, 0, 255}},
    {"grey", {126, 128, 128}, {128, 128, 128}},
    {"black", {16, 128, 128}, {0, 0, 0}},
    {"white", {235, 128, 128}, {255, 255, 255}},
    {"below black clamps", {0, 128, 128}, {0, 0, 0}},
};

class PlanesPixelTest : public RenderFixture {
  protected:
    // A 16 x 16 luma texture and 8 x 8 chroma textures; each 2 x 2 block of
    // luma texels and its one chroma texel take the colour of `colourOf`
    // (called with the chroma texel's column and row).
    template <typename ColourFn>
    void MakePlanes(ColourFn colourOf) {
        std::vector<std::uint8_t> y(16 * 16), u(8 * 8), v(8 * 8);
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col) y[row * 16 + col] = colourOf(col / 2, row / 2).y;
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                u[row * 8 + col] = colourOf(col, row).u;
                v[row * 8 + col] = colourOf(col, row).v;
            }
        }
        const std::vector<std::uint8_t>* data[3] = {&y, &u, &v};
        for (int p = 0; p < 3; ++p) {
            planes_[p] = std::make_unique<CTexture>();
            const int size = p == 0 ? 16 : 8;
            ASSERT_TRUE(planes_[p]->Create(&device_, size, size, kFormatL8));
            ASSERT_EQ(planes_[p]->Upload(data[p]->data()), 0);
        }
    }

    YuvPlanes Planes() const { return {planes_[0].get(), planes_[1].get(), planes_[2].get()}; }

    // The whole picture drawn 8 pixels per luma texel at (0, 0).
    bool DrawPicture(CSprite* sprite) {
        return sprite->DrawPlanes(&device_, Planes(), 0, 0, 128, 128);
    }

    std::unique_ptr<CTexture> planes_[3];
};

// Every case in its own 2 x 2 luma block, so a chroma plane read at the
// wrong place shows another case's colour.
TEST_F(PlanesPixelTest, KnownColoursConvertWithTheLimitedRangeMatrix) {
    constexpr int kCount = sizeof kColours / sizeof kColours[0];
    MakePlanes([](int col, int row) {
        const int index = (row * 8 + col) % kCount;
        return kColours[index].yuv;
    });
    CSprite sprite;
    sprite.Set(0, 0, 128, 128, 0, 0, 1, 1, nullptr);
    ASSERT_TRUE(DrawPicture(&sprite));
    Capture();
    for (int block = 0; block < 64; ++block) {
        const ColourCase& c = kColours[block % kCount];
        SCOPED_TRACE(c.name);
        const int x = (block % 8) * 16, y = (block / 8) * 16;
        EXPECT_PRED3(Near, At(x + 1, y + 1), c.expected, 2);
        EXPECT_PRED3(Near, At(x + 14, y + 14), c.expected, 2);
    }
}

// The used part of the planes: texture coordinates 0..0.5 show the top-left
// quarter, on the luma and the chroma planes alike.
TEST_F(PlanesPixelTest, UsedPartCoordinatesApplyToAllThreePlanes) {
    MakePlanes([](int col, int row) {
        return (col < 4 && row < 4) ? kColours[0].yuv : kColours[2].yuv;  // red, blue
    });
    CSprite sprite;
    sprite.Set(0, 0, 128, 128, 0, 0, 0.5f, 0.5f, nullptr);
    ASSERT_TRUE(DrawPicture(&sprite));
    Capture();
    for (int y : {0, 64, 127})
        for (int x : {0, 64, 127}) EXPECT_PRED3(Near, At(x, y), (Rgb{255, 0, 0}), 2);
}

TEST_F(PlanesPixelTest, SpriteColourAlphaAndBlendApply) {
    struct Case {
        const char* what;
        std::uint32_t background;
        std::uint32_t colour;
        int alpha;
        int mode;
        Rgb expected;
    };
    // The picture is mid grey (128).
    const Case cases[] = {
        {"normal half alpha over black", 0xFF000000u, 0xFFFFFF, 128, 0, {64, 64, 64}},
        {"corner colour tints", 0xFF000000u, 0xFF0000, 255, 0, {128, 0, 0}},
        {"shadow darkens by alpha only", 0xFFC8C8C8u, 0xFFFFFF, 128, 1, {100, 100, 100}},
        {"additive", 0xFF404040u, 0xFFFFFF, 128, 2, {128, 128, 128}},
    };
    MakePlanes([](int, int) { return kColours[3].yuv; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.BeginScene();
        ClearTo(c.background);
        CSprite sprite;
        sprite.Set(0, 0, 128, 128, 0, 0, 1, 1, nullptr);
        sprite.SetColor(c.colour);
        sprite.SetAlpha(c.alpha);
        sprite.SetBlendMode(c.mode);
        ASSERT_TRUE(DrawPicture(&sprite));
        Capture();
        EXPECT_PRED3(Near, At(64, 64), c.expected, 2);
    }
}

// A quad queued before the picture lies under it, one added after lies over
// it, and nothing of the queue is lost or reordered.
TEST_F(PlanesPixelTest, KeepsDrawOrderWithQueuedQuads) {
    MakePlanes([](int, int) { return kColours[3].yuv; });
    QuadBatch& quads = device_.Quads();
    quads.AddRect(0, 0, 64, 64, 0xFFFF0000u, QuadBlend::Normal);
    CSprite sprite;
    sprite.Set(0, 0, 128, 128, 0, 0, 1, 1, nullptr);
    sprite.SetAlpha(128);
    ASSERT_TRUE(DrawPicture(&sprite));
    quads.AddRect(96, 96, 64, 64, 0xFF0000FFu, QuadBlend::Normal);
    Capture();
    EXPECT_PRED3(Near, At(32, 32), (Rgb{191, 64, 64}), 2);  // grey half over red
    EXPECT_PRED3(Near, At(80, 80), (Rgb{64, 64, 64}), 2);   // grey half over black
    EXPECT_PRED3(Near, At(120, 120), (Rgb{0, 0, 255}), 0);  // blue over the picture
    EXPECT_PRED3(Near, At(150, 150), (Rgb{0, 0, 255}), 0);
}

TEST_F(PlanesPixelTest, MissingPlanesDrawNothing) {
    MakePlanes([](int, int) { return kColours[5].yuv; });
    CSprite sprite;
    sprite.Set(0, 0, 128, 128, 0, 0, 1, 1, nullptr);
    ASSERT_TRUE(
        sprite.DrawPlanes(&device_, YuvPlanes{planes_[0].get(), nullptr, nullptr}, 0, 0, 128, 128));
    planes_[1]->Release();
    ASSERT_TRUE(DrawPicture(&sprite));
    Capture();
    EXPECT_PRED3(Near, At(64, 64), (Rgb{0, 0, 0}), 0);
}

}  // namespace
