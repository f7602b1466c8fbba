#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CImage16;

// Proportional text for translated story text. UTF-8 is shaped with HarfBuzz
// over one FreeType face, broken into lines by the Unicode line-breaking rules
// (libunibreak), laid out left-aligned in a box, and drawn into 16-bit
// A4R4G4B4 pictures as the story glyphs are: a covered pixel is the base
// colour plus the coverage level (1..15) in the alpha nibble.
//
// Limits: one face and no fallback (a character the face lacks shows its
// missing-glyph shape; LocateFontForLanguage picks a face that covers the
// language). A paragraph is shaped as one run whose script HarfBuzz guesses
// from its text, always left to right: right-to-left scripts (Arabic, Hebrew)
// are not supported and come out in reading order, unjoined. No vertical
// text, hyphenation or justification.
namespace render {

// Text past this many bytes is left out (at a character boundary) and the
// page counts as cut: it bounds the shaping and breaking work of one call.
inline constexpr std::size_t kMaxProseBytes = 64 * 1024;
// The largest cell height a prose font is set to, as for FontFace.
inline constexpr int kMaxProseCellHeight = 256;
// U+25BD, the wait marker: never drawn, no width, a cluster of its own.
inline constexpr std::string_view kProseWaitMarker = "\xE2\x96\xBD";

// Where and how large text is laid out. Lines are cellHeight * 4 / 3 pixels
// apart (rounded), as the story window's 24-pixel lines are 32 apart; a line
// fits when its cell (top to top + cellHeight) lies inside the height, so
// three lines of 24 need 88 pixels and fit a 96-pixel box.
struct ProseBox {
    int width = 0;
    int height = 0;
    int cellHeight = 24;     // the size tried first
    int minCellHeight = 24;  // the smallest size shrinking goes to (above cellHeight: cellHeight)
    std::string language;    // BCP 47 / POSIX tag ("en", "pt_BR"); empty: guessed
};

// One glyph to draw: the pen position of its origin, relative to the box's
// top-left (the shaper's offsets included; baselineY is the line's baseline
// moved by the vertical offset).
struct ProseGlyph {
    unsigned glyphId = 0;
    int x = 0;
    int baselineY = 0;
    int cluster = 0;  // index into ProsePage::clusters
};

// One grapheme cluster as the shaper formed it (a base with its marks, a
// ligature), in reading order. Its bytes are [byteBegin, byteEnd) of the
// text; every byte but the "\n" ones belongs to exactly one cluster of a page
// that is not cut. x0..x1 is the pen span on its line, within the line's
// width (trailing spaces are squeezed to the line's end).
struct ProseCluster {
    int line = 0;
    int x0 = 0;
    int x1 = 0;
    std::size_t byteBegin = 0;
    std::size_t byteEnd = 0;
    bool waitMarker = false;  // a U+25BD: x0 == x1 where it stands; reveal stops here
};

struct ProseLine {
    int top = 0;    // the cell's top, from the box's top
    int width = 0;  // pen width without trailing spaces
    int firstCluster = 0;
    int endCluster = 0;  // one past the last; equal to firstCluster for an empty line
};

// A laid-out page. Glyphs are only what is drawn: no spaces, no wait markers.
struct ProsePage {
    int cellHeight = 0;  // the size it was laid out at
    int ascent = 0;      // a line's top to its baseline at that size
    int linePitch = 0;
    std::vector<ProseLine> lines;
    std::vector<ProseCluster> clusters;
    std::vector<ProseGlyph> glyphs;
    std::size_t textEnd = 0;  // bytes of the text on the page; a cut page's rest starts here
    bool shrunk = false;      // laid out below box.cellHeight
    bool cut = false;         // lines (or text past kMaxProseBytes) left out
};

class ProseFont;

// Lays utf8 out in the box. Each "\n" ends a line (the bytes belong to no
// cluster; "a\n" is two lines, the second empty); other lines end where the
// next break opportunity would overflow the width, or between two clusters
// when a single word is wider than the box. A cluster wider than the box
// alone takes a line of its own and overhangs it. The size is box.cellHeight
// when every line fits, else the largest size down to box.minCellHeight that
// fits (found by halving: narrower glyphs never need more lines); when even
// the smallest does not fit, the page is laid out at it and the lines below
// the box are left out (cut). The font is left at the page's size.
// False, with an empty page, when the font is not open or the width, height
// or a size is not positive (or a size above kMaxProseCellHeight). Invalid
// UTF-8 is shaped as replacement characters, its bytes in clusters as usual.
bool LayoutProse(ProseFont& font, std::string_view utf8, const ProseBox& box, ProsePage* out);

// Draws the page's glyphs at the page's size into a 16-bit picture, the box's
// top-left at (x, y): only covered pixels are written (base + level * 0x1000,
// levels 1..15 from coverage as RasterizeGlyph does), nothing outside the
// picture. The font is left at the page's size.
void RasterizeProse(const ProsePage& page, ProseFont& font, std::uint16_t base, int x, int y,
                    CImage16* dest);

// A font for prose: one FreeType face and a HarfBuzz font over it, at a cell
// height measured as FontFace measures the story font (Windows ascent plus
// descent in pixels), so that 24 means what the story font's 24 means.
class ProseFont {
  public:
    ProseFont();
    ~ProseFont();
    ProseFont(const ProseFont&) = delete;
    ProseFont& operator=(const ProseFont&) = delete;

    // Opens a scalable face at cell height 24. False, with why filled, when
    // the file cannot be opened or has no outlines.
    bool Open(const std::string& file, int faceIndex, std::string* why);
    void Close();
    bool IsOpen() const;

    // Re-sizes the face and the HarfBuzz font (cheap). False, leaving the
    // size as it was, when closed or outside 1..kMaxProseCellHeight.
    bool SetCellHeight(int pixels);
    int CellHeight() const;
    // The cell's top to the baseline at the current size.
    int Ascent() const;

  private:
    friend bool LayoutProse(ProseFont& font, std::string_view utf8, const ProseBox& box,
                            ProsePage* out);
    friend void RasterizeProse(const ProsePage& page, ProseFont& font, std::uint16_t base, int x,
                               int y, CImage16* dest);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
