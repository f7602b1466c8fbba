#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "render/GlyphText.h"
#include "render/ProseCanvas.h"
#include "render/ProseText.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

class RenderDevice;

// One line of glyph text (the choice texts): up to 63 characters rasterised
// into its own 256 x 256 A4R4G4B4 texture, 64 cells of 32 x 32 (cell i at
// column i % 8, row i / 8), drawn one quad per character at a fixed pitch of
// 28 pixels, so neighbouring cells overlap by 4.
class CGlyphString {
  public:
    static constexpr int kMaxChars = 63;
    static constexpr int kPitch = 28;
    static constexpr int kCell = 32;
    static constexpr std::uint16_t kDefaultBase = 0x0FFF;

    CGlyphString() = default;
    CGlyphString(const CGlyphString&) = delete;
    CGlyphString& operator=(const CGlyphString&) = delete;

    // Sets up the cell quads, the glyph texture, the cell picture and the
    // font ("ＭＳ ゴシック", height 24, weight 500). A texture or font that
    // cannot be made is logged; the string then draws what it can (an
    // external glyph without the font, nothing without the texture).
    void Init(RenderDevice* device);
    // Releases the texture and the font.
    void Release();

    // 0 and the text stored when it has at most 63 characters; otherwise -1
    // and nothing is drawn until a valid text is set.
    int SetText(std::string_view text);
    // Rasterises the stored text into the glyph texture.
    void Build();
    void SetExternalGlyphs(const render::ExternalGlyphTable* table) { external_ = table; }
    void SetBaseColor(std::uint16_t base) { base_ = base; }
    void SetPosition(int x, int y);
    void SetAlpha(int alpha) { alpha_ = alpha; }
    void SetColor(std::uint32_t rgb) { colour_ = rgb; }
    // Draws the built cells at (x + 28 i, y), 32 x 32 each.
    void Draw();
    // Translated text in place of the cells: laid out in the prose font on
    // one line of at most width pixels (shrunk to fit, down to 14, then
    // cut) and drawn in the base colour. SetText goes back to the cells.
    // False, nothing changed, without a font or a device.
    bool SetProse(std::string_view utf8, render::ProseFont* font, int width);
    bool IsProse() const { return proseShown_; }
    // The character count x 28 pixels (0 after a refused text); for
    // translated text, the width of its glyphs.
    int Width() const {
        if (proseShown_) return proseWidth_;
        return count_ > 0 ? count_ * kPitch : 0;
    }

    int Count() const { return count_; }
    const std::string& Text() const { return text_; }
    const CTexture& Texture() const { return texture_; }
    float X() const { return x_; }
    float Y() const { return y_; }

  private:
    RenderDevice* device_ = nullptr;
    float x_ = 0, y_ = 0;
    CSprite cells_[kMaxChars + 1];
    CTexture texture_;
    CImage16 cell_;
    render::GlyphFont font_;
    std::uint16_t base_ = kDefaultBase;
    std::string text_;
    int count_ = 0;
    int built_ = 0;  // cells holding the stored text's glyphs
    int alpha_ = 255;
    std::uint32_t colour_ = 0xFFFFFF;
    const render::ExternalGlyphTable* external_ = nullptr;
    int buildColumn_ = 0, buildRow_ = 0;
    render::ProseCanvas prose_;
    bool proseShown_ = false;
    int proseWidth_ = 0;
};
