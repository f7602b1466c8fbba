/*
 * Keeps a CPU-side 16-bit picture of laid-out prose and a texture of the same size. Callers clear
 * rows and paint pages into the picture, and those changes appear on screen only after Upload
 * copies the picture to the texture. Draw then shows any sub-rectangle through one sprite.
 */
#include "render/ProseCanvas.h"

#include <algorithm>

#include "app/Log.h"
#include "render/ProseText.h"

namespace render {

bool ProseCanvas::Create(RenderDevice* device, int width, int height) {
    // The device is kept even when texture creation fails, and the picture is still made and
    // filled with zero.
    device_ = device;
    picture_.Create(width, height);
    picture_.Fill(0);
    if (!texture_.Create(device, width, height, kFormatA4R4G4B4)) {
        app::gLog.Line(2, "ProseCanvas", 0, "the texture of translated text cannot be made");
        return false;
    }
    texture_.Upload(picture_.Pixels());
    sprite_.SetDevice(device);
    return true;
}

void ProseCanvas::Release() {
    texture_.Release();
}

void ProseCanvas::ClearRows(int top, int rows, std::uint16_t base) {
    if (!picture_.Pixels()) return;
    // Both values are clamped into the picture: with height 100, top 90 and 20 rows, only rows
    // 90..99 are cleared.
    top = std::clamp(top, 0, picture_.Height());
    rows = std::clamp(rows, 0, picture_.Height() - top);
    // Masking drops the alpha nibble, for example 0xF888 becomes 0x0888: fully transparent but
    // keeping the colour.
    const auto clear = static_cast<std::uint16_t>(base & 0x0FFF);
    auto* pixels = reinterpret_cast<std::uint16_t*>(picture_.Pixels());
    const auto width = static_cast<std::size_t>(picture_.Width());
    std::fill(pixels + static_cast<std::size_t>(top) * width,
              pixels + static_cast<std::size_t>(top + rows) * width, clear);
}

void ProseCanvas::Paint(const ProsePage& page, ProseFont& font, std::uint16_t base, int x, int y) {
    // Painting works on the picture alone, so it proceeds even without a valid texture.
    if (picture_.Pixels()) RasterizeProse(page, font, base, x, y, &picture_);
}

void ProseCanvas::Upload() {
    if (texture_.Valid() && picture_.Pixels()) texture_.Upload(picture_.Pixels());
}

void ProseCanvas::Draw(float dx, float dy, int sx, int sy, int w, int h, int blendMode, int alpha,
                       std::uint32_t colour) {
    if (!texture_.Valid() || w <= 0 || h <= 0) return;
    const float tw = static_cast<float>(texture_.Width());
    const float th = static_cast<float>(texture_.Height());
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The sprite has the rectangle's own size and texture coordinates of sx/width through
    // (sx+w)/width, so one texel maps onto one pixel.
    sprite_.Set(0, 0, fw, fh, static_cast<float>(sx) / tw, static_cast<float>(sy) / th,
                static_cast<float>(sx + w) / tw, static_cast<float>(sy + h) / th, &texture_);
    sprite_.SetBlendMode(blendMode);
    sprite_.SetAlpha(alpha);
    sprite_.SetColor(colour);
    sprite_.Draw(device_, dx, dy, fw, fh);
}

}  // namespace render
