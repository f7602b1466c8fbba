#include "render/TextBox.h"

#include <algorithm>
#include <utility>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"

namespace {

constexpr int kTextureSize = 256;
constexpr int kCell = 32;
constexpr int kCellsPerRow = kTextureSize / kCell;  // 8
constexpr int kGlyphsACells = 64;                   // text cells 0-63 live in glyphs A
constexpr int kNameRow = 5;                         // name cells: row 5 of glyphs B
constexpr float kStep8 = 1.0f / 8.0f;

// The wait marker of a page and what it is drawn as.
constexpr std::string_view kWaitMarker = "\x81\xA4";      // ▽
constexpr std::string_view kFullWidthSpace = "\x81\x40";  // the full-width space

// Decodes a window picture and copies it into a 256 x 256 page for upload.
// A missing or damaged picture is logged and leaves the page transparent; a
// picture of another size gives its top-left part.
void LoadWindowPicture(std::string_view entry, std::string_view failure, CImage32* page) {
    page->Create(kTextureSize, kTextureSize);
    CImage32 picture;
    if (picture.LoadPngFromPack(entry, &gSystemPack) != kImageOk) {
        app::gLog.Line(2, "CTEXTBOX::Create", 0, std::string(failure));
        return;
    }
    page->CopyRect(picture, 0, 0, std::min(picture.Width(), kTextureSize),
                   std::min(picture.Height(), kTextureSize), 0, 0);
}

// The 32 x 32 cell (column, row) of a 256 x 256 texture.
void SetCellQuad(CSprite* sprite, int column, int row, const CTexture* texture) {
    sprite->Set(0, 0, kCell, kCell, column * kStep8, row * kStep8, (column + 1) * kStep8,
                (row + 1) * kStep8, texture);
}

}  // namespace

// The C library's classic generator: a 32-bit linear congruential step, the
// 15 bits above the low 16 returned.
int CTEXTBOX::Random::Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// The glyph cell is made by the first glyph drawn: a window that never
// draws one (runs without a device) takes no memory for it.
CTEXTBOX::CTEXTBOX() = default;

CTEXTBOX::~CTEXTBOX() = default;

bool CTEXTBOX::Create(RenderDevice* device, int textStyle) {
    device_ = device;
    if (!device) {
        app::gLog.Line(2, "CTEXTBOX::Create", 0, "no render device");
        return false;
    }
    LoadPictures();
    SetupBackgroundQuads();
    SetupGlyphQuads();
    std::string why;
    if (!font_.IsOpen() && !font_.Open(platform::Sjis("ＭＳ ゴシック"), 24, 500, &why)) {
        app::gLog.Line(2, "CTEXTBOX::Create", 0, "no story font: " + why);
    }
    // Effect delays repeat from run to run: the generator starts from the
    // same seed every time the window is created.
    random_.Seed(1);
    textStyle_ = textStyle;
    alpha_ = 255;
    return true;
}

void CTEXTBOX::Release() {
    windowA_.Release();
    windowB_.Release();
    glyphsA_.Release();
    glyphsB_.Release();
    prose_.canvas.Release();
}

void CTEXTBOX::LoadPictures() {
    CImage32 pageA;
    LoadWindowPicture("textbox\\textbox_bg1.png", "textbox_bg1.png Load failed.", &pageA);
    if (windowA_.Create(device_, kTextureSize, kTextureSize, kFormatA8R8G8B8)) {
        windowA_.Upload(pageA.Pixels());
    }
    LoadWindowPicture("textbox\\textbox_bg2.png", "textbox_bg2.png Load failed.", &windowPictureB_);
    if (windowB_.Create(device_, kTextureSize, kTextureSize, kFormatA8R8G8B8)) {
        windowB_.Upload(windowPictureB_.Pixels());
    }

    CImage16 blank;
    blank.Create(kTextureSize, kTextureSize);
    if (glyphsA_.Create(device_, kTextureSize, kTextureSize, kFormatA4R4G4B4)) {
        glyphsA_.Upload(blank.Pixels());
    }
    // The glyph table holds the wait-mark frames; a picture of another size
    // is refused as a whole (its cells would not be where they belong).
    CImage16 table;
    if (table.LoadRawPngFromPack("textbox\\text_table1.png", &gSystemPack) != kImageOk ||
        table.Width() != kTextureSize || table.Height() != kTextureSize) {
        app::gLog.Line(2, "CTEXTBOX::Create", 0, "text_table1.png Load failed.");
        table = std::move(blank);
    }
    if (glyphsB_.Create(device_, kTextureSize, kTextureSize, kFormatA4R4G4B4)) {
        glyphsB_.Upload(table.Pixels());
    }
}

// Window picture layout: columns 0-255 in window A's top half, 256-511 in its
// bottom half, 512-767 in window B's top half, 768-799 at the left of its
// bottom half. segment is the window column divided by 256.
void CTEXTBOX::SetupBackgroundQuads() {
    const CTexture* segmentTexture[4] = {&windowA_, &windowA_, &windowB_, &windowB_};
    const float segmentV[4] = {0.0f, 0.5f, 0.0f, 0.5f};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 25; ++c) {
            const int segment = c / 8;
            const float u = (c % 8) * kStep8;
            const float v = segmentV[segment] + r * kStep8;
            CSprite& cell = backgroundCells_[r * 25 + c];
            cell.Set(32.0f * c, 32.0f * r, kCell, kCell, u, v, u + kStep8, v + kStep8,
                     segmentTexture[segment]);
            cell.SetDevice(device_);
        }
    }
    constexpr float kStep16 = 1.0f / 16.0f;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 50; ++c) {
            const int segment = c / 16;
            const float u = (c % 16) * kStep16;
            const float v = segmentV[segment] + r * kStep16;
            EffectTile& tile = effectTiles_[r * 50 + c];
            tile.sprite.Set(16.0f * c, 16.0f * r, 16, 16, u, v, u + kStep16, v + kStep16,
                            segmentTexture[segment]);
            tile.sprite.SetDevice(device_);
            tile.delay = 0;
            tile.alpha = 0;
        }
    }
    namePlate_.Set(0, 0, 224, 48, 0.125f, 0.5f, 1.0f, 0.6875f, &windowB_);
    namePlate_.SetDevice(device_);
}

void CTEXTBOX::SetupGlyphQuads() {
    for (int m = 0; m < kCellCount; ++m) {
        const bool inA = m < kGlyphsACells;
        const int index = inA ? m : m - kGlyphsACells;
        SetCellQuad(&textCells_[m], index % kCellsPerRow, index / kCellsPerRow,
                    inA ? &glyphsA_ : &glyphsB_);
        textCells_[m].SetDevice(device_);
    }
    for (int d = 0; d < kNameCells; ++d) {
        SetCellQuad(&nameCells_[d], d, kNameRow, &glyphsB_);
        nameCells_[d].SetDevice(device_);
    }
    // Frames 0-5: row 3, columns 2-7; frames 6-13: row 4, columns 0-7.
    for (int f = 0; f < kWaitMarkFrames; ++f) {
        const int slot = 3 * kCellsPerRow + 2 + f;
        SetCellQuad(&waitMarkFrames_[f], slot % kCellsPerRow, slot / kCellsPerRow, &glyphsB_);
        waitMarkFrames_[f].SetDevice(device_);
    }
}

void CTEXTBOX::SetPosition(int x, int y) {
    windowX_ = static_cast<float>(x);
    windowY_ = static_cast<float>(y);
}

int CTEXTBOX::SetLine(int line, std::string_view sjisText) {
    if (line < 0 || line >= kLineCount) return -1;
    std::string text(sjisText);
    int count = render::SjisCharCount(text);
    if (count > kMaxLineChars) {
        text = platform::Sjis("◆文字数制限オーバー◆");
        count = render::SjisCharCount(text);
    }
    lines_[line] = std::move(text);
    lineLengths_[line] = count;
    return 0;
}

const std::string& CTEXTBOX::Line(int line) const {
    static const std::string kNone;
    return line >= 0 && line < kLineCount ? lines_[line] : kNone;
}

int CTEXTBOX::LineLength(int line) const {
    return line >= 0 && line < kLineCount ? lineLengths_[line] : 0;
}

void CTEXTBOX::UploadGlyph(std::string_view ch, CTexture* texture, int x, int y) {
    if (!glyphScratch_.Pixels()) glyphScratch_.Create(kCell, kCell);
    glyphScratch_.Fill(0);
    render::RasterizeGlyph(&glyphScratch_, ch, baseColour_, 0, 0, font_, externalGlyphs_.get());
    texture->UploadRect(glyphScratch_.Pixels(), x, y, kCell, kCell);
}

void CTEXTBOX::UploadTextCell(int cell, std::string_view ch) {
    const bool inA = cell < kGlyphsACells;
    const int index = inA ? cell : cell - kGlyphsACells;
    UploadGlyph(ch, inA ? &glyphsA_ : &glyphsB_, kCell * (index % kCellsPerRow),
                kCell * (index / kCellsPerRow));
}

void CTEXTBOX::SetName(std::string_view sjisName) {
    DropProseName();
    std::string name(sjisName);
    int count = render::SjisCharCount(name);
    if (count > kMaxNameChars) {
        name = platform::Sjis("◆文字数オーバー");
        count = render::SjisCharCount(name);
    }
    name_ = std::move(name);
    nameLength_ = std::min(count, kNameCells);
    for (int d = 0; d < nameLength_; ++d) {
        std::string ch = render::SjisCharAt(name_, d + 1);
        if (ch == kWaitMarker) ch = kFullWidthSpace;
        UploadGlyph(ch, &glyphsB_, kCell * d, kCell * kNameRow);
    }
}

int CTEXTBOX::Reveal(int mode) {
    if (mode == -1) {
        ResetReveal();
        for (int i = 0; i < kLineCount; ++i) {
            lines_[i].clear();
            lineLengths_[i] = 0;
        }
        prose_.shown = false;
        prose_.text.clear();
        glyphScratch_.Fill(0);
        return kRevealMore;
    }
    if (currentLine_ == -1) return kRevealPageComplete;
    if (prose_.shown) return RevealProse(mode);
    for (;;) {
        const int result = RevealStep(mode);
        if (result >= 0) return result;
    }
}

void CTEXTBOX::ResetReveal() {
    currentLine_ = 0;
    charIndex_ = 0;
    cellCount_ = 0;
    waitMarkerCount_ = 0;
    column_ = 0;
    prose_.revealed = 0;
    waitMarkX_ = 40;
    waitMarkY_ = static_cast<int>(windowY_) + 10;
}

int CTEXTBOX::RevealStep(int mode) {
    if (charIndex_ >= lineLengths_[currentLine_]) {
        charIndex_ = 0;
        const int left = currentLine_++;
        if (lineLengths_[left] != 0) column_ = 0;
        if (currentLine_ >= kLineCount) {
            currentLine_ = -1;
            ++waitMarkerCount_;
            return kRevealPageComplete;
        }
        return -1;
    }
    // Every cell has its own place in the glyph textures; with lines of at
    // most 30 characters the page never runs out of them.
    if (cellCount_ >= kCellCount) return kRevealMore;

    std::string ch = render::SjisCharAt(lines_[currentLine_], charIndex_ + 1);
    const bool marker = ch == kWaitMarker;
    if (marker) ch = kFullWidthSpace;
    if (ch.size() != 2) {
        ++charIndex_;  // one-byte characters are not shown
        return -1;
    }
    const std::uint16_t code = render::GlyphCode(ch);
    const bool external = externalGlyphs_ && code >= render::kExternalGlyphFirst &&
                          code <= render::kExternalGlyphLast;
    UploadTextCell(cellCount_, ch);
    textCells_[cellCount_].SetColor(0xFFFFFF);
    const int column = static_cast<int>(column_);
    cellPositions_[cellCount_] = {24 * column, 32 * currentLine_ - (external ? 8 : 0)};
    column_ += 1;
    ++cellCount_;
    ++charIndex_;

    // The mark sits after the last character, or over the blank a marker
    // left (column - 1 is the marker's own column).
    waitMarkY_ = static_cast<int>(windowY_) + 32 * currentLine_ + 10;
    waitMarkX_ = 24 * (marker ? column : column + 1) + 40;
    if (marker) {
        ++waitMarkerCount_;
        return kRevealAtWaitMarker;
    }
    return mode == 0 ? kRevealMore : -1;
}

void CTEXTBOX::Clear() {
    Reveal(-1);
    nameShown_ = false;
    ShowWaitMark(false);
    effectRunning_ = false;
}

CTEXTBOX::CellPosition CTEXTBOX::CellAt(int cell) const {
    return cell >= 0 && cell < kCellCount ? cellPositions_[cell] : CellPosition{};
}

void CTEXTBOX::SetAlpha(int alpha) {
    alpha_ = std::clamp(alpha, 0, 255);
}

int CTEXTBOX::SetTextStyle(int style) {
    return std::exchange(textStyle_, style);
}

void CTEXTBOX::SetBaseColor(std::uint16_t colour) {
    baseColour_ = colour == 0 ? 1 : colour;
}

void CTEXTBOX::ShowWaitMark(bool shown) {
    waitMarkShown_ = shown;
    waitMarkTimer_ = 3;
}

bool CTEXTBOX::LoadExternalGlyphs(std::string_view sjisName) {
    const std::string entry = "textbox\\" + std::string(sjisName);
    const auto bytes = gSystemPack.ReadEntryBytes(entry);
    if (!bytes) {
        app::gLog.Line(2, "CTEXTBOX::LoadExternalGlyphs", 0, entry + ": no such entry");
        return false;
    }
    auto table = std::make_unique<render::ExternalGlyphTable>();
    std::string why;
    if (!render::LoadExternalGlyphTable(*bytes, table.get(), &why)) {
        app::gLog.Line(
            2, "CTEXTBOX::LoadExternalGlyphs", 0,
            entry + ": not a 4-bit glyph bitmap (" + why + "), the glyph table stays as it was");
        return false;
    }
    // The choice texts may hold the table's address: a later table is copied
    // into the same storage rather than replacing it.
    if (externalGlyphs_) {
        *externalGlyphs_ = *table;
    } else {
        externalGlyphs_ = std::move(table);
    }
    return true;
}

void CTEXTBOX::SaveState() {
    saved_.proseText = prose_.shown ? prose_.text : std::string();
    saved_.proseName = prose_.nameShown ? prose_.name : std::string();
    saved_.name = name_;
    saved_.lines = lines_;
    saved_.baseColour = baseColour_;
    saved_.nameShown = nameShown_;
    saved_.waitMarkShown = waitMarkShown_;
    saved_.waitMarkerCount = waitMarkerCount_;
    saved_.cellCount = cellCount_;
}

void CTEXTBOX::RestoreState() {
    nameShown_ = saved_.nameShown;
    ShowWaitMark(saved_.waitMarkShown);
    SetBaseColor(saved_.baseColour);
    SetName(saved_.name);
    if (!saved_.proseName.empty()) SetProseName(saved_.proseName);
    Reveal(-1);
    for (int i = 0; i < kLineCount; ++i) SetLine(i, saved_.lines[i]);
    if (!saved_.proseText.empty()) SetProse(saved_.proseText);
    const int reveals = std::max(saved_.waitMarkerCount, 1);
    for (int i = 0; i < reveals; ++i) Reveal(1);
}
