// Drawing of the message window: the band, text, name plate, wait mark and
// the four tile effects that dissolve the window out or in.
#include <algorithm>

#include "render/TextBox.h"

namespace {

constexpr int kTileRows = 8;
constexpr int kTileColumns = 50;
constexpr int kMaxElapsedMs = 1 << 20;

bool IsHidingEffect(int type) {
    return type == 0 || type == 2;
}
bool IsShowingEffect(int type) {
    return type == 1 || type == 3;
}

}  // namespace

bool CTEXTBOX::Draw(int elapsedMs) {
    // A frame time is never negative, and one far beyond any effect's length
    // must not overflow the tile arithmetic.
    elapsedMs = std::clamp(elapsedMs, 0, kMaxElapsedMs);
    if (effectRunning_) {
        DrawEffect(elapsedMs);
        return true;
    }
    DrawWindow();
    const int windowY = static_cast<int>(windowY_);
    // All decoration copies first, then all glyphs: the quad queue joins
    // quads of one texture and blend into one draw, where alternating
    // shadow and glyph per character would cost a draw per quad. The
    // picture differs only where a shadow would have fallen on the ink of
    // the character before it, which the outline's one-pixel copies barely
    // reach.
    if (prose_.shown) {
        DrawProse();
    } else {
        for (int pass = 0; pass < 2; ++pass) {
            for (int m = 0; m < cellCount_; ++m) {
                const CellPosition& at = cellPositions_[m];
                DrawTextCell(textCells_[m], at.x + 28, windowY + at.y + 12, pass == 0);
            }
        }
    }
    if (nameShown_) DrawName();
    if (waitMarkShown_) DrawWaitMark(elapsedMs);
    return true;
}

void CTEXTBOX::DrawWindow() {
    const float windowY = static_cast<float>(static_cast<int>(windowY_));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 25; ++c) {
            CSprite& cell = backgroundCells_[r * 25 + c];
            cell.SetAlpha(BackgroundAlpha());
            cell.SetColor(BackgroundColour());
            cell.SetBlendMode(0);
            cell.Draw(device_, 32.0f * c, windowY + 32.0f * r, 32, 32);
        }
    }
}

void CTEXTBOX::DrawTextCell(CSprite& cell, int x, int y, bool decoration) {
    if (!decoration) {
        cell.SetBlendMode(0);
        cell.SetAlpha(alpha_);
        cell.Draw(device_, static_cast<float>(x), static_cast<float>(y), 32, 32);
        return;
    }
    // The shadow copies darken by their alpha, which follows the window
    // alpha: 153 when opaque, 0 when the window is invisible.
    static constexpr int kOutline[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    if (textStyle_ != 1 && textStyle_ != 2) return;
    cell.SetBlendMode(1);
    cell.SetAlpha(ShadowAlpha());
    if (textStyle_ == 1) {
        cell.Draw(device_, static_cast<float>(x + 2), static_cast<float>(y + 2), 32, 32);
        return;
    }
    for (const auto& offset : kOutline) {
        cell.Draw(device_, static_cast<float>(x + offset[0]), static_cast<float>(y + offset[1]), 32,
                  32);
    }
}

void CTEXTBOX::DrawName() {
    const int windowY = static_cast<int>(windowY_);
    namePlate_.SetBlendMode(0);
    namePlate_.SetAlpha(BackgroundAlpha());
    namePlate_.SetColor(BackgroundColour());
    namePlate_.Draw(device_, 0, static_cast<float>(windowY - 48), 224, 48);
    if (prose_.nameShown) {
        DrawProseName();
        return;
    }
    // Centred over the plate for up to 7 characters; the 8-character
    // overflow name starts at x = 4. Decorations first, as for the text.
    const int n = nameLength_;
    for (int pass = 0; pass < 2; ++pass) {
        for (int d = 0; d < n; ++d) {
            const int gx = ((7 - n) * 24) / 2 + 16 + 28 * d;
            DrawTextCell(nameCells_[d], gx, windowY - 37, pass == 0);
        }
    }
}

void CTEXTBOX::DrawWaitMark(int elapsedMs) {
    CSprite& frame = waitMarkFrames_[waitMarkFrame_];
    frame.SetBlendMode(0);
    frame.SetAlpha(alpha_);
    frame.Draw(device_, static_cast<float>(waitMarkX_), static_cast<float>(waitMarkY_), 32, 32);
    waitMarkTimer_ -= elapsedMs;
    if (waitMarkTimer_ <= 0) {
        waitMarkTimer_ = 33;
        waitMarkFrame_ = (waitMarkFrame_ + 1) % kWaitMarkFrames;
    }
}

void CTEXTBOX::StartEffect(int type) {
    effectType_ = type;
    effectRunning_ = true;
    if (!IsHidingEffect(type) && !IsShowingEffect(type)) return;
    // Hiding effects take the top row first, showing ones the bottom row;
    // each tile waits up to 63 ms more than its row.
    const bool hiding = IsHidingEffect(type);
    for (int r = 0; r < kTileRows; ++r) {
        const int base = 64 * (hiding ? r : kTileRows - 1 - r);
        for (int c = 0; c < kTileColumns; ++c) {
            EffectTile& tile = effectTiles_[r * kTileColumns + c];
            tile.delay = base + random_.Next() % 64;
            tile.alpha = hiding ? 255 : 0;
        }
    }
    alpha_ = 255;
}

CTEXTBOX::TileState CTEXTBOX::EffectTileAt(int row, int column) const {
    if (row < 0 || row >= kTileRows || column < 0 || column >= kTileColumns) return {};
    const EffectTile& tile = effectTiles_[row * kTileColumns + column];
    return {tile.delay, tile.alpha};
}

// A tile that has started to change: additive, its top fading with the
// tile's alpha (after this frame's change), its bottom at the window's.
// f = (alpha - 255) / 16 from the alpha before the change (0 down to
// almost -16) squeezes the tile (types 0, 1) or shrinks it about its
// centre-ish (types 2, 3).
void CTEXTBOX::DrawTileStretched(EffectTile& tile, int row, int column, float f, int bottomAlpha) {
    const float x0 = 16.0f * column;
    const float y0 = static_cast<float>(static_cast<int>(windowY_)) + 16.0f * row;
    const int topAlpha = 127 - (255 - tile.alpha) / 2;
    CSprite& sprite = tile.sprite;
    sprite.SetBlendMode(2);
    sprite.SetCornerAlpha(0, topAlpha);
    sprite.SetCornerAlpha(1, topAlpha);
    sprite.SetCornerAlpha(2, bottomAlpha);
    sprite.SetCornerAlpha(3, bottomAlpha);
    if (effectType_ == 0 || effectType_ == 1) {
        sprite.Draw(device_, x0 - f / 2, y0 + 2 * f, 16 + f, 16 - 4 * f);
    } else {
        sprite.Draw(device_, x0 - 2 * f, y0 - f, 16 + 2 * f, 16 + 2 * f);
    }
}

void CTEXTBOX::DrawEffect(int elapsedMs) {
    const bool hiding = IsHidingEffect(effectType_);
    const bool showing = IsShowingEffect(effectType_);
    const int wholeAlpha = (alpha_ / 3) * 2;
    const float windowY = static_cast<float>(static_cast<int>(windowY_));
    int drawn = 0;
    int finished = 0;
    for (int r = 0; r < kTileRows && (hiding || showing); ++r) {
        for (int c = 0; c < kTileColumns; ++c) {
            EffectTile& tile = effectTiles_[r * kTileColumns + c];
            const float f = static_cast<float>(tile.alpha - 255) / 16.0f;
            const bool whole = tile.delay >= 0 ? hiding : tile.alpha >= 255 && showing;
            if (whole) {
                tile.sprite.SetBlendMode(0);
                tile.sprite.SetAlpha(wholeAlpha);
                tile.sprite.Draw(device_, 16.0f * c, windowY + 16.0f * r, 16, 16);
                ++drawn;
                if (tile.delay < 0) ++finished;
            }
            if (tile.delay >= 0) {
                tile.delay -= elapsedMs;
            } else if (!whole && (showing || tile.alpha > 0)) {
                tile.alpha += showing ? 2 * elapsedMs : -2 * elapsedMs;
                DrawTileStretched(tile, r, c, f, wholeAlpha);
                ++drawn;
            }
        }
    }
    // A hiding effect ends when no tile is left to draw, a showing one when
    // every tile stands whole. Another type has no tiles: it ends at once
    // rather than holding the story scene forever.
    if (showing ? finished == kEffectTiles : drawn == 0) effectRunning_ = false;
}
