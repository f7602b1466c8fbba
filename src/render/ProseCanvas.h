#pragma once
#include <cstdint>

#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

class RenderDevice;

namespace render {

struct ProsePage;
class ProseFont;

// A picture of laid-out prose on the device: pages are drawn into a 16-bit
// A4R4G4B4 picture (as the story glyphs are), uploaded into one texture, and
// rectangles of it are drawn on screen, so that a line can be shown up to
// any cluster while it is revealed.
class ProseCanvas {
  public:
    // The texture and picture, all transparent. False (logged) when the
    // device cannot make the texture; drawing then does nothing.
    bool Create(RenderDevice* device, int width, int height);
    void Release();
    bool Valid() const { return texture_.Valid(); }

    // Clears a band of rows to transparent: the base colour without alpha,
    // so that filtering at a glyph's edge blends towards its own colour.
    void ClearRows(int top, int rows, std::uint16_t base);
    // Draws a page with its top-left at (x, y) of the picture.
    void Paint(const ProsePage& page, ProseFont& font, std::uint16_t base, int x, int y);
    // Copies the picture into the texture.
    void Upload();

    // Draws the picture's rectangle (sx, sy, w, h) at (dx, dy), one texel a
    // pixel, in the sprite's blend mode, colour and alpha.
    void Draw(float dx, float dy, int sx, int sy, int w, int h, int blendMode, int alpha,
              std::uint32_t colour = 0xFFFFFF);

  private:
    RenderDevice* device_ = nullptr;
    CTexture texture_;
    CImage16 picture_;
    CSprite sprite_;
};

}  // namespace render
