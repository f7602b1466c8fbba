/*
 * Hit-tests the cursor and draws pieces of 256 x 256 pictures. Piece turns pixel coordinates into
 * a sprite, DrawPiece and DrawCorners draw with it, and DrawPanel adds an untextured fill to
 * DrawCorners; there is no shared state.
 */
#include "screens/ScreenDraw.h"

#include <algorithm>

#include "render/DirectLine.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace screens {

bool Hit(int x, int y, int left, int top, int right, int bottom) {
    // The cursor box spans x to x + 8, so x = 95 against left = 100 still hits, since 100 < 103.
    return x < right && left < x + 8 && y < bottom && top < y + 8;
}

CSprite Piece(const CTexture& picture, int u, int v, int w, int h) {
    CSprite piece;
    // UVs are pixels over 256, so u = 192, w = 64 maps to 0.75..1.0.
    piece.Set(0, 0, static_cast<float>(w), static_cast<float>(h), u / 256.0f, v / 256.0f,
              (u + w) / 256.0f, (v + h) / 256.0f, &picture);
    return piece;
}

void DrawPiece(RenderDevice* device, const CTexture& picture, int u, int v, int w, int h, float x,
               float y, const PieceLook& look) {
    CSprite piece = Piece(picture, u, v, w, h);
    piece.SetColor(look.rgb);
    piece.SetAlpha(look.alpha);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // An unturned piece goes the axis-aligned way, whose corners are exact.
    if (look.degrees != 0)
        piece.DrawRotated(device, x, y, fw, fh, look.degrees);
    else
        piece.Draw(device, x, y, fw, fh);
}

void DrawCorners(RenderDevice* device, const CTexture& sheet, int u, int v, float x, float y,
                 float w, float h, std::uint32_t rgb, int alpha) {
    CSprite corner = Piece(sheet, u, v, 8, 8);
    corner.SetColor(rgb);
    corner.SetAlpha(alpha);
    // One corner piece serves all four corners, turned a further quarter at each, every one placed
    // just outside the rectangle.
    corner.DrawRotated(device, x - 8, y - 8, 8, 8, 0);
    corner.DrawRotated(device, x + w, y - 8, 8, 8, 90);
    corner.DrawRotated(device, x + w, y + h, 8, 8, 180);
    corner.DrawRotated(device, x - 8, y + h, 8, 8, 270);
}

void DrawPanel(RenderDevice* device, const CTexture& sheet, float x, float y, float w, float h,
               std::uint32_t rgb, int alpha) {
    DrawCorners(device, sheet, 224, 224, x, y, w, h, rgb, alpha);
    CSprite fill;
    fill.SetUntextured(0, 0, 8, 8);
    fill.SetColor(rgb);
    fill.SetAlpha(alpha);
    // The left strip, the middle column stretched 8 above and below, and the right strip tile (w +
    // 16) x (h + 16) around the corners without overlapping, so alpha is never laid twice.
    fill.Draw(device, x - 8, y, 8, h);
    fill.Draw(device, x, y - 8, w, h + 16);
    fill.Draw(device, x + w, y, 8, h);
}

void DrawFrame(CDirectLine& line, float x0, float y0, float x1, float y1, std::uint32_t argb,
               int elapsedMs) {
    const LinePoint points[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    // The fifth point repeats the first to close the frame; a negative elapsed time is clamped to
    // 0 rather than wrapping in the unsigned cast.
    line.Draw(points, 5, argb, static_cast<std::uint32_t>(std::max(elapsedMs, 0)));
}

void DrawBackButton(RenderDevice* device, const CTexture* dialog, CSprite& plain, float x, float y,
                    bool lit) {
    if (dialog) {
        DrawPiece(device, *dialog, 192, lit ? 128 : 64, 64, 64, x, y);
        return;
    }
    plain.SetColor(lit ? 0xFFC880 : 0xC8D2E6);
    plain.SetAlpha(255);
    // The plain square is inset 4 on each side, 56 within the 64-pixel button.
    plain.Draw(device, x + 4, y + 4, 56, 56);
}

}  // namespace screens
