#include "render/ProseLabels.h"

#include <algorithm>

namespace render {

namespace {

// Room around the text for ink that overhangs the glyphs' advances.
constexpr int kPad = 4;
// Rows above a line's cell its strip takes, for accents over capitals.
constexpr int kAbove = 2;
// A line that does not wrap is laid out this wide and clipped when drawn.
constexpr int kUnwrappedWidth = 2048;

int LineX(const TextRect& rect, int width, unsigned format) {
    const int room = rect.right - rect.left;
    if (format & kTextCenter) return rect.left + (room - width) / 2;
    if (format & kTextRight) return rect.right - width;
    return rect.left;
}

int BlockTop(const TextRect& rect, int height, unsigned format) {
    const int room = rect.bottom - rect.top;
    if (format & kTextVCenter) return rect.top + (room - height) / 2;
    if (format & kTextBottom) return rect.bottom - height;
    return rect.top;
}

}  // namespace

void ProseLabels::Release() {
    labels_.clear();
}

ProseLabels::Label* ProseLabels::Find(const std::string& key) {
    for (const auto& label : labels_)
        if (label->key == key) return label.get();
    return nullptr;
}

ProseLabels::Label* ProseLabels::Make(ProseFont& font, const std::string& key,
                                      std::string_view utf8, int cellHeight, int width,
                                      unsigned format) {
    std::string text(utf8);
    if (format & kTextSingleLine) std::replace(text.begin(), text.end(), '\n', ' ');
    ProseBox box;
    box.width = (format & kTextWordBreak) && !(format & kTextSingleLine) ? width : kUnwrappedWidth;
    box.height = 4096;
    box.cellHeight = box.minCellHeight = cellHeight;
    auto label = std::make_unique<Label>();
    if (box.width <= 0 || !LayoutProse(font, text, box, &label->page)) return nullptr;
    int right = 0, bottom = 0;
    for (const ProseLine& line : label->page.lines) {
        right = std::max(right, line.width);
        bottom = line.top + label->page.linePitch;
    }
    if (!label->canvas.Create(device_, right + 2 * kPad + cellHeight, bottom + 2 * kPad))
        return nullptr;
    // White glyphs: the colour comes from the sprite when drawn.
    label->canvas.ClearRows(0, bottom + 2 * kPad, 0x0FFF);
    label->canvas.Paint(label->page, font, 0x0FFF, kPad, kPad);
    label->canvas.Upload();
    label->key = key;
    if (labels_.size() >= kKept) {
        const auto oldest =
            std::min_element(labels_.begin(), labels_.end(),
                             [](const auto& a, const auto& b) { return a->used < b->used; });
        *oldest = std::move(label);
        return oldest->get();
    }
    labels_.push_back(std::move(label));
    return labels_.back().get();
}

int ProseLabels::Draw(ProseFont& font, std::string_view utf8, int cellHeight, const TextRect& rect,
                      unsigned format, std::uint32_t argb) {
    if (device_ == nullptr || !font.IsOpen() || utf8.empty()) return 0;
    const int width = rect.right - rect.left;
    const std::string key = std::string(utf8) + '\0' + std::to_string(cellHeight) + ',' +
                            std::to_string(width) + ',' + std::to_string(format & 0x03F);
    Label* label = Find(key);
    if (label == nullptr) label = Make(font, key, utf8, cellHeight, width, format);
    if (label == nullptr) return 0;
    label->used = ++clock_;
    const ProsePage& page = label->page;
    const int height = static_cast<int>(page.lines.size()) * page.linePitch;
    const int top = BlockTop(rect, height, format);
    const bool clip = !(format & kTextNoClip);
    const auto alpha = static_cast<int>(argb >> 24);
    for (const ProseLine& line : page.lines) {
        // A line's strip: from a little above its cell down to the next
        // line's, so that no other line's ink is taken along.
        int x = LineX(rect, line.width, format) - kPad;
        int y = top + line.top - kAbove;
        int sx = 0, sy = kPad + line.top - kAbove;
        int w = line.width + 2 * kPad, h = page.linePitch;
        if (clip) {
            // Only the part inside the rectangle is drawn.
            const int cutLeft = std::max(0, rect.left - x), cutTop = std::max(0, rect.top - y);
            sx += cutLeft;
            x += cutLeft;
            w = std::min(w - cutLeft, rect.right - x);
            sy += cutTop;
            y += cutTop;
            h = std::min(h - cutTop, rect.bottom - y);
        }
        label->canvas.Draw(static_cast<float>(x), static_cast<float>(y), sx, sy, w, h, 0, alpha,
                           argb & 0xFFFFFF);
    }
    return height;
}

}  // namespace render
