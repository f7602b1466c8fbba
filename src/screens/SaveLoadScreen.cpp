// The save/load screen (ScreenMode 3): five pages of five slots with their
// thumbnails and dates, the page buttons, the back button, the overwrite
// question and its toggle. Opened in load mode from the title and in save or
// load mode from the story; leaving it returns to the screen that opened it.
//
// Cell k of page p (two columns, three rows, the last row only on the left)
// is slot 5p + k. The twenty slots fill the first four pages; the fifth
// page's cells would be slots 20..24, which do not exist: they show empty
// and a decision on one does nothing.
#include "screens/SaveLoadScreen.h"
#include "screens/ScreenSpeech.h"
#include "screens/ScreenText.h"
#include "translate/Contexts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/InterfaceFont.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "screens/ScreenDraw.h"

namespace {

// A slot's listing ("2024/05/05(日)\n12:34:56\n\ncomment", Shift-JIS) in
// the translation, when it has the weekday or the comment: UTF-8 in *out.
// The parentheses and line feeds never occur inside a Shift-JIS character.
bool TranslatedListing(screens::ScreenArt& art, const std::string& sjis, std::string* out) {
    const std::size_t open = sjis.find('('), close = sjis.find(')'), gap = sjis.find("\n\n");
    if (open == std::string::npos || close == std::string::npos || close < open ||
        gap == std::string::npos || gap < close)
        return false;
    const std::string weekday = sjis.substr(open + 1, close - open - 1);
    const std::string comment = sjis.substr(gap + 2);
    const std::string* day = art.Translated(translate::kEngineContext, weekday);
    const std::string* said =
        comment.empty() ? nullptr : art.Translated(translate::kSaveCommentContext, comment);
    if (day == nullptr && said == nullptr) return false;
    *out = platform::Utf8(sjis.substr(0, open + 1)) + (day ? *day : platform::Utf8(weekday)) +
           platform::Utf8(sjis.substr(close, gap + 2 - close)) +
           (said ? *said : platform::Utf8(comment));
    return true;
}

constexpr const char* kSource = "CADV::SaveLoad";  // the log's name for this screen
constexpr int kCellLeft = 52;
constexpr int kCellTop = 144;
constexpr int kCellStepX = 354;
constexpr int kCellStepY = 135;
constexpr int kCellWidth = 340;
constexpr int kCellHeight = 120;
constexpr int kToggleX = 53, kToggleY = 560, kToggleSize = 32;
constexpr int kPageX = 576, kPageY = 512, kPageButtonSize = 32;
constexpr int kBackX = 728, kBackY = 528, kBackSize = 64;
constexpr int kYesX = 256, kNoX = 416, kButtonY = 332, kButtonW = 128, kButtonH = 32;
constexpr std::uint32_t kPanelFill = 0x000000;

// The hovered items other than a cell.
constexpr int kItemBack = -1, kItemPage = -2, kItemToggle = -3;

int CellX(int k) {
    return kCellLeft + kCellStepX * (k % 2);
}
int CellY(int k) {
    return kCellTop + kCellStepY * (k / 2);
}
// Whether a cell's slot number names one of the twenty slots.
bool IsSlot(int slot) {
    return slot >= 0 && slot < save::kSlotCount;
}

// The arrow keys' moves between the cells 0..4 of a page.
constexpr int kCells = screens::SaveLoadScreen::kCells;
int OtherColumn(int k) {
    return (k ^ 1) < kCells ? k ^ 1 : k;
}
int RowBelow(int k) {
    return k + 2 < kCells ? k + 2 : k % 2;
}
int RowAbove(int k) {
    if (k >= 2) return k - 2;
    int bottom = k;
    while (bottom + 2 < kCells) bottom += 2;
    return bottom;
}

bool InWindow(screens::FramePointer p) {
    return p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600;
}

// The overwrite question and the toggle's tooltip, which says the toggle's
// state (Shift-JIS); drawn and spoken.
std::string OverwriteQuestion() {
    return platform::Sjis("上書きセーブしますか？");
}
std::string ToggleTip(const save::SystemData& settings) {
    return platform::Sjis(settings.confirmOverwrite != 0 ? "セーブ時に上書き確認をします。"
                                                         : "セーブ時に上書き確認を行いません。");
}

}  // namespace

namespace screens {

void SaveLoadScreen::Open(ScreenArt& art, int returnMode, bool saving) {
    returnMode_ = returnMode;
    saving_ = saving;
    saveRequested_ = false;
    overwriteOpen_ = false;
    overwriteChoice_ = 1;
    page_ = std::clamp(page_, 0, kPages - 1);
    LoadBackground(art.Device());
    art.LoadDialogSheet(kSource, "plain buttons are drawn");
    BuildSlotList(art.Device());
}

// The background of the mode, cut into tiles once per switch of mode.
void SaveLoadScreen::LoadBackground(RenderDevice* device) {
    const int wanted = saving_ ? 1 : 0;
    if (background_ == wanted) return;
    background_ = wanted;
    const std::string name = saving_ ? "CONFIG\\save.png" : "CONFIG\\load.png";
    CImage32 picture;
    backgroundOk_ = picture.LoadPngFromPack(name, &gSystemPack) == kImageOk;
    if (!backgroundOk_) {
        // A plain fill stands in for the missing picture (Draw).
        app::gLog.Line(2, kSource, 0, name + ": no such picture, a plain background is drawn");
        return;
    }
    for (CTexture& page : tilePages_)
        if (!page.Valid()) page.Create(device, 256, 256, kFormatA8R8G8B8);
    scene::SetupTiles(tiles_, kTileColumns, tilePages_, device, 0);
    scene::UploadTiles(picture, kTileColumns, kTileRows, tilePages_, kTilePages);
}

void SaveLoadScreen::Release() {
    for (CTexture& texture : thumbnails_) texture.Release();
    for (CTexture& texture : tilePages_) texture.Release();
    background_ = -1;
}

void SaveLoadScreen::BuildSlotList(RenderDevice* device) {
    save::ListSlots(&slots_);
    std::vector<std::uint32_t> work(256u * 256u, 0);
    for (int slot = 0; slot < save::kSlotCount; ++slot) {
        const save::SlotListing& listing = slots_[static_cast<std::size_t>(slot)];
        if (!listing.valid || !listing.hasThumbnail) continue;
        const CDIB& dib = listing.thumbnail;
        const int w = std::min(dib.Width(), 256), h = std::min(dib.Height(), 256);
        if (dib.ByteSize() < static_cast<std::size_t>(dib.Width()) * dib.Height() * 4) continue;
        std::fill(work.begin(), work.end(), 0u);
        // Canvas pixels are blue, green, red and an unused byte: opaque here.
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = dib.Bits() + static_cast<std::size_t>(y) * dib.Width() * 4;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = row + x * 4;
                work[static_cast<std::size_t>(y) * 256 + x] =
                    0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
            }
        }
        CTexture& texture = thumbnails_[static_cast<std::size_t>(slot)];
        if (texture.Valid() || texture.Create(device, 256, 256, kFormatA8R8G8B8))
            texture.Upload(work.data());
    }
}

bool SaveLoadScreen::OverwriteAsked(const save::SystemData& settings) const {
    return saving_ && settings.confirmOverwrite != 0 && overwriteOpen_;
}

void SaveLoadScreen::ButtonRects(const save::SystemData& settings,
                                 std::vector<input::ButtonRect>* out) const {
    if (saveRequested_) return;
    // The overwrite question holds the input: only its yes and no.
    if (OverwriteAsked(settings)) {
        out->push_back({kYesX, kButtonY, kButtonW, kButtonH});
        out->push_back({kNoX, kButtonY, kButtonW, kButtonH});
        return;
    }
    for (int k = 0; k < kCells; ++k)
        out->push_back({CellX(k) + 1, CellY(k), kCellStepX, kCellHeight});
    for (int p = 0; p < kPages; ++p)
        out->push_back({kPageX + kPageButtonSize * p, kPageY, kPageButtonSize, kPageButtonSize});
    out->push_back({kBackX, kBackY, kBackSize, kBackSize});
    if (saving_) out->push_back({kToggleX, kToggleY, kToggleSize, kToggleSize});
}

void SaveLoadScreen::Input(ScreenInput& in, ScreenSettings& settings, ScreenSlots& slots,
                           ScreenFlow& flow) {
    // 1. A pending save or an open confirmation holds the input.
    if (saveRequested_ || in.Held()) return;
    const FramePointer pointer = in.Pointer();
    const bool click = pointer.leftClick && InWindow(pointer) && in.WindowActive();

    // 2. The overwrite question holds everything else.
    if (OverwriteAsked(settings.Settings())) {
        OverwriteInput(in, pointer, click);
        return;
    }

    // 3. Hit tests. After an arrow key the hover stays where the key put it
    //    until the cursor moves or clicks.
    const bool hit = HitTest(pointer, click);
    ArrowKeys(in);

    // 4. A decision on the hovered item.
    if ((click && hit) || in.DecideKey()) {
        Decide(hovered_, settings, slots, flow);
        return;
    }

    // 5. Cancel: a right click in the window or Escape.
    if (in.Accepted() &&
        ((pointer.rightClick && InWindow(pointer)) || in.KeyPressed(platform::key::Escape))) {
        audio::PlaySystemSound(audio::SystemSound::Cancel, false);
        flow.ReturnToMode(returnMode_);
    }
}

void SaveLoadScreen::OverwriteInput(ScreenInput& in, FramePointer pointer, bool click) {
    const int x = pointer.x, y = pointer.y;
    const bool onYes = Hit(x, y, kYesX, kButtonY, kYesX + kButtonW, kButtonY + kButtonH);
    const bool onNo = Hit(x, y, kNoX, kButtonY, kNoX + kButtonW, kButtonY + kButtonH);
    if (onYes) overwriteChoice_ = 0;
    if (onNo) overwriteChoice_ = 1;
    // For a player without a mouse: Left is yes, Right is no.
    if (in.KeyPressed(platform::key::Left)) overwriteChoice_ = 0;
    if (in.KeyPressed(platform::key::Right)) overwriteChoice_ = 1;
    bool decide = (click && (onYes || onNo)) || in.DecideKey();
    if (in.KeyPressed(platform::key::Escape)) {
        overwriteChoice_ = 1;
        decide = true;
    }
    if (!decide) return;
    // Yes saves; no (and Escape) only closes the question, silently.
    overwriteOpen_ = false;
    saveRequested_ = overwriteChoice_ == 0;
}

bool SaveLoadScreen::HitTest(FramePointer pointer, bool click) {
    const int x = pointer.x, y = pointer.y;
    if (x != cursorSeenX_ || y != cursorSeenY_ || click) keysLead_ = false;
    cursorSeenX_ = x;
    cursorSeenY_ = y;
    bool hit = false;
    pageHovered_ = -1;
    tooltipHovered_ = false;
    if (!keysLead_ && Hit(x, y, kBackX, kBackY, kBackX + kBackSize, kBackY + kBackSize)) {
        hovered_ = kItemBack;
        hit = true;
    }
    for (int k = 0; k < kCells && !keysLead_; ++k) {
        if (!Hit(x, y, CellX(k) + 1, CellY(k), CellX(k) + 1 + 354, CellY(k) + kCellHeight))
            continue;
        hovered_ = k;
        hit = true;
    }
    if (!keysLead_ && saving_ &&
        Hit(x, y, kToggleX, kToggleY, kToggleX + kToggleSize, kToggleY + kToggleSize)) {
        hovered_ = kItemToggle;
        tooltipHovered_ = true;
        hit = true;
    }
    for (int p = 0; p < kPages && !keysLead_; ++p) {
        const int left = kPageX + kPageButtonSize * p;
        if (!Hit(x, y, left, kPageY, left + kPageButtonSize, kPageY + kPageButtonSize)) continue;
        hovered_ = kItemPage;
        pageHovered_ = p;
        hit = true;
    }
    return hit;
}

// For a player without a mouse: the arrows move between the five cells of
// the page (from the back button, a page button or the toggle they go to the
// first cell), Page Up and Page Down turn the page. Left and Right change
// the column where the row has two cells; Up and Down change the row and
// wrap round within the column. The decide keys then act on the cell as on
// a hovered one.
void SaveLoadScreen::ArrowKeys(ScreenInput& in) {
    if (!in.Accepted()) return;
    const bool onCell = hovered_ >= 0 && hovered_ < kCells;
    const auto move = [&](int key, int (*step)(int)) {
        if (!in.KeyPressed(key)) return;
        hovered_ = onCell ? step(hovered_) : 0;
        keysLead_ = true;
    };
    move(platform::key::Left, &OtherColumn);
    move(platform::key::Right, &OtherColumn);
    move(platform::key::Up, &RowAbove);
    move(platform::key::Down, &RowBelow);
    if (in.KeyPressed(platform::key::PageUp) && page_ > 0) --page_;
    if (in.KeyPressed(platform::key::PageDown) && page_ < kPages - 1) ++page_;
}

void SaveLoadScreen::Decide(int item, ScreenSettings& settings, ScreenSlots& slots,
                            ScreenFlow& flow) {
    save::SystemData& system = settings.Settings();
    switch (item) {
        case kItemToggle:
            if (saving_) system.confirmOverwrite = system.confirmOverwrite != 0 ? 0 : 1;
            return;
        case kItemPage:
            // A decide key with the cursor on no page button keeps the page.
            if (pageHovered_ >= 0) page_ = pageHovered_;
            return;
        case kItemBack:
            audio::PlaySystemSound(audio::SystemSound::Cancel, false);
            flow.ReturnToMode(returnMode_);
            return;
        default:
            break;
    }
    if (item < 0 || item >= kCells) return;
    const int slot = page_ * kCells + item;
    if (!IsSlot(slot)) return;  // a cell of the fifth page: no slot
    const bool used = slots_[static_cast<std::size_t>(slot)].valid;
    // Choosing a cell makes no sound of its own; only the way back does.
    if (saving_) {
        if (system.confirmOverwrite != 0 && used) {
            overwriteOpen_ = true;
            overwriteChoice_ = 1;
        } else {
            saveRequested_ = true;
        }
        return;
    }
    // An empty or unusable slot cannot be loaded; the screen stays.
    if (!used || !slots.LoadStory(slot))
        app::gLog.Line(1, kSource, slot, "slot " + std::to_string(slot) + " cannot be loaded");
}

void SaveLoadScreen::PerformSave(ScreenArt& art, ScreenSlots& slots) {
    const int slot = page_ * kCells + std::clamp(hovered_, 0, kCells - 1);
    if (!IsSlot(slot)) {
        saveRequested_ = false;
        return;
    }
    // The thumbnail shows the story without this screen: its layers are drawn
    // again, read back by the save, and the frame starts over.
    if (slots.SaveStory(slot, returnMode_ == 2)) {
        BuildSlotList(art.Device());
    } else {
        app::gLog.Line(2, "CADV::SaveLoad_Flip", slot,
                       platform::Sjis("セーブデーターの保存に失敗しました。"));
    }
    if (RenderDevice* device = art.Device()) device->Clear(0xFF000000u, 1.0f);
    saveRequested_ = false;
}

void SaveLoadScreen::Update(ScreenArt& art, const ScreenSettings& settings, ScreenSlots& slots,
                            int frameMs) {
    if (saveRequested_) PerformSave(art, slots);
    Draw(art, settings, frameMs);
}

void SaveLoadScreen::Draw(ScreenArt& art, const ScreenSettings& settings, int frameMs) {
    RenderDevice* device = art.Device();
    CSprite& plain = art.Plain();
    const int confirmOverwrite = settings.Settings().confirmOverwrite;
    // 1. The background of the mode, or a plain fill without its picture.
    if (backgroundOk_) {
        scene::DrawTiles(device, tiles_, kTileColumns, 0, 0);
    } else {
        plain.SetColor(saving_ ? 0x402020 : 0x202040);
        plain.SetAlpha(255);
        plain.Draw(device, 0, 0, 800, 600);
    }
    // 2. The cells of the page.
    DrawCells(art, frameMs);
    // 3. The overwrite toggle and its tooltip (save mode only).
    if (saving_) {
        if (const CTexture* dialog = art.DialogSheet()) {
            DrawPiece(device, *dialog, 192, confirmOverwrite != 0 ? 224 : 192, 32, 32, kToggleX,
                      kToggleY);
        } else {
            plain.SetColor(confirmOverwrite != 0 ? 0x60C060 : 0xC0C0C0);
            plain.SetAlpha(255);
            plain.Draw(device, kToggleX + 4, kToggleY + 4, 24, 24);
        }
        DrawTooltip(art, settings, frameMs);
    }
    // 4. The page buttons.
    for (int p = 0; p < kPages; ++p) {
        std::uint32_t tint = p == page_ ? 0xCCFF99 : 0xFFFFFF;
        if (p == pageHovered_) tint = 0xFF6060;
        DrawPiece(device, art.SystemSheet(), 32 * p, 192, 32, 32,
                  static_cast<float>(kPageX + 32 * p), kPageY, {.rgb = tint});
    }
    // 5. The back button.
    DrawBackButton(device, art.DialogSheet(), plain, kBackX, kBackY, hovered_ == kItemBack);
    // 6. The overwrite question.
    if (OverwriteAsked(settings.Settings())) DrawOverwrite(art);
}

// The cells of the page; those past the last slot show empty.
void SaveLoadScreen::DrawCells(ScreenArt& art, int frameMs) {
    RenderDevice* device = art.Device();
    CSprite& plain = art.Plain();
    for (int k = 0; k < kCells; ++k) {
        const int slot = page_ * kCells + k;
        const save::SlotListing* listing =
            IsSlot(slot) ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
        const float x = static_cast<float>(CellX(k)), y = static_cast<float>(CellY(k));
        plain.SetColor(saving_ ? 0xFF6060 : 0xA0A0FF);
        plain.SetAlpha(128);
        plain.Draw(device, x, y, kCellWidth, kCellHeight);
        const TextRect textRect{CellX(k) + 170, CellY(k) + 9, CellX(k) + 320, CellY(k) + 129};
        if (listing && listing->valid) {
            const CTexture& thumb = thumbnails_[static_cast<std::size_t>(slot)];
            if (listing->hasThumbnail && thumb.Valid()) {
                CSprite quad;
                quad.Set(0, 0, 160, 120, 0, 0, 0.625f, 0.46875f, &thumb);
                quad.Draw(device, x + 1, y, 160, 120);
            }
            std::string translated;
            if (TranslatedListing(art, listing->date, &translated))
                art.DrawTranslated(translated, InterfaceFontId::Gothic18, textRect,
                                   kTextRight | kTextWordBreak, 0xFF000000);
            else
                art.Fonts().Draw(InterfaceFontId::Gothic18, listing->date.c_str(), textRect,
                                 kTextRight | kTextWordBreak, 0xFF000000);
        } else {
            // Empty and unusable slots, and cells without a slot, say so in
            // dark grey.
            DrawScreenText(art, InterfaceFontId::Gothic18, translate::kEngineContext,
                           "-- NO DATA --", textRect, kTextRight | kTextWordBreak, 0xFF404040);
        }
        if (k == hovered_)
            DrawFrame(art.Line(), x + 1, y, x + 341, y + kCellHeight, 0xFFFFAAAA, frameMs);
    }
}

void SaveLoadScreen::DrawTooltip(ScreenArt& art, const ScreenSettings& settings, int frameMs) {
    if (tooltipHovered_) {
        tooltipLevel_ = std::min(255.0f, tooltipLevel_ + 0.5f * static_cast<float>(frameMs));
        DrawFrame(art.Line(), kToggleX, kToggleY, kToggleX + 32, kToggleY + 32, 0xFFFFAAAA,
                  frameMs);
    } else {
        tooltipLevel_ = std::max(0.0f, tooltipLevel_ - 0.2f * static_cast<float>(frameMs));
    }
    if (tooltipLevel_ <= 0) return;
    const int level = static_cast<int>(tooltipLevel_);
    DrawPanel(art.Device(), art.SystemSheet(), 101, 572, 256, 8, 0xFFCC99, level);
    DrawScreenText(art, InterfaceFontId::Gothic12, translate::kEngineContext,
                   ToggleTip(settings.Settings()), TextRect{101, 570, 357, 586},
                   kTextCenter | kTextSingleLine, static_cast<std::uint32_t>(level) << 24);
}

void SaveLoadScreen::DrawOverwrite(ScreenArt& art) const {
    RenderDevice* device = art.Device();
    const bool depth = device->DepthTest();
    device->SetDepthTest(false);
    DrawPanel(device, art.SystemSheet(), 240, 236, 320, 128, kPanelFill, 192);
    DrawPiece(device, art.ButtonSheet(), overwriteChoice_ == 0 ? 128 : 0, 0, kButtonW, kButtonH,
              kYesX, kButtonY);
    DrawPiece(device, art.ButtonSheet(), overwriteChoice_ == 1 ? 128 : 0, 32, kButtonW, kButtonH,
              kNoX, kButtonY);
    DrawScreenText(art, InterfaceFontId::Gothic16, translate::kEngineContext, OverwriteQuestion(),
                   TextRect{240, 268, 560, 300}, kTextCenter | kTextSingleLine, 0xFFFFFFFF);
    device->SetDepthTest(depth);
}

std::string SaveLoadScreen::SpokenName(ScreenArt& art, const save::SystemData& settings) const {
    if (OverwriteAsked(settings)) return SpokenText(art, OverwriteQuestion());
    return SpokenLabel(art, saving_ ? "セーブ画面" : "ロード画面");
}

std::string SaveLoadScreen::SpokenFocus(ScreenArt& art, const save::SystemData& settings) const {
    if (OverwriteAsked(settings))
        return SpokenLabel(art, overwriteChoice_ == 0 ? "はい" : "いいえ");
    switch (hovered_) {
        case kItemBack:
            return SpokenLabel(art, "戻る");
        case kItemToggle:
            // Framed only while the cursor is on it, as the tooltip shows.
            return tooltipHovered_ ? SpokenText(art, ToggleTip(settings)) : std::string();
        case kItemPage:
            if (pageHovered_ < 0) return {};
            return JoinSpoken({SpokenLabel(art, "ページ") + " " + std::to_string(pageHovered_ + 1),
                               pageHovered_ == page_ ? SpokenLabel(art, "選択中") : ""});
        default:
            break;
    }
    if (hovered_ < 0 || hovered_ >= kCells) return {};
    // The cell as DrawCells fills it: the listing of a usable save, else the
    // no-data text (a cell of the fifth page has no slot and shows empty).
    const int slot = page_ * kCells + hovered_;
    const std::string cell = SpokenLabel(art, "スロット") + " " + std::to_string(slot + 1);
    const save::SlotListing* listing =
        IsSlot(slot) ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
    if (listing == nullptr || !listing->valid)
        return JoinSpoken({cell, SpokenText(art, "-- NO DATA --")});
    std::string date;
    if (!TranslatedListing(art, listing->date, &date)) date = platform::Utf8(listing->date);
    return JoinSpoken({cell, SpokenLines(date)});
}

}  // namespace screens
