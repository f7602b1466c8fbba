// Translated text in the message window: a page laid out in proportional
// glyphs in place of the three lines of full-width cells, revealed one
// cluster at a time, and a translated name on the name plate.
#include <algorithm>

#include "render/TextBox.h"

namespace {

// The text area of the window: where the original's 30 cells of 24 pixels
// stand, three lines 32 apart, from (28, 12) of the window.
constexpr int kTextLeft = 28;
constexpr int kTextTop = 12;
constexpr int kTextWidth = 720;
constexpr int kTextHeight = 96;
constexpr int kCellHeight = 24;
// The smallest size text is shrunk to before lines are cut: still easy to
// read at the window's 800 x 600.
constexpr int kMinCellHeight = 16;
// The name plate's text: 208 pixels across its 224, centred.
constexpr int kNameWidth = 208;
constexpr int kNameHeight = 32;
constexpr int kNameMinCellHeight = 12;

// The canvas: the page at (kPad, kPad), the name below it from kNameTop.
// The padding keeps a glyph's ink that overhangs its advance on the canvas.
constexpr int kCanvasWidth = 1024;
constexpr int kCanvasHeight = 256;
constexpr int kPad = 8;
constexpr int kNameTop = 128;

// The rows of a line's strip: a little above its cell for accents over
// capitals, down to the next line's cell.
int StripTop(const render::ProseLine& line) {
    return line.top - 2;
}

}  // namespace

bool CTEXTBOX::EnsureProseCanvas() {
    if (prose_.canvas.Valid()) return true;
    if (device_ == nullptr) return false;
    return prose_.canvas.Create(device_, kCanvasWidth, kCanvasHeight);
}

render::ProseBox CTEXTBOX::PageBox(int cellHeight) {
    render::ProseBox box;
    box.width = kTextWidth;
    box.height = kTextHeight;
    box.cellHeight = std::max(cellHeight, kCellHeight);
    box.minCellHeight = kMinCellHeight;
    return box;
}

bool CTEXTBOX::SetProse(std::string_view utf8, ProseFit* fit) {
    if (proseFont_ == nullptr || !proseFont_->IsOpen() || !EnsureProseCanvas()) return false;
    render::ProsePage page;
    if (!render::LayoutProse(*proseFont_, utf8, PageBox(proseCellHeight_), &page)) return false;
    prose_.page = std::move(page);
    prose_.text = std::string(utf8);
    prose_.shown = true;
    if (fit != nullptr)
        *fit = prose_.page.cut      ? ProseFit::kCut
               : prose_.page.shrunk ? ProseFit::kShrunk
                                    : ProseFit::kFits;
    PaintProse();
    ResetReveal();
    return true;
}

void CTEXTBOX::DropProse() {
    if (!prose_.shown) return;
    prose_.shown = false;
    prose_.text.clear();
    ResetReveal();
}

bool CTEXTBOX::SetProseName(std::string_view utf8) {
    if (proseFont_ == nullptr || !proseFont_->IsOpen() || !EnsureProseCanvas()) return false;
    render::ProseBox box;
    box.width = kNameWidth;
    box.height = kNameHeight;
    box.cellHeight = kCellHeight;
    box.minCellHeight = kNameMinCellHeight;
    render::ProsePage page;
    // A name is one line: its line breaks are taken as spaces.
    std::string name(utf8);
    std::replace(name.begin(), name.end(), '\n', ' ');
    if (!render::LayoutProse(*proseFont_, name, box, &page)) return false;
    prose_.namePage = std::move(page);
    prose_.name = std::move(name);
    prose_.nameShown = true;
    PaintProse();
    return true;
}

void CTEXTBOX::DropProseName() {
    prose_.nameShown = false;
    prose_.name.clear();
}

// Both pages are painted again whenever one changes: the canvas is one
// upload, and the base colour is the page's.
void CTEXTBOX::PaintProse() {
    render::ProseCanvas& canvas = prose_.canvas;
    canvas.ClearRows(0, kCanvasHeight, baseColour_);
    if (prose_.shown) canvas.Paint(prose_.page, *proseFont_, baseColour_, kPad, kPad);
    if (prose_.nameShown)
        canvas.Paint(prose_.namePage, *proseFont_, baseColour_, kPad, kNameTop + kPad);
    canvas.Upload();
}

int CTEXTBOX::RevealProse(int mode) {
    const std::vector<render::ProseCluster>& clusters = prose_.page.clusters;
    for (;;) {
        if (prose_.revealed >= static_cast<int>(clusters.size())) {
            currentLine_ = -1;
            ++waitMarkerCount_;
            return kRevealPageComplete;
        }
        const render::ProseCluster& c = clusters[static_cast<std::size_t>(prose_.revealed++)];
        // The mark sits after the last cluster shown, on its line.
        const auto line = static_cast<std::size_t>(std::max(c.line, 0));
        const int top = line < prose_.page.lines.size() ? prose_.page.lines[line].top : 0;
        waitMarkX_ = kTextLeft + (c.waitMarker ? c.x0 : c.x1) + 12;
        waitMarkY_ = static_cast<int>(windowY_) + kTextTop + top - 2;
        if (c.waitMarker) {
            ++waitMarkerCount_;
            return kRevealAtWaitMarker;
        }
        if (mode == 0) return kRevealMore;
    }
}

void CTEXTBOX::RevealAgain(int waitMarkers) {
    const int reveals = std::clamp(waitMarkers, 1, kCellCount + kLineCount);
    ResetReveal();
    for (int i = 0; i < reveals; ++i) Reveal(1);
}

// Each line is shown up to its last revealed cluster: a strip of the canvas
// as wide as that cluster's end (the whole line's ink once it is all shown).
void CTEXTBOX::DrawProse() {
    const render::ProsePage& page = prose_.page;
    const int windowY = static_cast<int>(windowY_);
    const int shown = std::min(prose_.revealed, static_cast<int>(page.clusters.size()));
    for (int pass = 0; pass < 2; ++pass) {
        for (const render::ProseLine& line : page.lines) {
            if (line.firstCluster >= shown || line.endCluster == line.firstCluster) continue;
            const bool whole = line.endCluster <= shown;
            const int last = std::min(line.endCluster, shown) - 1;
            const int width =
                whole ? kTextWidth + kPad : page.clusters[static_cast<std::size_t>(last)].x1 + 1;
            const int top = StripTop(line);
            DrawProseRect(0, kPad + top, kPad + width, page.linePitch, kTextLeft - kPad,
                          windowY + kTextTop + top, pass == 0);
        }
    }
}

void CTEXTBOX::DrawProseName() {
    const render::ProsePage& page = prose_.namePage;
    if (page.lines.empty()) return;
    const int windowY = static_cast<int>(windowY_);
    int width = 0;
    for (const render::ProseLine& line : page.lines) width = std::max(width, line.width);
    // Centred over the 224-pixel plate, in the band the original's name
    // cells take (from 37 above the window).
    const int x = (224 - width) / 2;
    for (int pass = 0; pass < 2; ++pass)
        DrawProseRect(0, kNameTop, width + 2 * kPad, kNameHeight + kPad, x - kPad,
                      windowY - 37 - kPad, pass == 0);
}

void CTEXTBOX::DrawProseRect(int sx, int sy, int w, int h, int x, int y, bool decoration) {
    render::ProseCanvas& canvas = prose_.canvas;
    if (!decoration) {
        canvas.Draw(static_cast<float>(x), static_cast<float>(y), sx, sy, w, h, 0, alpha_);
        return;
    }
    static constexpr int kOutline[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    if (textStyle_ != 1 && textStyle_ != 2) return;
    if (textStyle_ == 1) {
        canvas.Draw(static_cast<float>(x + 2), static_cast<float>(y + 2), sx, sy, w, h, 1,
                    ShadowAlpha());
        return;
    }
    for (const auto& offset : kOutline)
        canvas.Draw(static_cast<float>(x + offset[0]), static_cast<float>(y + offset[1]), sx, sy, w,
                    h, 1, ShadowAlpha());
}
