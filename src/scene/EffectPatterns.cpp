// The pure rules of the screen effects: the grid patterns of the wipes and
// pages, the corner alphas of the cover tiles, the quake's offsets and the
// raster's row offsets, and the wavy drawing of a tiled layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "scene/ScreenEffects.h"

namespace scene {

namespace {

// Rows 0..11 and 26..37 form the upper and lower bands.
bool OuterBand(int row) {
    return row < 12 || row >= 26;
}

constexpr float kDegreesToRadians = 0.017453289f;

}  // namespace

void FillThreeBand(WipeGrid& grid, bool incoming) {
    for (int r = 0; r < kBgRows; ++r) {
        for (int c = 0; c < kBgColumns; ++c) {
            // The outer bands start at the right edge, the middle one at the left.
            const int steps = OuterBand(r) ? kBgColumns - 1 - c : c;
            grid.values[r][c] = static_cast<float>(incoming ? 255 + 10 * steps : -10 * steps);
        }
    }
}

void FillDiagonal(WipeGrid& grid, bool incoming) {
    for (int r = 0; r < kBgRows; ++r) {
        for (int c = 0; c < kBgColumns; ++c) {
            const int steps = r + c;
            grid.values[r][c] = static_cast<float>(incoming ? 255 + 10 * steps : -10 * steps);
        }
    }
}

void FillGrid(WipeGrid& grid, float value) {
    for (auto& row : grid.values) std::fill(std::begin(row), std::end(row), value);
}

int Trunc(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::clamp(static_cast<double>(value), -2.0e9, 2.0e9);
    return static_cast<int>(v);
}

void CoverCorners(const WipeGrid& grid, int c, int r, int (&alpha)[4]) {
    auto at = [&](int column, int row) {
        return std::clamp(Trunc(grid.values[row][column]), 0, 255);
    };
    const bool right = c + 1 < kBgColumns;
    const bool below = r + 1 < kBgRows;
    alpha[0] = at(c, r);
    if (right) alpha[1] = at(c + 1, r);
    if (below) alpha[2] = at(c, r + 1);
    if (right && below) alpha[3] = at(c + 1, r + 1);
}

int QuakeOffset(int elapsed, int duration) {
    // Integer arithmetic as the angle is meant: whole radians. 64 bits so
    // that a long quake cannot overflow the product.
    const std::int64_t degrees = std::int64_t{kQuakeFrequency} * elapsed * 360 / duration;
    const auto radians = static_cast<float>(degrees / 180);
    const float left = 1.0f - static_cast<float>(elapsed) / static_cast<float>(duration);
    return Trunc(std::cos(radians) * static_cast<float>(kQuakeAmplitude) * left);
}

float RasterPhase(float remaining) {
    return std::fmod(remaining, 360.0f);
}

float RasterRowOffset(int row, float frequency, float phase, float amplitude) {
    return std::sin((static_cast<float>(row) * frequency + phase) * kDegreesToRadians) * amplitude *
           0.001f;
}

void DrawTilesWavy(RenderDevice* device, std::span<CSprite> tiles, int columns, int x, int y,
                   const RasterRecord& raster, float phase) {
    const int count = static_cast<int>(tiles.size());
    const int rows = (count + columns - 1) / columns;
    std::array<float, kBgRows + 1> shift{};
    const int edges = std::min(rows + 1, static_cast<int>(shift.size()));
    for (int r = 0; r < edges; ++r)
        shift[static_cast<std::size_t>(r)] =
            RasterRowOffset(r, raster.frequency, phase, raster.amplitude);
    constexpr float kSize = kTileSize;
    for (int i = 0; i < count; ++i) {
        const int r = std::min(i / columns, edges - 2);
        const float left = static_cast<float>(kTileSize * (i % columns) + x);
        const float top = static_cast<float>(kTileSize * (i / columns) + y);
        const float upper = shift[static_cast<std::size_t>(r)];
        const float lower = shift[static_cast<std::size_t>(r + 1)];
        tiles[static_cast<std::size_t>(i)].DrawQuad(device, left + upper, top, left + kSize + upper,
                                                    top, left + lower, top + kSize,
                                                    left + kSize + lower, top + kSize);
    }
}

}  // namespace scene
