#pragma once
#include <memory>
#include <vector>

#include "render/FontFace.h"

#include "render/Texture.h"
class RenderDevice;

// Pages of 256 x 256 A8R8G8B8 textures holding rasterised glyphs: white
// texels whose alpha is the glyph's coverage, so the quad colour tints them.
// Glyphs are packed in shelves (rows of the height of their tallest glyph)
// with one texel of space around each, and uploaded once when inserted.
namespace render {

struct AtlasSlot {
    int page = -1;  // -1: nothing to draw (an empty glyph)
    int x = 0, y = 0, width = 0, height = 0;
};

class GlyphAtlas {
  public:
    static constexpr int kPageSize = 256;
    // Pages one atlas may hold; when they are full the atlas starts over.
    static constexpr int kMaxPages = 16;

    explicit GlyphAtlas(RenderDevice* device) : device_(device) {}
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Copies the glyph into a page. An empty glyph gets a slot with page -1.
    // False when the glyph is larger than a page or no texture can be made.
    // When every page is full the atlas starts over and sets *reset: all
    // earlier slots are then void and the caller must forget them.
    bool Insert(const GlyphBitmap& glyph, AtlasSlot* slot, bool* reset);
    void Release();

    const CTexture* Page(int index) const;
    int PageCount() const { return static_cast<int>(pages_.size()); }

  private:
    bool Place(int width, int height, AtlasSlot* slot);
    bool AddPage();

    RenderDevice* device_;
    std::vector<std::unique_ptr<CTexture>> pages_;
    int usedPages_ = 0;  // pages in use since the last start-over
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
};

}  // namespace render
