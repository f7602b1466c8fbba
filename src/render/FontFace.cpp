/*
 * Opens a FreeType face sized so that its ascent plus descent fill the requested cell height, and
 * turns characters into top-down 8-bit coverage bitmaps. Each FontFace owns its own FreeType
 * library, started in Open and freed with the face in Close or the destructor. Rasterize gives
 * nothing until Open has succeeded.
 */
#include "render/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace render {
namespace {

// Font units of the ascent and descent that make up a character cell: the
// Windows metrics of the OS/2 table where the font has them, as the game's
// font heights were measured that way, else the horizontal header's.
void CellUnits(FT_Face face, double* ascent, double* descent) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
        return;
    }
    *ascent = face->ascender;
    *descent = -face->descender;
    // With neither table giving a positive sum, an 80/20 split of the em is assumed.
    if (*ascent + *descent <= 0) {
        *ascent = face->units_per_EM * 0.8;
        *descent = face->units_per_EM * 0.2;
    }
}

}  // namespace

FontFace::~FontFace() {
    Close();
}

bool FontFace::Open(const std::string& file, int index, const FaceStyle& style, std::string* why) {
    Close();
    // Only heights 1..256 are taken.
    if (style.cellHeight <= 0 || style.cellHeight > 256) {
        if (why) *why = "font height " + std::to_string(style.cellHeight) + " is out of range";
        return false;
    }
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        if (why) *why = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(library_, file.c_str(), index, &face_) != 0) {
        face_ = nullptr;
        if (why) *why = "FreeType cannot open " + file;
        // Close here frees the library started just above.
        Close();
        return false;
    }
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    double ascent = 0, descent = 0;
    CellUnits(face_, &ascent, &descent);
    // Example: 1000 units per em, ascent 900 and descent 300 with cell height 12 give 10 pixels
    // per em, passed as 640 in 26.6 units; at 72 dpi a point is a pixel.
    const double ppem = style.cellHeight * face_->units_per_EM / (ascent + descent);
    if (!FT_IS_SCALABLE(face_) ||
        FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0) {
        if (why) *why = file + " has no scalable outlines";
        Close();
        return false;
    }
    // Bold or italic is synthesised only when asked for and the face lacks it.
    embolden_ = style.bold && !(face_->style_flags & FT_STYLE_FLAG_BOLD);
    oblique_ = style.italic && !(face_->style_flags & FT_STYLE_FLAG_ITALIC);
    cellHeight_ = style.cellHeight;
    // In the example above the ascent is 900 x 10 / 1000 = 9 pixels.
    ascent_ = static_cast<int>(std::lround(ascent * ppem / face_->units_per_EM));
    return true;
}

void FontFace::Close() {
    // The face is done before its library; cellHeight_ and ascent_ keep their last values.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    face_ = nullptr;
    library_ = nullptr;
    embolden_ = oblique_ = false;
}

bool FontFace::Rasterize(char32_t codePoint, GlyphBitmap* out) const {
    *out = GlyphBitmap{};
    if (!face_) return false;
    // A character the font lacks gives index 0, the missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    // Embedded bitmaps would ignore the synthesised styles; outlines always.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    // Both change the loaded outline before it is rendered.
    if (oblique_) FT_GlyphSlot_Oblique(slot);
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out->width = static_cast<int>(bm.width);
    out->height = static_cast<int>(bm.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    // 26.6 fixed point rounded to whole pixels: 704 (11.0) gives 11 and 736 (11.5) gives 12.
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->coverage.resize(static_cast<size_t>(out->width) * out->height);
    const int pitch = std::abs(bm.pitch);
    for (int y = 0; y < out->height; ++y) {
        // A negative pitch means rows stored bottom up; they are flipped so coverage starts at the
        // top row, and only width bytes of each row are copied, dropping any padding.
        const int row = bm.pitch >= 0 ? y : out->height - 1 - y;
        std::copy_n(bm.buffer + static_cast<size_t>(row) * pitch, out->width,
                    out->coverage.begin() + static_cast<ptrdiff_t>(y) * out->width);
    }
    return true;
}

}  // namespace render
