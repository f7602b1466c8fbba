// The dashed selection frame: pattern clock, dash geometry, and the frame as
// drawn on the headless device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "app/Log.h"
#include "render/DirectLine.h"
#include "render/QuadBatch.h"
#include "render/Sprite.h"

namespace {

// AdvanceClock adds the elapsed time and, only when the sum exceeds 350, reduces it modulo 350. So
// 340 + 20 = 360 gives 10, 100 + 1000 = 1100 gives 50 and 0 + 700 gives 0, while exactly 350 is
// kept. The largest 32-bit elapsed value still yields 0xFFFFFFFF mod 350.
TEST(DirectLineClockTest, AdvancesAndWrapsOnlyAbove350) {
    struct Case {
        int clock;
        std::uint32_t elapsed;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 16, 16},
        {0, 349, 349},
        {0, 350, 350},
        {0, 351, 1},
        {340, 20, 10},
        {350, 0, 350},
        {350, 1, 1},
        {0, 700, 0},
        {100, 1000, 50},
        {0, 0xFFFFFFFFu, static_cast<int>(0xFFFFFFFFull % 350)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDirectLine::AdvanceClock(c.clock, c.elapsed), c.expected)
            << c.clock << " + " << c.elapsed;
}

// Each 50 ms selects the next of seven patterns. 49 still gives the first and 300 to 349 the
// seventh. 350, which AdvanceClock can leave unwrapped, gives the first again.
TEST(DirectLineClockTest, EveryFiftyMillisecondsSelectsTheNextPattern) {
    struct Case {
        int clock;
        std::uint32_t pattern;
    };
    const Case cases[] = {
        {0, 0x0FFFF000u},   {49, 0x0FFFF000u},  {50, 0xFFF0000Fu},  {100, 0xFF0000FFu},
        {150, 0xF0000FFFu}, {200, 0x0000FFFFu}, {250, 0x000FFFF0u}, {300, 0x00FFFF00u},
        {349, 0x00FFFF00u}, {350, 0x0FFFF000u},
    };
    for (const Case& c : cases) EXPECT_EQ(CDirectLine::PatternAt(c.clock), c.pattern) << c.clock;
}

// Expected dash ends as plain floats, compared within 1e-3 pixels.
struct Piece {
    float ax, ay, bx, by;
};

void ExpectPieces(const std::vector<DashPiece>& got, const std::vector<Piece>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].a.x, want[i].ax, 1e-3);
        EXPECT_NEAR(got[i].a.y, want[i].ay, 1e-3);
        EXPECT_NEAR(got[i].b.x, want[i].bx, 1e-3);
        EXPECT_NEAR(got[i].b.y, want[i].by, 1e-3);
    }
}

TEST(DirectLineDashTest, PatternRunsOnAroundCorners) {
    // Steps of 1.5 pixels: pattern 0 is off for 18 pixels, on for 24, off for 6.
    const LinePoint straight[] = {{0, 0}, {96, 0}};
    // 96 pixels is two 48-pixel periods, so the lit run from 18 to 42 repeats at 66 to 90.
    ExpectPieces(CDirectLine::Dashes(straight, 2, 0x0FFFF000u, 1.5f),
                 {{18, 0, 42, 0}, {66, 0, 90, 0}});
    // The run from 18 to 42 crosses the corner at distance 30 and splits into 12 pixels on each
    // edge.
    const LinePoint corner[] = {{0, 0}, {30, 0}, {30, 30}};
    ExpectPieces(CDirectLine::Dashes(corner, 3, 0x0FFFF000u, 1.5f),
                 {{18, 0, 30, 0}, {30, 0, 30, 12}});
    // A lit run that wraps from bit 31 to bit 0 stays one piece.
    const LinePoint wrap[] = {{0, 0}, {60, 0}};
    // With 1-pixel steps, bits 28 to 31 light 28 to 32 and bits 0 to 3 of the next period light 32
    // to 36, so the two make one piece.
    ExpectPieces(CDirectLine::Dashes(wrap, 2, 0xF000000Fu, 1.0f), {{0, 0, 4, 0}, {28, 0, 36, 0}});
}

// No pieces for: null points, fewer than two points or a negative count, zero length, NaN or
// infinite coordinates, a 1e30-pixel line, and a zero step. The call must return promptly rather
// than walk the huge line in 1.5-pixel steps.
TEST(DirectLineDashTest, BadPointsDrawNothingAndNeverHang) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const LinePoint one[] = {{0, 0}};
    const LinePoint same[] = {{5, 5}, {5, 5}};
    const LinePoint broken[] = {{0, 0}, {nan, 0}, {inf, 3}};
    const LinePoint huge[] = {{0, 0}, {1e30f, 0}};
    EXPECT_TRUE(CDirectLine::Dashes(nullptr, 5, 0xFFFFFFFFu, 1.5f).empty());
    EXPECT_TRUE(CDirectLine::Dashes(one, 1, 0xFFFFFFFFu, 1.5f).empty());
    EXPECT_TRUE(CDirectLine::Dashes(one, -3, 0xFFFFFFFFu, 1.5f).empty());
    EXPECT_TRUE(CDirectLine::Dashes(same, 2, 0xFFFFFFFFu, 1.5f).empty());
    EXPECT_TRUE(CDirectLine::Dashes(broken, 3, 0xFFFFFFFFu, 1.5f).empty());
    EXPECT_TRUE(CDirectLine::Dashes(huge, 2, 0xFFFFFFFFu, 1.5f).empty());
    const LinePoint fine[] = {{0, 0}, {10, 0}};
    EXPECT_TRUE(CDirectLine::Dashes(fine, 2, 0xFFFFFFFFu, 0.0f).empty());
}

class DirectLineFixture : public RenderFixture {
  protected:
    // Whether the pattern is lit at a distance along the frame.
    static bool Lit(std::uint32_t pattern, int distance) {
        // Mirrors the dash rule: the distance is cut into 1.5-pixel steps, and step mod 32 picks
        // the pattern bit. For example, distance 20 is step 13, so bit 13.
        const int step = static_cast<int>(std::floor(distance / 1.5));
        return (pattern >> (step % 32)) & 1u;
    }
    // Lines are drawn in green, so a green channel above 128 counts as lit.
    bool PixelLit(int x, int y) const { return At(x, y).g > 128; }
};

// The frame drawn by the screens: 240 x 100 through five points, width 3,
// pattern scale 0.5 (steps of 1.5 pixels).
const LinePoint kFrame[] = {{100, 100}, {340, 100}, {340, 200}, {100, 200}, {100, 100}};

// Each case draws a fresh line over one or more frames whose elapsed times add up on the clock.
// Four 16 ms frames reach 64 ms and the second pattern; 200 + 200 = 400 wraps to 50 ms.
TEST_F(DirectLineFixture, FrameShowsThePatternOfTheClock) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> frames;  // elapsed time of each draw
        std::uint32_t pattern;
    };
    const Case cases[] = {
        {"0 ms stands still", {0, 0, 0}, 0x0FFFF000u},
        {"50 ms", {50}, 0xFFF0000Fu},
        {"16 ms frames reach 64 ms", {16, 16, 16, 16}, 0xFFF0000Fu},
        {"200 ms", {120, 80}, 0x0000FFFFu},
        {"350 ms shows the last pattern", {350}, 0x0FFFF000u},
        {"400 ms wraps to 50 ms", {200, 200}, 0xFFF0000Fu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDirectLine line;
        ASSERT_TRUE(line.Create(3.0f, 0.5f, &device_));
        for (std::uint32_t elapsed : c.frames) {
            ClearTo(0xFF000000);
            line.Draw(kFrame, 5, 0xFF00FF00u, elapsed);
        }
        Capture();
        // Along the top edge a dash begins on the pixel whose centre is its
        // start. On the other edges a pixel centre exactly on a dash end may
        // go either way (the rasteriser's fill rule): those are skipped.
        for (int x = 102; x <= 338; ++x) {
            EXPECT_EQ(PixelLit(x, 100), Lit(c.pattern, x - 100)) << "top x " << x;
            // Width 3 centred on y = 100: rows 99 and 101 match each other, and rows 98 and 102
            // stay dark.
            EXPECT_EQ(PixelLit(x, 99), PixelLit(x, 101)) << "width x " << x;
            EXPECT_FALSE(PixelLit(x, 98) || PixelLit(x, 102)) << "width x " << x;
        }
        for (int y = 102; y <= 198; ++y) {
            // Distance is measured along the frame. The top edge is 240 long, so the right edge
            // starts at distance 240.
            const int distance = 240 + (y - 100);
            // Every run in these patterns spans whole hex digits, that is four steps or 6 pixels,
            // so dash ends fall on multiples of 6.
            if (distance % 6 == 0) continue;
            EXPECT_EQ(PixelLit(340, y), Lit(c.pattern, distance)) << "right y " << y;
        }
        for (int x = 102; x <= 338; ++x) {
            // The bottom edge runs right to left from distance 340.
            const int distance = 340 + (340 - x);
            if (distance % 6 == 0) continue;
            EXPECT_EQ(PixelLit(x, 200), Lit(c.pattern, distance)) << "bottom x " << x;
        }
        for (int y = 102; y <= 198; ++y) {
            // The left edge runs upwards from distance 580.
            const int distance = 580 + (200 - y);
            if (distance % 6 == 0) continue;
            EXPECT_EQ(PixelLit(100, y), Lit(c.pattern, distance)) << "left y " << y;
        }
        for (int x = 102; x <= 338; ++x) {
            // Only the first lit pixel of the top edge is checked for the exact colour.
            if (!Lit(c.pattern, x - 100)) continue;
            EXPECT_EQ(At(x, 100), (Rgb{0, 255, 0})) << "colour of the dash at x " << x;
            break;
        }
    }
}

// Drawing a line must not leave texturing off for later quads: the sprite's inner pixel shows the
// texture's red.
TEST_F(DirectLineFixture, SpritesAfterALineKeepTheirTexture) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFFF0000u; });
    CDirectLine line;
    ASSERT_TRUE(line.Create(3.0f, 0.5f, &device_));
    line.Draw(kFrame, 5, 0xFF00FF00u, 0);
    CSprite sprite;
    sprite.Set(400, 300, 16, 16, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    sprite.Draw(&device_, 399.5f, 299.5f, 16, 16);
    Capture();
    EXPECT_EQ(At(408, 308), (Rgb{255, 0, 0}));
}

TEST_F(DirectLineFixture, CreateFailuresAreLoggedAndDrawNothing) {
    struct Case {
        float width, scale;
        bool withDevice;
        const char* error;
    };
    // A null device is rejected as an invalid call. Zero width, negative scale, NaN width and a
    // scale of 1e-6 are rejected as invalid data.
    const Case cases[] = {
        {3.0f, 0.5f, false, "D3DERR_INVALIDCALL"},
        {0.0f, 0.5f, true, "D3DXERR_INVALIDDATA"},
        {3.0f, -1.0f, true, "D3DXERR_INVALIDDATA"},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, true, "D3DXERR_INVALIDDATA"},
        {3.0f, 1e-6f, true, "D3DXERR_INVALIDDATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The log is cleared so each case sees exactly one line of its own.
        app::gLog.Clear();
        CDirectLine line;
        EXPECT_FALSE(line.Create(c.width, c.scale, c.withDevice ? &device_ : nullptr));
        EXPECT_TRUE(line.Empty());
        ASSERT_EQ(app::gLog.Lines().size(), 1u);
        EXPECT_NE(app::gLog.Lines()[0].find(std::string("[CDirectLine::Create : 0] ") + c.error),
                  std::string::npos)
            << app::gLog.Lines()[0];
        // A line whose Create failed draws nothing: the clock stays 0 and no quad is queued.
        line.Draw(kFrame, 5, 0xFFFFFFFFu, 16);
        EXPECT_EQ(line.PatternClock(), 0);
        EXPECT_EQ(device_.Quads().PendingQuads(), 0u);
    }
}

}  // namespace
