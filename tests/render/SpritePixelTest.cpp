// Sprites drawn into the logical picture and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "RenderFixture.h"
#include "render/Sprite.h"
#include "render/Texture.h"

namespace {

using SpritePixelTest = RenderFixture;

// An untextured 16 x 16 quad of one colour and alpha.
bool DrawPatch(RenderDevice* device, float x, float y, std::uint32_t rgb, int alpha, int blend) {
    // Each call builds a new local sprite, so its corner colours and alphas start from the
    // constructor's values, and the caller gets Draw's result to assert on.
    CSprite s;
    s.SetUntextured(x, y, 16, 16);
    s.SetColor(rgb);
    s.SetAlpha(alpha);
    s.SetBlendMode(blend);
    return s.Draw(device, x, y, 16, 16);
}

TEST_F(SpritePixelTest, BlendModesCombineWithTheBackground) {
    struct Case {
        const char* what;
        std::uint32_t background;
        std::uint32_t rgb;
        int alpha;
        int mode;
        Rgb expected;
    };
    // The expected values use alpha a = 128/255 over grey 64. Normal gives 255a + 64(1 - a) ≈ 160
    // red and 64(1 - a) ≈ 32 for green and blue. Shadow keeps only 64(1 - a) ≈ 32, or 200 ×
    // 127/255 ≈ 100 on the lighter grey. Additive gives 64 + 255a ≈ 192 red, leaves green and blue
    // at 64, and clamps 200 + 255 to 255.
    const Case cases[] = {
        {"normal", 0xFF404040u, 0xFF0000, 128, 0, {160, 32, 32}},
        {"normal opaque", 0xFF404040u, 0x00FF00, 255, 0, {0, 255, 0}},
        {"shadow adds no colour", 0xFF404040u, 0xFF0000, 128, 1, {32, 32, 32}},
        {"shadow black halves", 0xFFC8C8C8u, 0x000000, 128, 1, {100, 100, 100}},
        {"additive", 0xFF404040u, 0xFF0000, 128, 2, {192, 64, 64}},
        {"additive saturates", 0xFFC8C8C8u, 0xFFFFFF, 255, 2, {255, 255, 255}},
        {"additive alpha zero", 0xFF404040u, 0xFFFFFF, 0, 2, {64, 64, 64}},
    };
    // BeginScene and ClearTo run for each case, so every case starts from the bare background.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.BeginScene();
        ClearTo(c.background);
        ASSERT_TRUE(DrawPatch(&device_, 40, 40, c.rgb, c.alpha, c.mode));
        Capture();
        // (47, 47) lies inside the patch drawn at (40, 40) to (55, 55); a tolerance of 1 absorbs
        // the blend's rounding.
        EXPECT_PRED3(Near, At(47, 47), c.expected, 1);
    }
}

TEST_F(SpritePixelTest, AnOtherBlendValueKeepsWhatThePreviousSpriteLeft) {
    struct Case {
        const char* what;
        int previous;  // -1: no sprite before
        bool newFrame;
        Rgb expected;  // red at alpha 128 over 0x404040
    };
    // Each expectation matches the earlier case whose mode equals the previous sprite's, since
    // modes 7 and -3 reuse the mode that sprite left.
    const Case cases[] = {
        {"after additive", 2, false, {192, 64, 64}},
        {"after shadow", 1, false, {32, 32, 32}},
        {"after normal", 0, false, {160, 32, 32}},
        {"after additive of the last frame", 2, true, {192, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.BeginScene();
        ClearTo(0xFF404040u);
        // The earlier patch is blue and far from both probes, so only the blend mode it leaves
        // behind reaches the checked pixels.
        if (c.previous >= 0) DrawPatch(&device_, 200, 200, 0x0000FF, 255, c.previous);
        // Capturing and starting a new scene between the two sprites shows the remembered mode
        // outlives the frame.
        if (c.newFrame) {
            Capture();
            device_.BeginScene();
        }
        DrawPatch(&device_, 40, 40, 0xFF0000, 128, 7);
        // A stray value does not become the remembered state either.
        DrawPatch(&device_, 80, 40, 0xFF0000, 128, -3);
        Capture();
        EXPECT_PRED3(Near, At(47, 47), c.expected, 1);
        EXPECT_PRED3(Near, At(87, 47), c.expected, 1);
    }
}

// Nothing has been drawn on this fixture's device yet, so a stray mode of 99 blends like mode 0:
// the same 160, 32, 32 as the normal case.
TEST_F(SpritePixelTest, FreshDeviceBlendsNormallyForAStrayValue) {
    ClearTo(0xFF404040u);
    DrawPatch(&device_, 40, 40, 0xFF0000, 128, 99);
    Capture();
    EXPECT_PRED3(Near, At(47, 47), (Rgb{160, 32, 32}), 1);
}

TEST_F(SpritePixelTest, CornerColoursAndAlphasAreInterpolated) {
    CSprite colours;
    colours.SetUntextured(0, 0, 0, 0);
    const std::uint32_t rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Corner indices run top-left, top-right, bottom-left, bottom-right, as the four corner probes
    // below check.
    for (int i = 0; i < 4; ++i) colours.colour[i] = rgb[i];
    // SetUntextured was given 0 x 0, so Draw's own width and height decide the covered area.
    colours.Draw(&device_, 100, 100, 200, 200);

    CSprite alphas;
    alphas.SetUntextured(0, 0, 0, 0);
    // The left corners are opaque and the right ones clear, so the default white fades to black
    // across the quad.
    const int a[4] = {255, 0, 255, 0};
    for (int i = 0; i < 4; ++i) alphas.SetCornerAlpha(i, a[i]);
    // With the half-pixel corner shift the quad spans x = 399.5 to 600.5, 201 pixels, so the pixel
    // at x sees alpha 255 × (1 - (x - 399.5) / 201): about 254 at 400, 128 at 500 and 1 at 600.
    alphas.Draw(&device_, 400, 100, 201, 100);
    Capture();

    EXPECT_PRED3(Near, At(100, 100), (Rgb{255, 0, 0}), 3);
    EXPECT_PRED3(Near, At(299, 100), (Rgb{0, 255, 0}), 3);
    EXPECT_PRED3(Near, At(100, 299), (Rgb{0, 0, 255}), 3);
    EXPECT_PRED3(Near, At(299, 299), (Rgb{255, 255, 255}), 3);
    // The columns just outside the left and right edges stay black, so the quad covers exactly
    // columns 100 to 299.
    EXPECT_EQ(At(99, 100), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(300, 299), (Rgb{0, 0, 0}));

    EXPECT_PRED3(Near, At(400, 150), (Rgb{254, 254, 254}), 2);
    EXPECT_PRED3(Near, At(500, 150), (Rgb{128, 128, 128}), 2);
    EXPECT_PRED3(Near, At(600, 150), (Rgb{1, 1, 1}), 2);
}

TEST_F(SpritePixelTest, CornerColourModulatesTheTexel) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFC86432u; });
    CSprite s;
    // The texture is one colour, so whichever texels these coordinates pick give the same result.
    s.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    s.SetColor(0x80FF00);
    s.Draw(&device_, 10, 10, 16, 16);
    Capture();
    // (200, 100, 50) x (128, 255, 0) / 255
    EXPECT_PRED3(Near, At(18, 18), (Rgb{100, 100, 0}), 1);
}

// Every texel of the cell sheet differs from its neighbours.
std::uint32_t UniqueTexel(int x, int y) {
    // While x and y stay below 256, red holds x and green holds y, so a sample one texel off in
    // either direction changes the colour; blue adds a mix of both.
    return 0xFF000000u | (static_cast<std::uint32_t>(x) << 16) |
           (static_cast<std::uint32_t>(y) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
}
// The colour an opaque texel shows when drawn with the default white corner colour: the texel with
// its alpha byte dropped.
Rgb UniqueRgb(int x, int y) {
    std::uint32_t t = UniqueTexel(x, y);
    return Rgb{static_cast<int>((t >> 16) & 0xFF), static_cast<int>((t >> 8) & 0xFF),
               static_cast<int>(t & 0xFF)};
}

TEST_F(SpritePixelTest, A16By16CellLandsTexelForPixel) {
    struct Case {
        int column, row;
        int x, y;
    };
    // Each case is a 16 x 16 cell (column, row) and the pixel where its top-left lands. The cell
    // at (0, 0) sits on the picture's corner, so part of its ring falls off and is skipped by
    // outside.
    const Case cases[] = {{0, 0, 0, 0}, {3, 9, 37, 53}, {15, 15, 784, 584}, {7, 2, 400, 300}};
    ClearTo(0xFF010203u);
    auto texture = MakeTexture(kFormatA8R8G8B8, UniqueTexel);
    for (const Case& c : cases) {
        CSprite s;
        // u and v step 1/16 per cell, which the expected colours below read as 16 texels, so they
        // assume a 256-texel sheet.
        s.Set(0, 0, 0, 0, c.column / 16.0f, c.row / 16.0f, c.column / 16.0f + 1.0f / 16,
              c.row / 16.0f + 1.0f / 16, texture.get());
        s.Draw(&device_, static_cast<float>(c.x), static_cast<float>(c.y), 16, 16);
    }
    Capture();
    const Rgb background{1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        // Mismatches are counted rather than asserted per pixel, so a wrong cell yields one
        // failure.
        int wrong = 0;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i)
                if (At(c.x + i, c.y + j) != UniqueRgb(c.column * 16 + i, c.row * 16 + j)) ++wrong;
        EXPECT_EQ(wrong, 0);
        // The ring of pixels around the cell keeps the background.
        auto outside = [&](int x, int y) {
            return x < 0 || y < 0 || x >= RenderDevice::kWidth || y >= RenderDevice::kHeight;
        };
        int leaked = 0;
        // k runs from -1 to 16, so the ring on each of the four sides includes the corners.
        for (int k = -1; k <= 16; ++k) {
            for (auto [x, y] : {std::pair{c.x - 1, c.y + k}, std::pair{c.x + 16, c.y + k},
                                std::pair{c.x + k, c.y - 1}, std::pair{c.x + k, c.y + 16}})
                if (!outside(x, y) && At(x, y) != background) ++leaked;
        }
        EXPECT_EQ(leaked, 0);
    }
}

TEST_F(SpritePixelTest, RotatedQuadsMapTexelsExactly) {
    // A 100 x 50 picture at (200, 200) turned about its centre (249.5, 224.5).
    // Each case maps a pixel's offset from the centre (sx, sy) back to the
    // offset (dx, dy) inside the unturned picture.
    struct Case {
        float degrees;
        int left, top, width, height;  // pixels covered
        void (*back)(float sx, float sy, float* dx, float* dy);
    };
    // At 90 degrees the picture stands 50 wide and 100 tall about (249.5, 224.5). It covers x
    // 224.5 to 274.5 and y 174.5 to 274.5, hence pixels 225 to 274 across and 175 to 274 down.
    const Case cases[] = {
        {0, 200, 200, 100, 50,
         [](float sx, float sy, float* dx, float* dy) { *dx = sx, *dy = sy; }},
        {90, 225, 175, 50, 100,
         [](float sx, float sy, float* dx, float* dy) { *dx = sy, *dy = -sx; }},
        {180, 200, 200, 100, 50,
         [](float sx, float sy, float* dx, float* dy) { *dx = -sx, *dy = -sy; }},
        {270, 225, 175, 50, 100,
         [](float sx, float sy, float* dx, float* dy) { *dx = -sy, *dy = sx; }},
    };
    auto texture = MakeTexture(kFormatA8R8G8B8, UniqueTexel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        device_.BeginScene();
        ClearTo(0xFF010203u);
        CSprite s;
        // u and v span 100/256 and 50/256, one texel per pixel on the 256-texel sheet the expected
        // colours assume.
        s.Set(0, 0, 0, 0, 0, 0, 100.0f / 256, 50.0f / 256, texture.get());
        s.DrawRotated(&device_, 200, 200, 100, 50, c.degrees);
        Capture();
        int wrong = 0;
        for (int py = c.top; py < c.top + c.height; ++py) {
            for (int px = c.left; px < c.left + c.width; ++px) {
                float dx = 0, dy = 0;
                c.back(px - 249.5f, py - 224.5f, &dx, &dy);
                // Adding half the picture size turns a centre offset into a texel position, and
                // floor picks the texel. For example, at 0 degrees pixel 200 gives sx = -49.5, and
                // dx + 50 = 0.5 gives texel 0.
                int tx = static_cast<int>(std::floor(dx + 50)),
                    ty = static_cast<int>(std::floor(dy + 25));
                if (At(px, py) != UniqueRgb(tx, ty)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        const Rgb background{1, 2, 3};
        // One pixel outside each side of the covered box must keep the background.
        EXPECT_EQ(At(c.left - 1, c.top + 10), background);
        EXPECT_EQ(At(c.left + c.width, c.top + 10), background);
        EXPECT_EQ(At(c.left + 10, c.top - 1), background);
        EXPECT_EQ(At(c.left + 10, c.top + c.height), background);
    }
}

TEST_F(SpritePixelTest, DepthTestFollowsTheSpriteDepth) {
    struct Case {
        const char* what;
        bool firstTest;
        float firstZ;
        bool secondTest;
        float secondZ;
        bool secondShows;
    };
    const Case cases[] = {
        {"off: later covers nearer", false, 0.5f, false, 0.9f, true},
        {"on: farther is hidden", true, 0.5f, true, 0.9f, false},
        {"on: equal depth covers", true, 0.9f, true, 0.9f, true},
        {"on: nearer covers", true, 0.9f, true, 0.5f, true},
        {"first drawn without test writes no depth", false, 0.5f, true, 0.9f, true},
        {"second drawn without test ignores depth", true, 0.5f, false, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.BeginScene();
        ClearTo(0xFF000000u);
        // The depth test is device state, while SetDepth is a CSprite static, so the depth set
        // here applies to the sprites drawn after it.
        device_.SetDepthTest(c.firstTest);
        CSprite::SetDepth(c.firstZ);
        DrawPatch(&device_, 10, 10, 0xFF0000, 255, 0);
        device_.SetDepthTest(c.secondTest);
        CSprite::SetDepth(c.secondZ);
        DrawPatch(&device_, 10, 10, 0x00FF00, 255, 0);
        Capture();
        // Green at the overlap means the second patch passed the depth test; red means it was
        // rejected.
        EXPECT_EQ(At(17, 17), c.secondShows ? (Rgb{0, 255, 0}) : (Rgb{255, 0, 0}));
    }
    // The comma expression calls BeginScene and then reads the flag, so after a new scene the
    // depth test reads as off.
    EXPECT_FALSE((device_.BeginScene(), device_.DepthTest()));
}

TEST_F(SpritePixelTest, GlyphCellsOfFourBitAlphaTakeTheSpriteColour) {
    // Columns of 16 texels with alpha levels 0..15 of white.
    auto glyphs = MakeTexture(kFormatA4R4G4B4, [](int x, int) {
        // In A4R4G4B4 the alpha nibble here is x / 16, so each 16-texel column holds one level,
        // and all colour nibbles are F.
        return static_cast<std::uint32_t>(((x / 16) << 12) | 0x0FFF);
    });
    ClearTo(0xFF000040u);
    CSprite s;
    // u spans the whole sheet over 256 pixels, one texel per pixel, while v covers one sixteenth
    // of it.
    s.Set(0, 0, 0, 0, 0, 0, 1, 1.0f / 16, glyphs.get());
    s.SetColor(0xFFFF00);
    s.Draw(&device_, 0, 300, 256, 16);
    Capture();
    for (int level : {0, 4, 8, 15}) {
        SCOPED_TRACE(level);
        // A 4-bit level expands by 17 to 8 bits. Level 8 gives a = 136/255 ≈ 0.533, so yellow over
        // blue 64 gives red and green 136 and blue 64 × 0.467 ≈ 30.
        const double a = level * 17 / 255.0;
        const Rgb expected{static_cast<int>(std::lround(255 * a)),
                           static_cast<int>(std::lround(255 * a)),
                           static_cast<int>(std::lround(64 * (1 - a)))};
        // level × 16 + 8 is the middle of that level's column, and y 308 is the middle of the
        // 16-pixel row drawn at 300.
        EXPECT_PRED3(Near, At(level * 16 + 8, 308), expected, 1);
    }
}

}  // namespace
