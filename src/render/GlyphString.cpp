/*
 * Draws one line of choice text as 32 x 32 glyph cells, or a translated line in its place. SetText
 * counts and stores the Shift-JIS text, and Build then rasterises each character into the cell
 * picture and uploads it to its slot in the texture. Draw shows only the cells that both exist in
 * the text and were built. SetProse lays UTF-8 text out on a separate canvas and switches Draw
 * over to it until the next SetText. Init must come first, since it sets the device, the quads and
 * the texture.
 */
#include "render/GlyphString.h"

#include <algorithm>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"

namespace {

constexpr int kColumns = 8;
constexpr int kFontHeight = 24;
constexpr int kFontWeight = 500;
// Translated text: a 32-pixel row like the cells, with room around it for
// ink that overhangs the glyphs' advances.
constexpr int kProsePad = 8;
constexpr int kProseCellHeight = 24;
constexpr int kProseMinCellHeight = 14;

}  // namespace

void CGlyphString::Init(RenderDevice* device) {
    device_ = device;
    // All 64 quads map onto their own cells: for i = 9, u = v = 1/8, which is column 1 and row 1,
    // spanning to 0.25.
    for (int i = 0; i <= kMaxChars; ++i) {
        const float u = static_cast<float>(i % kColumns) / kColumns;
        const float v = static_cast<float>(i / kColumns) / kColumns;
        cells_[i].Set(0, 0, kCell, kCell, u, v, u + 1.0f / kColumns, v + 1.0f / kColumns,
                      &texture_);
        cells_[i].SetDevice(device);
    }
    if (!texture_.Create(device, 256, 256, kFormatA4R4G4B4))
        app::gLog.Line(2, "CGlyphString::Init", 0, "the glyph texture cannot be made");
    cell_.Create(kCell, kCell);
    std::string why;
    if (!font_.IsOpen() &&
        !font_.Open(platform::Sjis("ＭＳ ゴシック"), kFontHeight, kFontWeight, &why))
        app::gLog.Line(2, "CGlyphString::Init", 0, "no font for the choice texts: " + why);
    base_ = kDefaultBase;
    external_ = nullptr;
}

void CGlyphString::Release() {
    texture_.Release();
    prose_.Release();
    cell_.Release();
}

int CGlyphString::SetText(std::string_view text) {
    proseShown_ = false;
    count_ = render::SjisCharCount(text);
    // On refusal count_ becomes -1 and built_ 0, so Draw shows nothing and Width returns 0; text_
    // keeps the previous text.
    if (count_ > kMaxChars) {
        count_ = -1;
        built_ = 0;
        return -1;
    }
    text_.assign(text.substr(0, text.find('\0')));
    return 0;
}

void CGlyphString::Build() {
    buildColumn_ = buildRow_ = 0;
    built_ = 0;
    if (!cell_.Pixels()) return;
    // Cells are cleared to the base colour without its alpha, so that an
    // uncovered pixel is transparent whatever alpha the base carries.
    const auto clear = static_cast<std::uint16_t>(base_ & 0x0FFF);
    // Characters are numbered from 1 for SjisCharAt. A break leaves built_ below count_.
    for (int i = 1; i <= count_; ++i) {
        char ch[3];
        if (render::SjisCharAt(ch, text_, i) < 0) break;
        // A control byte ends the line.
        if (static_cast<unsigned char>(ch[0]) < 0x14) break;
        cell_.Fill(clear);
        if (ch[0] != ' ') render::RasterizeGlyph(&cell_, ch, base_, 0, 0, font_, external_);
        // The cell for the character built_ counts goes to (32 × column, 32 × row): the tenth
        // character (built_ 9) lands at (32, 32).
        texture_.UploadRect(cell_.Pixels(), kCell * buildColumn_, kCell * buildRow_, kCell, kCell);
        ++built_;
        if (++buildColumn_ >= kColumns) {
            ++buildRow_;
            buildColumn_ = 0;
        }
    }
}

void CGlyphString::SetPosition(int x, int y) {
    x_ = static_cast<float>(x);
    y_ = static_cast<float>(y);
}

// Only the cells the last build filled are drawn: after a control byte ended
// the build, the cells behind it still hold an older text's glyphs.
void CGlyphString::Draw() {
    if (proseShown_) {
        // The canvas was painted kProsePad in from its edges, so it is drawn kProsePad up and to
        // the left to put the text at (x_, y_).
        prose_.Draw(x_ - kProsePad, y_ - kProsePad, 0, 0, proseWidth_ + 2 * kProsePad,
                    kCell + 2 * kProsePad, 0, alpha_, colour_);
        return;
    }
    // After a refused text count_ is -1, so cells is negative and no cell is drawn.
    const int cells = count_ < built_ ? count_ : built_;
    for (int i = 0; i < cells; ++i) {
        cells_[i].SetAlpha(alpha_);
        cells_[i].SetColor(colour_);
        cells_[i].Draw(device_, x_ + static_cast<float>(kPitch * i), y_, kCell, kCell);
    }
}

bool CGlyphString::SetProse(std::string_view utf8, render::ProseFont* font, int width) {
    if (font == nullptr || !font->IsOpen() || device_ == nullptr || width <= 0) return false;
    // The canvas is made once, 1024 × 48, and reused by later calls.
    if (!prose_.Valid() && !prose_.Create(device_, 1024, kCell + 2 * kProsePad)) return false;
    render::ProseBox box;
    // The width is capped at 1008 so the padding on both sides fits within 1024.
    box.width = std::min(width, 1024 - 2 * kProsePad);
    box.height = kCell;
    box.cellHeight = kProseCellHeight;
    box.minCellHeight = kProseMinCellHeight;
    std::string line(utf8);
    std::replace(line.begin(), line.end(), '\n', ' ');
    render::ProsePage page;
    if (!render::LayoutProse(*font, line, box, &page)) return false;
    // The full canvas height is cleared to the base colour so that no pixels from earlier prose
    // remain.
    prose_.ClearRows(0, kCell + 2 * kProsePad, base_);
    prose_.Paint(page, *font, base_, kProsePad, kProsePad);
    prose_.Upload();
    proseWidth_ = 0;
    for (const render::ProseLine& l : page.lines) proseWidth_ = std::max(proseWidth_, l.width);
    proseShown_ = true;
    return true;
}
