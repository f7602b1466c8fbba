/*
 * Splits a run of measured characters into lines and places them in a rectangle. LayoutText asks
 * BreakLines for the line spans, then gives each line an x from the horizontal alignment flags and
 * a y one lineHeight below the last, starting where the vertical flags put the block. BreakLines
 * ends a line at each newline and, with word-break on, at the last break opportunity before the
 * width would be exceeded.
 */
#include "render/TextLayout.h"

namespace render {
namespace {

bool IsSpace(const LayoutChar& c) {
    return c.code == ' ';
}
bool IsDoubleByte(const LayoutChar& c) {
    return c.code > 0xFF;
}

// A new line may begin at i: after a space, or before or after a double-byte
// character. No line-start rules for Japanese punctuation are applied.
bool CanBreakBefore(const std::vector<LayoutChar>& chars, std::size_t i) {
    const LayoutChar& prev = chars[i - 1];
    const LayoutChar& c = chars[i];
    // A space never starts a line, so a break falls on the first non-space after it, and the
    // spaces stay at the end of the line before.
    if (IsSpace(c)) return false;
    return IsSpace(prev) || IsDoubleByte(prev) || IsDoubleByte(c);
}

// Width of [begin, end) without the spaces that end it.
int LineWidth(const std::vector<LayoutChar>& chars, std::size_t begin, std::size_t end) {
    while (end > begin && IsSpace(chars[end - 1])) --end;
    int width = 0;
    for (std::size_t i = begin; i < end; ++i) width += chars[i].advance;
    return width;
}

std::vector<LayoutLine> BreakLines(const std::vector<LayoutChar>& chars, int maxWidth,
                                   unsigned format) {
    const bool single = (format & kTextSingleLine) != 0;
    const bool wrap = !single && (format & kTextWordBreak) != 0;
    std::vector<LayoutLine> lines;
    std::size_t begin = 0;
    std::size_t breakAt = 0;  // 0: no break opportunity in the current line
    int width = 0;
    auto endLine = [&](std::size_t end) {
        lines.push_back({begin, end, LineWidth(chars, begin, end), 0, 0});
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::uint16_t code = chars[i].code;
        // In single-line mode newlines are ordinary characters that add their advance; CR LF ends
        // only one line.
        if (!single && (code == '\n' || code == '\r')) {
            endLine(i);
            if (code == '\r' && i + 1 < chars.size() && chars[i + 1].code == '\n') ++i;
            begin = i + 1;
            breakAt = 0;
            width = 0;
            continue;
        }
        if (wrap && i > begin && CanBreakBefore(chars, i)) breakAt = i;
        // A space never forces a break, and a line with no opportunity runs past maxWidth. With an
        // advance of 30 per character and a maxWidth of 100, "ab cd" breaks at c: the first line
        // is [0, 3) of width 60, and width restarts at 0 before c's 30 is added.
        if (wrap && breakAt > begin && !IsSpace(chars[i]) && width + chars[i].advance > maxWidth) {
            endLine(breakAt);
            begin = breakAt;
            breakAt = 0;
            width = 0;
            for (std::size_t k = begin; k < i; ++k) width += chars[k].advance;
        }
        width += chars[i].advance;
    }
    // The last line is always pushed, so empty input still yields one empty line.
    endLine(chars.size());
    return lines;
}

}  // namespace

std::vector<LayoutLine> LayoutText(const std::vector<LayoutChar>& chars, const TextRect& rect,
                                   unsigned format, int lineHeight) {
    std::vector<LayoutLine> lines = BreakLines(chars, rect.right - rect.left, format);
    const int blockHeight = static_cast<int>(lines.size()) * lineHeight;
    int y = rect.top;
    // Bottom wins over vertical centring, and a block taller than the rectangle starts above its
    // top.
    if (format & kTextBottom)
        y = rect.bottom - blockHeight;
    else if (format & kTextVCenter)
        y = rect.top + (rect.bottom - rect.top - blockHeight) / 2;
    for (LayoutLine& line : lines) {
        if (format & kTextRight)
            line.x = rect.right - line.width;
        else if (format & kTextCenter)
            line.x = rect.left + (rect.right - rect.left - line.width) / 2;
        else
            line.x = rect.left;
        line.y = y;
        y += lineHeight;
    }
    return lines;
}

}  // namespace render
