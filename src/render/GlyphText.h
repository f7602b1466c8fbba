#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CImage16;

// Shift-JIS text helpers and the glyph rasteriser shared by the message
// window and the choice texts. Story text is drawn from glyphs rasterised
// here into 16-bit A4R4G4B4 cells: a covered pixel is the base colour plus
// the coverage level (1..15) in the alpha nibble, wrapping modulo 0x10000.
namespace render {

// Byte classes: 0x00-0x7F one-byte character; 0x81-0x9F and 0xE0-0xFF lead
// a two-byte character; 0x80 and 0xA0-0xDF are skipped (neither counted nor
// returned). Every function stops at the first zero byte or the view's end.
int SjisCharCount(std::string_view text);
// Writes the n-th character (from 1) and a zero byte to out; returns its byte
// length (1 or 2), or -1 with out empty when there is no such character.
int SjisCharAt(char out[3], std::string_view text, int n);
std::string SjisCharAt(std::string_view text, int n);
// The pieces between commas, untrimmed: "1,2,,3" gives 1, 2, "", 3; a text
// without a comma gives itself; a trailing comma gives an empty last piece.
void SplitByComma(std::string_view text, std::vector<std::string>* pieces);

// 16 custom 32 x 32 glyphs for the codes 0x8740..0x874F: a 128 x 128
// picture, 4 bits a pixel (left pixel in the high nibble), rows top first.
using ExternalGlyphTable = std::array<std::uint8_t, 8192>;
inline constexpr std::uint16_t kExternalGlyphFirst = 0x8740;
inline constexpr std::uint16_t kExternalGlyphLast = 0x874F;

// Reads the table from a 4-bit bitmap file: 8192 bytes of pixels, turned
// when the height says the rows are stored bottom first (a 128 x 128 picture
// is what fits). False, with why filled, for another bit count or a file too
// short to hold the pixels.
bool LoadExternalGlyphTable(std::span<const std::uint8_t> bmpFile, ExternalGlyphTable* out,
                            std::string* why);

// The font story text is drawn with: a FreeType face at a pixel height and
// weight, found through the interface font map for a Shift-JIS face name
// ("ＭＳ ゴシック" for the story and choice text, height 24, weight 500).
class GlyphFont {
  public:
    GlyphFont();
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // False, with why filled, when no font file can be found or opened.
    bool Open(std::string_view sjisFace, int height, int weight, std::string* why);
    bool IsOpen() const;
    // Ascent in pixels: the distance from the cell's top to the baseline.
    int Ascent() const;

    // Grey levels 0..16 for one Shift-JIS code (one-byte code or lead * 256 +
    // trail), rows top first; left/top place the bitmap relative to the pen
    // and the baseline (top up is positive). A code the font lacks gives the
    // face's missing-glyph box. False when nothing can be drawn.
    struct Levels {
        int width = 0, height = 0, left = 0, top = 0;
        std::vector<std::uint8_t> level;  // width x height, 0..16
    };
    bool Render(std::uint16_t sjisCode, Levels* out) const;

  private:
    // The rasteriser writes FreeType's coverage straight into the cell.
    friend void RasterizeGlyph(CImage16* dest, std::string_view ch, std::uint16_t base, int x,
                               int y, const GlyphFont& font, const ExternalGlyphTable* external);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The Shift-JIS code of the character at ch (1 or 2 bytes): a byte below
// 0x80 is a one-byte code; anything else is first * 256 + second.
std::uint16_t GlyphCode(std::string_view ch);

// Draws one character into a 16-bit picture at (x, y): only covered pixels
// are written (base + level * 0x1000), nothing outside the picture is
// touched. 0x8140 (full-width space) draws nothing; 0x8740..0x874F come from
// the external table when one is given; everything else from the font.
void RasterizeGlyph(CImage16* dest, std::string_view ch, std::uint16_t base, int x, int y,
                    const GlyphFont& font, const ExternalGlyphTable* external);

}  // namespace render
