#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Placement of interface-font text in a screen rectangle: the format flags
// the screens pass, line breaking and alignment. Pure arithmetic on character
// advances, so the font code stays free of it.

// Format flags of interface-font text, combined with '|'.
inline constexpr unsigned kTextLeft = 0x000;        // default horizontal placement
inline constexpr unsigned kTextTop = 0x000;         // default vertical placement
inline constexpr unsigned kTextCenter = 0x001;      // centre each line horizontally
inline constexpr unsigned kTextRight = 0x002;       // align each line to the right edge
inline constexpr unsigned kTextVCenter = 0x004;     // centre the lines vertically
inline constexpr unsigned kTextBottom = 0x008;      // align the last line to the bottom edge
inline constexpr unsigned kTextWordBreak = 0x010;   // wrap lines at the right edge
inline constexpr unsigned kTextSingleLine = 0x020;  // one line: line feeds do not break
inline constexpr unsigned kTextNoClip = 0x100;      // draw outside the rectangle too

// A screen rectangle in pixels; right and bottom are exclusive.
struct TextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

namespace render {

// One character of the text: its Shift-JIS code (one byte, or lead byte << 8
// | trail byte) and its advance in pixels.
struct LayoutChar {
    std::uint16_t code = 0;
    int advance = 0;
};

// One line: characters [begin, end) of the input, drawn from pen (x, y),
// where y is the top of the line.
struct LayoutLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
    int x = 0;
    int y = 0;
};

// Breaks the characters into lines and places them in the rectangle.
// Line feeds ("\n", "\r\n" or a lone "\r") end a line unless kTextSingleLine
// is given. With kTextWordBreak a line that would pass the right edge is
// broken after a space or next to a double-byte character; a single word
// longer than the rectangle keeps its line and is clipped. Vertical centring
// and bottom alignment apply to the whole block of lines.
std::vector<LayoutLine> LayoutText(const std::vector<LayoutChar>& chars, const TextRect& rect,
                                   unsigned format, int lineHeight);

}  // namespace render
