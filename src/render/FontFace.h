#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// One FreeType face at a fixed pixel size, turning characters into 8-bit
// coverage bitmaps. Bold and italic are synthesised when asked for and the
// file's face is not bold or italic itself: outlines are emboldened or
// slanted before rasterising.
namespace render {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;                        // pen position to the bitmap's left edge
    int top = 0;                         // baseline to the bitmap's top row (up is positive)
    int advance = 0;                     // pen advance in whole pixels
    std::vector<std::uint8_t> coverage;  // width x height, rows top first
};

struct FaceStyle {
    int cellHeight = 12;  // ascent + descent in pixels, as the game's heights mean
    bool bold = false;
    bool italic = false;
};

class FontFace {
  public:
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Open(const std::string& file, int index, const FaceStyle& style, std::string* why);
    void Close();
    bool IsOpen() const { return face_ != nullptr; }

    // Rasterises one Unicode character. A character the font lacks gives the
    // font's missing-glyph shape; false only when FreeType fails.
    bool Rasterize(char32_t codePoint, GlyphBitmap* out) const;

    int Ascent() const { return ascent_; }
    int CellHeight() const { return cellHeight_; }
    bool SynthesisesBold() const { return embolden_; }
    bool SynthesisesItalic() const { return oblique_; }

  private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    bool embolden_ = false;
    bool oblique_ = false;
    int ascent_ = 0;
    int cellHeight_ = 0;
};

}  // namespace render
