#pragma once
#include <cstdint>

class CTexture;
class RenderDevice;
struct YuvPlanes;

// One corner of a sprite as it is drawn: position in screen pixels minus 0.5,
// depth, rhw (always 1), diffuse (alpha << 24 | colour), specular, texture
// coordinate.
struct SpriteVertex {
    float x = 0, y = 0, z = 0, rhw = 1.0f;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float u = 0, v = 0;
};

// The screen quad everything is drawn with: a rectangle (or free
// quadrilateral) textured from a CTexture or untextured, with an alpha and an
// RGB colour per corner and a blend mode: 0 normal, 1 shadow (darkens by the
// alpha, adds no colour), 2 additive; any other value keeps the blend of the
// sprite drawn before it. Corners are always in the order top-left,
// top-right, bottom-left, bottom-right. Texture coordinates are in texture
// units: cell (c, r) of 16 x 16 texels in a 256 x 256 texture runs from
// (c / 16, r / 16) to (c / 16 + 1 / 16, r / 16 + 1 / 16).
//
// Drawing queues the quad on the device's quad queue (QuadBatch), so quads
// appear in exactly the order they were drawn.
struct CSprite {
    CSprite() { Reset(); }

    // Blend normal, size 0, no texture.
    void Reset();
    // Stores the rectangle, texture coordinates and texture; white, opaque,
    // specular 0, blend normal.
    void Set(float px, float py, float w, float h, float u0, float v0, float u1, float v1,
             const CTexture* tex);
    // Stores the rectangle; no texture, coordinates 0..1, white and opaque;
    // blend mode and specular stay.
    void SetUntextured(float px, float py, float w, float h);
    // Alphas are clamped to 0..255.
    void SetAlpha(int value);
    // Corner 0..3; another corner number is logged and ignored.
    void SetCornerAlpha(int corner, int value);
    // Adds delta to every corner alpha, clamps, returns the top-left alpha.
    int AddAlpha(int delta);
    // Colour of all corners: the low 24 bits of 0xRRGGBB.
    void SetColor(std::uint32_t rgb);
    void SetPosition(float px, float py);
    void SetBlendMode(int mode) { blendMode = mode; }
    void SetDevice(RenderDevice* dev) { device = dev; }

    // Each draw builds the four vertices and queues the quad. False (the
    // vertices are still built) when the device is missing or not created.
    // Axis-aligned rectangle at the given position and size.
    bool Draw(RenderDevice* dev, float px, float py, float w, float h);
    // Queues the same quad as Draw without keeping the vertices in the
    // sprite: for the tiles of a layer, whose vertices nothing reads, so that
    // an idle frame does not write 128 bytes into each of thousands of tiles.
    bool QueueRect(RenderDevice* dev, float px, float py, float w, float h) const;
    // Draw with the stored device and rectangle.
    bool DrawSelf();
    // The rectangle turned about its centre; positive degrees turn clockwise.
    bool DrawRotated(RenderDevice* dev, float px, float py, float w, float h, float degrees);
    // Draw's rectangle sampling a Y, U, V picture instead of the texture
    // (the sprite's texture coordinates, colours, alphas and blend apply).
    bool DrawPlanes(RenderDevice* dev, const YuvPlanes& planes, float px, float py, float w,
                    float h);
    // Free quadrilateral from the four corner positions.
    bool DrawQuad(RenderDevice* dev, float x0, float y0, float x1, float y1, float x2, float y2,
                  float x3, float y3);

    // The depth written into every sprite vertex (0..1); one value for the
    // whole program, 0 until set.
    static void SetDepth(float z);
    static float Depth();

    // What a draw reads comes first, so that drawing the many tiles of a
    // layer reads two cache lines of each, not four.
    int alpha[4] = {255, 255, 255, 255};
    float x = 0, y = 0;
    float width = 0, height = 0;
    float uLeft = 0, vTop = 0;
    float uRight = 1.0f, vBottom = 1.0f;
    std::uint32_t colour[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const CTexture* texture = nullptr;
    int blendMode = 0;
    RenderDevice* device = nullptr;
    std::uint32_t specular[4] = {0, 0, 0, 0};
    SpriteVertex vertices[4];

  private:
    // Diffuse and texture coordinates of the corners; z from the depth.
    void BuildCorners(bool withSpecular);
    // Positions of an axis-aligned rectangle into the corners.
    void PlaceRect(float px, float py, float w, float h);
    bool Submit(RenderDevice* dev, const YuvPlanes* planes = nullptr);
};
