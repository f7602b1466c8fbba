// Sprite state and vertex building; no drawing needed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/Log.h"
#include "render/Sprite.h"

namespace {

using Corners = std::array<int, 4>;

// Gathers the four corner alphas so a single EXPECT_EQ compares them all.
Corners Alphas(const CSprite& s) {
    return {s.alpha[0], s.alpha[1], s.alpha[2], s.alpha[3]};
}

TEST(SpriteTest, AlphaSettersClampToByteRange) {
    struct Case {
        const char* what;
        Corners start;
        // Lambdas that call a void setter use the comma operator to return -1, which the returned
        // field then expects.
        int (*op)(CSprite&);  // returns AddAlpha's result, or -1
        Corners expected;
        int returned;
    };
    // In both AddAlpha cases the expected return equals corner 0's clamped result. 10 - 20 clamps
    // to 0 while 255 - 20 gives 235, and adding 2147483647 to 10 through 40 must end at 255 in
    // every corner.
    const Case cases[] = {
        {"SetAlpha above",
         {1, 2, 3, 4},
         [](CSprite& s) { return s.SetAlpha(300), -1; },
         {255, 255, 255, 255},
         -1},
        {"SetAlpha below",
         {1, 2, 3, 4},
         [](CSprite& s) { return s.SetAlpha(-5), -1; },
         {0, 0, 0, 0},
         -1},
        {"SetCornerAlpha",
         {9, 9, 9, 9},
         [](CSprite& s) { return s.SetCornerAlpha(2, 999), -1; },
         {9, 9, 255, 9},
         -1},
        {"AddAlpha down",
         {10, 255, 255, 255},
         [](CSprite& s) { return s.AddAlpha(-20); },
         {0, 235, 235, 235},
         0},
        {"AddAlpha huge",
         {10, 20, 30, 40},
         [](CSprite& s) { return s.AddAlpha(2147483647); },
         {255, 255, 255, 255},
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite s;
        // Start values go straight into the public array, so only op does any clamping.
        for (int k = 0; k < 4; ++k) s.alpha[k] = c.start[k];
        EXPECT_EQ(c.op(s), c.returned);
        EXPECT_EQ(Alphas(s), c.expected);
    }
}

TEST(SpriteTest, CornerOutsideTheQuadIsLoggedAndIgnored) {
    app::gLog.Clear();
    CSprite s;
    s.SetAlpha(7);
    // Indices 4 and -1 lie outside 0 to 3; each logs one line and changes no corner.
    s.SetCornerAlpha(4, 100);
    s.SetCornerAlpha(-1, 100);
    EXPECT_EQ(Alphas(s), (Corners{7, 7, 7, 7}));
    ASSERT_EQ(app::gLog.Lines().size(), 2u);
    EXPECT_NE(app::gLog.Lines()[0].find("corner 4 does not exist"), std::string::npos);
}

TEST(SpriteTest, SetAndSetUntexturedDefaults) {
    CSprite s;
    s.SetColor(0xAB123456u);
    // SetColor keeps only the low 24 bits, so 0xAB123456 stores 0x123456.
    EXPECT_EQ(s.colour[3], 0x123456u);
    s.SetAlpha(3);
    s.SetBlendMode(2);
    s.specular[1] = 5;
    int dummy = 0;
    // tex serves only as an address to compare; no texture is built.
    const auto* tex = reinterpret_cast<const CTexture*>(&dummy);
    // SetUntextured clears the texture and resets colour, alpha and uRight, but keeps the blend
    // mode and specular. Set, below, resets those two as well.
    s.SetUntextured(1, 2, 3, 4);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.colour[0], 0xFFFFFFu);
    EXPECT_EQ(s.alpha[0], 255);
    EXPECT_EQ(s.blendMode, 2);  // kept
    EXPECT_EQ(s.specular[1], 5u);
    EXPECT_FLOAT_EQ(s.uRight, 1.0f);
    s.SetAlpha(3);
    s.SetColor(0x102030);
    s.Set(5, 6, 7, 8, 0.25f, 0.5f, 0.75f, 1.0f, tex);
    EXPECT_EQ(s.texture, tex);
    EXPECT_EQ(s.blendMode, 0);
    EXPECT_EQ(s.specular[1], 0u);
    EXPECT_EQ(s.colour[2], 0xFFFFFFu);
    EXPECT_EQ(s.alpha[2], 255);
    EXPECT_FLOAT_EQ(s.width, 7);
    // Reset clears the texture and the size.
    s.Reset();
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_FLOAT_EQ(s.width, 0);
}

TEST(SpriteTest, DrawBuildsHalfPixelCornersWithoutADevice) {
    CSprite::SetDepth(0.9f);
    CSprite s;
    s.Set(0, 0, 0, 0, 0.0f, 0.0f, 1.0f / 16, 1.0f / 16, nullptr);
    s.SetCornerAlpha(1, 0x40);
    s.SetColor(0x112233);
    s.specular[3] = 0x44;
    // With no device Draw returns false but still fills the vertices that the loop reads.
    EXPECT_FALSE(s.Draw(nullptr, 0, 0, 16, 16));
    // A 16-pixel quad at 0 spans -0.5 to 15.5, because each corner moves half a pixel up and left.
    const float xs[4] = {-0.5f, 15.5f, -0.5f, 15.5f};
    const float ys[4] = {-0.5f, -0.5f, 15.5f, 15.5f};
    const float us[4] = {0, 1.0f / 16, 0, 1.0f / 16};
    const float vs[4] = {0, 0, 1.0f / 16, 1.0f / 16};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(s.vertices[i].x, xs[i]);
        EXPECT_FLOAT_EQ(s.vertices[i].y, ys[i]);
        EXPECT_FLOAT_EQ(s.vertices[i].z, 0.9f);
        EXPECT_FLOAT_EQ(s.vertices[i].rhw, 1.0f);
        EXPECT_FLOAT_EQ(s.vertices[i].u, us[i]);
        EXPECT_FLOAT_EQ(s.vertices[i].v, vs[i]);
    }
    // Diffuse packs the corner alpha above the colour: 0x40 at corner 1 gives 0x40112233, and the
    // 255 set by Set gives 0xFF elsewhere.
    EXPECT_EQ(s.vertices[0].diffuse, 0xFF112233u);
    EXPECT_EQ(s.vertices[1].diffuse, 0x40112233u);
    EXPECT_EQ(s.vertices[3].specular, 0x44u);
    // Depth is static, so it is put back to 0 for later tests.
    CSprite::SetDepth(0.0f);
}

// At 90 degrees corner 0, at offset (-50, -25) from the centre, goes to (25, -50), that is (74.5,
// -25.5). With y pointing down, (x, y) becoming (-y, x) is a clockwise turn on screen.
TEST(SpriteTest, RotationTurnsClockwiseAboutTheCentre) {
    struct Case {
        float degrees;
        float xs[4], ys[4];
    };
    // A 100 x 50 quad at (0, 0); centre (49.5, 24.5).
    const Case cases[] = {
        {0, {-0.5f, 99.5f, -0.5f, 99.5f}, {-0.5f, -0.5f, 49.5f, 49.5f}},
        {90, {74.5f, 74.5f, 24.5f, 24.5f}, {-25.5f, 74.5f, -25.5f, 74.5f}},
        {180, {99.5f, -0.5f, 99.5f, -0.5f}, {49.5f, 49.5f, -0.5f, -0.5f}},
        {-90, {24.5f, 24.5f, 74.5f, 74.5f}, {74.5f, -25.5f, 74.5f, -25.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        CSprite s;
        // Specular is set non-zero first, so the check below shows DrawRotated writes 0.
        s.specular[0] = 9;
        s.DrawRotated(nullptr, 0, 0, 100, 50, c.degrees);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(s.vertices[i].x, c.xs[i], 1e-3);
            EXPECT_NEAR(s.vertices[i].y, c.ys[i], 1e-3);
            EXPECT_EQ(s.vertices[i].specular, 0u);
        }
    }
}

TEST(SpriteTest, DrawQuadShiftsEachCornerByHalfAPixel) {
    CSprite s;
    // The eight numbers are four corners, (1, 2), (30, 4), (5, 60) and (70, 80), each shifted by
    // -0.5 in both x and y.
    s.DrawQuad(nullptr, 1, 2, 30, 4, 5, 60, 70, 80);
    const float xs[4] = {0.5f, 29.5f, 4.5f, 69.5f};
    const float ys[4] = {1.5f, 3.5f, 59.5f, 79.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.vertices[i].x, xs[i]);
        EXPECT_FLOAT_EQ(s.vertices[i].y, ys[i]);
    }
}

}  // namespace
