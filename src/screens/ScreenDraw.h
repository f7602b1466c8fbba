#pragma once
#include <cstdint>

#include "render/Sprite.h"

class CDirectLine;
class CTexture;
class RenderDevice;

// The small drawing and hit-test helpers every screen other than the story
// uses: the cursor's box against a rectangle, pieces of the 256 x 256 system
// and dialog pictures, the rounded panel, the dashed frame and the back
// button.
namespace screens {

// The cursor's 8 x 8 box, its top-left corner at (x, y), overlaps the
// rectangle from (left, top) to (right, bottom), both ends excluded.
bool Hit(int x, int y, int left, int top, int right, int bottom);

// The w x h piece at (u, v) of a 256 x 256 picture as a sprite of that size,
// white and opaque.
CSprite Piece(const CTexture& picture, int u, int v, int w, int h);

// How a piece is drawn: its tint, its opacity and its turn about its centre
// (positive degrees turn clockwise).
struct PieceLook {
    std::uint32_t rgb = 0xFFFFFF;
    int alpha = 255;
    float degrees = 0;
};
// A piece drawn at (x, y) in its own size.
void DrawPiece(RenderDevice* device, const CTexture& picture, int u, int v, int w, int h, float x,
               float y, const PieceLook& look = {});

// The 8 x 8 piece at (u, v) of system picture 2 turned a quarter at each
// corner, outside the inner rectangle x, y, w, h.
void DrawCorners(RenderDevice* device, const CTexture& sheet, int u, int v, float x, float y,
                 float w, float h, std::uint32_t rgb, int alpha);

// The rounded panel: the corner piece (224, 224) of system picture 2 at the
// four corners and an untextured fill around and over the inner rectangle,
// colour rgb at opacity alpha.
void DrawPanel(RenderDevice* device, const CTexture& sheet, float x, float y, float w, float h,
               std::uint32_t rgb, int alpha);

// The dashed frame from (x0, y0) to (x1, y1), its dashes moved on by the
// frame's milliseconds.
void DrawFrame(CDirectLine& line, float x0, float y0, float x1, float y1, std::uint32_t argb,
               int elapsedMs);

// The 64 x 64 back button at (x, y): its piece of the dialog picture, lit
// when hovered; without the dialog picture (nullptr) a plain square of the
// plain sprite stands in.
void DrawBackButton(RenderDevice* device, const CTexture* dialog, CSprite& plain, float x, float y,
                    bool lit);

}  // namespace screens
