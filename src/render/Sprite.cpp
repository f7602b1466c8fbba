/*
 * Stores a sprite's per-corner state and turns it into four vertices queued on the device's
 * QuadBatch. The setters only change stored fields. Each draw first calls BuildCorners for colour,
 * depth and texture coordinates, then places the corners as a rectangle, a rotated rectangle or
 * free points. Submit copies the corners into QuadVertex form and queues them with the blend that
 * QuadBatch resolves. QueueRect works out the same corners locally and does not write the sprite's
 * vertices.
 */
#include "render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Log.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"

namespace {

// Shared by every CSprite and read only when corners are built, so SetDepth affects the draws made
// after it.
float gSpriteDepth = 0.0f;

int ClampAlpha(int value) {
    return std::clamp(value, 0, 255);
}

}  // namespace

void CSprite::SetDepth(float z) {
    gSpriteDepth = z;
}
float CSprite::Depth() {
    return gSpriteDepth;
}

// Position, texture coordinates, colours and alphas keep whatever values they had.
void CSprite::Reset() {
    blendMode = 0;
    width = height = 0;
    texture = nullptr;
}

void CSprite::Set(float px, float py, float w, float h, float u0, float v0, float u1, float v1,
                  const CTexture* tex) {
    x = px;
    y = py;
    width = w;
    height = h;
    uLeft = u0;
    vTop = v0;
    uRight = u1;
    vBottom = v1;
    texture = tex;
    for (int i = 0; i < 4; ++i) {
        colour[i] = 0xFFFFFF;
        alpha[i] = 255;
        specular[i] = 0;
    }
    blendMode = 0;
}

void CSprite::SetUntextured(float px, float py, float w, float h) {
    x = px;
    y = py;
    width = w;
    height = h;
    texture = nullptr;
    uLeft = vTop = 0;
    uRight = vBottom = 1.0f;
    for (int i = 0; i < 4; ++i) {
        colour[i] = 0xFFFFFF;
        alpha[i] = 255;
    }
}

void CSprite::SetAlpha(int value) {
    const int clamped = ClampAlpha(value);
    for (int& a : alpha) a = clamped;
}

void CSprite::SetCornerAlpha(int corner, int value) {
    if (corner < 0 || corner > 3) {
        app::gLog.Line(2, "CSprite::SetCornerAlpha", corner,
                       "corner " + std::to_string(corner) + " does not exist");
        return;
    }
    alpha[corner] = ClampAlpha(value);
}

int CSprite::AddAlpha(int delta) {
    // Widened so that a huge delta cannot overflow before the clamp.
    for (int& a : alpha)
        a = static_cast<int>(std::clamp(static_cast<long long>(a) + delta, 0LL, 255LL));
    // Top-left alpha after the clamp: alphas of 250 with a delta of 10 all become 255, and 255 is
    // returned.
    return alpha[0];
}

void CSprite::SetColor(std::uint32_t rgb) {
    for (std::uint32_t& c : colour) c = rgb & 0xFFFFFFu;
}

void CSprite::SetPosition(float px, float py) {
    x = px;
    y = py;
}

void CSprite::BuildCorners(bool withSpecular) {
    // Corner order is top-left, top-right, bottom-left, bottom-right, so u alternates left and
    // right while v is top for the first two.
    const float us[4] = {uLeft, uRight, uLeft, uRight};
    const float vs[4] = {vTop, vTop, vBottom, vBottom};
    for (int i = 0; i < 4; ++i) {
        SpriteVertex& v = vertices[i];
        v.z = gSpriteDepth;
        v.rhw = 1.0f;
        // The alpha array is public, so it is clamped again before being packed: alpha 300 with
        // colour 0x123456 gives 0xFF123456.
        v.diffuse =
            (static_cast<std::uint32_t>(ClampAlpha(alpha[i])) << 24) | (colour[i] & 0xFFFFFFu);
        v.specular = withSpecular ? specular[i] : 0;
        v.u = us[i];
        v.v = vs[i];
    }
}

void CSprite::PlaceRect(float px, float py, float w, float h) {
    // Half-pixel shift: px 10 with w 32 puts the corners at x 9.5 and 41.5.
    const float left = px - 0.5f, top = py - 0.5f;
    const float xs[4] = {left, left + w, left, left + w};
    const float ys[4] = {top, top, top + h, top + h};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = xs[i];
        vertices[i].y = ys[i];
    }
}

bool CSprite::Draw(RenderDevice* dev, float px, float py, float w, float h) {
    BuildCorners(true);
    PlaceRect(px, py, w, h);
    return Submit(dev);
}

bool CSprite::QueueRect(RenderDevice* dev, float px, float py, float w, float h) const {
    // Unlike Draw, this checks the device first and writes nothing when it fails.
    if (!dev || !dev->Created()) return false;
    // The corners Draw builds (BuildCorners, PlaceRect, Submit), bit for bit.
    const float left = px - 0.5f, top = py - 0.5f;
    const float xs[4] = {left, left + w, left, left + w};
    const float ys[4] = {top, top, top + h, top + h};
    const float us[4] = {uLeft, uRight, uLeft, uRight};
    const float vs[4] = {vTop, vTop, vBottom, vBottom};
    QuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t diffuse =
            (static_cast<std::uint32_t>(ClampAlpha(alpha[i])) << 24) | (colour[i] & 0xFFFFFFu);
        corners[i] = QuadVertex{xs[i], ys[i], gSpriteDepth, us[i], vs[i], diffuse};
    }
    QuadBatch& quads = dev->Quads();
    quads.Add(corners, texture, quads.ResolveSpriteBlend(blendMode));
    return true;
}

bool CSprite::DrawPlanes(RenderDevice* dev, const YuvPlanes& planes, float px, float py, float w,
                         float h) {
    BuildCorners(true);
    PlaceRect(px, py, w, h);
    return Submit(dev, &planes);
}

bool CSprite::DrawSelf() {
    return Draw(device, x, y, width, height);
}

bool CSprite::DrawRotated(RenderDevice* dev, float px, float py, float w, float h, float degrees) {
    // Rotated and free quads are built without specular.
    BuildCorners(false);
    // Converts degrees to radians. At 90 degrees, c is about 0 and s is 1, so offset (-hw, -hh)
    // moves to (+hh, -hw), which turns clockwise on a y-down screen.
    const float a = degrees * 0.01745328f;
    const float c = std::cos(a), s = std::sin(a);
    const float hw = w / 2, hh = h / 2;
    // The centre carries the same half-pixel shift, so 0 degrees reproduces PlaceRect's corners.
    const float cx = px - 0.5f + hw, cy = py - 0.5f + hh;
    const float dxs[4] = {-hw, hw, -hw, hw};
    const float dys[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = cx + dxs[i] * c - dys[i] * s;
        vertices[i].y = cy + dxs[i] * s + dys[i] * c;
    }
    return Submit(dev);
}

bool CSprite::DrawQuad(RenderDevice* dev, float x0, float y0, float x1, float y1, float x2,
                       float y2, float x3, float y3) {
    BuildCorners(false);
    const float xs[4] = {x0, x1, x2, x3};
    const float ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; ++i) {
        // Each given point gets the half-pixel shift that PlaceRect applies.
        vertices[i].x = xs[i] - 0.5f;
        vertices[i].y = ys[i] - 0.5f;
    }
    return Submit(dev);
}

// Only position, depth, texture coordinates and diffuse reach the queue; the vertices' specular
// and rhw are not passed on.
bool CSprite::Submit(RenderDevice* dev, const YuvPlanes* planes) {
    // Callers have already built the vertices, so they stay in the sprite even when this returns
    // false.
    if (!dev || !dev->Created()) return false;
    QuadBatch& quads = dev->Quads();
    QuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const SpriteVertex& v = vertices[i];
        corners[i] = QuadVertex{v.x, v.y, v.z, v.u, v.v, v.diffuse};
    }
    if (planes)
        quads.AddPlanes(corners, *planes, quads.ResolveSpriteBlend(blendMode));
    else
        quads.Add(corners, texture, quads.ResolveSpriteBlend(blendMode));
    return true;
}
