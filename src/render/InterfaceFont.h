#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/FontFace.h"
#include "render/FontLocator.h"
#include "render/GlyphAtlas.h"
#include "render/TextLayout.h"

class RenderDevice;

// A font for the labels of the system screens: Shift-JIS text drawn into a
// screen rectangle with kText* format flags in one ARGB colour. Each glyph is
// rasterised once, on first use, into a glyph atlas; drawing queues one quad
// per visible glyph on the device's quad batch. A font that could not be
// created is empty and draws nothing.
class InterfaceFont {
  public:
    InterfaceFont() = default;
    InterfaceFont(const InterfaceFont&) = delete;
    InterfaceFont& operator=(const InterfaceFont&) = delete;

    // Face is a Shift-JIS face name (mapped through the locator), height the
    // character cell in pixels, weight 400 normal or 700 bold. Bold and italic
    // come from a matching face where one is installed, else are synthesised.
    // False with a reason, leaving the font empty. A substituted family is
    // not a failure; *note then says which family stands in.
    bool Create(RenderDevice* device, const render::FontLocator& locator, std::string_view sjisFace,
                int height, int weight, bool italic, std::string* note);
    void Release();
    bool Empty() const { return device_ == nullptr; }

    // Draws a zero-terminated Shift-JIS text (all of it) and returns the
    // height of the text block in pixels; 0 and nothing drawn for an empty
    // font or a null text. Text outside the rectangle is clipped unless
    // kTextNoClip is given.
    int Draw(const char* sjisText, const TextRect& rect, unsigned format, std::uint32_t argb);
    // The same for a UTF-8 text (a translation's): each character drawn
    // from the face as it is, words of alphabetic scripts kept whole when
    // lines are broken.
    int DrawUtf8(std::string_view utf8, const TextRect& rect, unsigned format, std::uint32_t argb);

    int Height() const { return face_.CellHeight(); }
    // Distinct characters rasterised and kept since Create.
    std::size_t CachedGlyphCount() const { return glyphs_.size(); }
    // Rasterisations since Create; grows only for characters not seen yet.
    std::size_t RasterizeCount() const { return rasterized_; }
    int AtlasPageCount() const { return atlas_ ? atlas_->PageCount() : 0; }

  private:
    struct CachedGlyph {
        render::AtlasSlot slot;
        int left = 0;
        int top = 0;
        int advance = 0;
    };

    // A glyph by its cache key: a Shift-JIS code, or a Unicode character
    // offset above them.
    const CachedGlyph& Glyph(std::uint32_t key);
    // Lays out and queues glyphs by key; breaks are what the line breaker
    // reads of each (Shift-JIS codes or their stand-ins).
    int DrawKeys(const std::vector<std::uint32_t>& keys, const std::vector<std::uint16_t>& breaks,
                 const TextRect& rect, unsigned format, std::uint32_t argb);
    void QueueGlyph(const CachedGlyph& glyph, int penX, int baseline, const TextRect& clip,
                    std::uint32_t argb);

    RenderDevice* device_ = nullptr;
    render::FontFace face_;
    std::unique_ptr<render::GlyphAtlas> atlas_;
    std::unordered_map<std::uint32_t, CachedGlyph> glyphs_;
    std::size_t rasterized_ = 0;
};

// The seven interface fonts of the system screens.
enum class InterfaceFontId {
    Gothic12,        // "ＭＳ Ｐゴシック" 12
    Gothic14,        // "ＭＳ Ｐゴシック" 14
    Gothic16,        // "ＭＳ Ｐゴシック" 16
    Arial12,         // "Arial" 12
    Gothic18,        // "ＭＳ Ｐゴシック" 18
    Gothic18Italic,  // "ＭＳ Ｐゴシック" 18 italic
    Gothic20Bold,    // "ＭＳ Ｐゴシック" 20, weight 700
};

class InterfaceFonts {
  public:
    static constexpr std::size_t kCount = 7;

    // Creates the seven fonts on the device, with the face map of the
    // environment (see FontLocator.h). A font that cannot be made stays
    // empty; missing and substituted faces are logged at the first set-up
    // only, as later set-ups (after a mode switch) would repeat them.
    void Setup(RenderDevice* device);
    void Setup(RenderDevice* device, const render::FontMap& map);
    // Releases the fonts with their textures, before the device is reset or
    // released.
    void Release();

    InterfaceFont& operator[](InterfaceFontId id) { return fonts_[static_cast<std::size_t>(id)]; }
    int Draw(InterfaceFontId id, const char* sjisText, const TextRect& rect, unsigned format,
             std::uint32_t argb) {
        return (*this)[id].Draw(sjisText, rect, format, argb);
    }
    int DrawUtf8(InterfaceFontId id, std::string_view utf8, const TextRect& rect, unsigned format,
                 std::uint32_t argb) {
        return (*this)[id].DrawUtf8(utf8, rect, format, argb);
    }

  private:
    std::array<InterfaceFont, kCount> fonts_;
    bool reported_ = false;
};
