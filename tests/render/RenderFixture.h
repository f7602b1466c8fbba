#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
void PrintTo(const Rgb& c, std::ostream* os);

// True when every channel is within tolerance.
bool Near(const Rgb& a, const Rgb& b, int tolerance);

// A render device of its own for each test on the program's one hidden
// window (offscreen video driver), the logical picture cleared to black and a
// scene begun.
class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Clears to 0xAARRGGBB and depth 1.0.
    void ClearTo(std::uint32_t argb);
    // Ends the scene and reads the logical picture back.
    void Capture();
    // A pixel of the last capture.
    Rgb At(int x, int y) const;

    // A 256 x 256 texture of that format filled from texel(x, y); the value is
    // 32-bit for the 4-byte formats and 16-bit (low half) for the others.
    template <typename TexelFn>
    std::unique_ptr<CTexture> MakeTexture(int format, TexelFn texel, int size = 256);

    platform::Window* window_ = nullptr;
    RenderDevice device_;
    std::vector<std::uint8_t> pixels_;
};

template <typename TexelFn>
std::unique_ptr<CTexture> RenderFixture::MakeTexture(int format, TexelFn texel, int size) {
    auto texture = std::make_unique<CTexture>();
    EXPECT_TRUE(texture->Create(&device_, size, size, format));
    const int bpp = CTexture::BytesPerPixelOf(format);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size) * size * bpp);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t value = texel(x, y);
            std::uint8_t* out = bytes.data() + (static_cast<size_t>(y) * size + x) * bpp;
            for (int i = 0; i < bpp; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    EXPECT_EQ(texture->Upload(bytes.data()), 0);
    return texture;
}
