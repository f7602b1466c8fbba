/*
 * Packs glyph coverage bitmaps into A8R8G8B8 texture pages along shelves, and uploads each glyph
 * once when it is inserted. Insert clears its outputs and rejects glyphs too large for a page,
 * then asks Place for a spot. Place moves the shelf cursor (shelfX_, shelfY_, shelfHeight_) and
 * calls AddPage when a page runs out. After a start-over, usedPages_ falls back to zero while
 * pages_ keeps its textures, so AddPage hands those textures out again before it makes new ones.
 */
#include "render/GlyphAtlas.h"

#include <cstdint>

#include "render/Texture.h"

namespace render {
namespace {
constexpr int kPadding = 1;
}

GlyphAtlas::~GlyphAtlas() {
    Release();
}

void GlyphAtlas::Release() {
    pages_.clear();
    usedPages_ = 0;
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

const CTexture* GlyphAtlas::Page(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

// A page kept from before a start-over is reused as it is; a new texture is made only once every
// kept page is back in use.
bool GlyphAtlas::AddPage() {
    if (usedPages_ < static_cast<int>(pages_.size())) {
        ++usedPages_;
        return true;
    }
    auto page = std::make_unique<CTexture>();
    if (!page->Create(device_, kPageSize, kPageSize, kFormatA8R8G8B8)) return false;
    pages_.push_back(std::move(page));
    ++usedPages_;
    return true;
}

// Next free place on the current shelf, else on a new shelf, else on a new page.
bool GlyphAtlas::Place(int width, int height, AtlasSlot* slot) {
    const int w = width + kPadding;
    const int h = height + kPadding;
    // Padding is counted in the fit: a glyph 30 wide takes w = 31, so at shelfX_ 240 it needs 271
    // > 256 and a new shelf starts.
    if (usedPages_ > 0 && shelfX_ + w > kPageSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // usedPages_ is 0 both on first use and right after a start-over, so either case opens a page
    // from its top-left.
    if (usedPages_ == 0 || shelfY_ + h > kPageSize) {
        if (usedPages_ >= kMaxPages || !AddPage()) return false;
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    slot->page = usedPages_ - 1;
    slot->x = shelfX_;
    slot->y = shelfY_;
    slot->width = width;
    slot->height = height;
    shelfX_ += w;
    if (h > shelfHeight_) shelfHeight_ = h;
    return true;
}

bool GlyphAtlas::Insert(const GlyphBitmap& glyph, AtlasSlot* slot, bool* reset) {
    *reset = false;
    *slot = AtlasSlot{};
    if (glyph.width <= 0 || glyph.height <= 0) return true;
    if (glyph.width + kPadding > kPageSize || glyph.height + kPadding > kPageSize) return false;
    if (!Place(glyph.width, glyph.height, slot)) {
        // Place fails either at kMaxPages or because AddPage failed; with fewer pages in use, the
        // failure can only be a texture that could not be made.
        if (usedPages_ < kMaxPages) return false;  // no texture could be made
        // Every page is full: start over on the first page.
        usedPages_ = 0;
        *reset = true;
        if (!Place(glyph.width, glyph.height, slot)) return false;
    }
    // Every texel starts as white 0xFF bytes; the fourth byte of each (alpha, in B, G, R, A byte
    // order) then takes the coverage.
    std::vector<std::uint8_t> texels(static_cast<size_t>(glyph.width) * glyph.height * 4, 0xFF);
    for (size_t i = 0; i < glyph.coverage.size(); ++i) texels[i * 4 + 3] = glyph.coverage[i];
    CTexture* page = pages_[static_cast<size_t>(slot->page)].get();
    return page->UploadRect(texels.data(), slot->x, slot->y, glyph.width, glyph.height) == 0;
}

}  // namespace render
