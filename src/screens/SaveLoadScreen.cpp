// The save/load screen (ScreenMode 3): five pages of five slots with their
// thumbnails and dates, the page buttons, the back button, the overwrite
// question and its toggle. Opened in load mode from the title and in save or
// load mode from the story; leaving it returns to the screen that opened it.
//
// Cell k of page p (two columns, three rows, the last row only on the left)
// is slot 5p + k. The twenty slots fill the first four pages; the fifth
// page's cells would be slots 20..24, which do not exist: they show empty
// and a decision on one does nothing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "screens/ScreenDraw.h"

namespace {

constexpr const char* kSource = "CADV::SaveLoad";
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
constexpr int kCells = CADV::kSaveLoadCells;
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

using screens::DrawFrame;
using screens::DrawPanel;
using screens::DrawPiece;
using screens::Hit;

}  // namespace

void CADV::OpenSaveLoad(int returnMode, bool saving) {
    SaveLoadReturnMode = returnMode;
    SaveLoadSaving = saving;
    SaveRequested = false;
    OverwriteOpen = false;
    OverwriteChoice = 1;
    SaveLoadPage = std::clamp(SaveLoadPage, 0, kSaveLoadPages - 1);
    ScreenMode = 3;
    // The background of the mode, cut into tiles once per switch of mode.
    const int wanted = saving ? 1 : 0;
    if (SaveLoadBackground != wanted) {
        SaveLoadBackground = wanted;
        const std::string name = saving ? "CONFIG\\save.png" : "CONFIG\\load.png";
        CImage32 picture;
        SaveLoadBackgroundOk = picture.LoadPngFromPack(name, &gSystemPack) == kImageOk;
        if (!SaveLoadBackgroundOk) {
            // A plain fill stands in for the missing picture (SaveLoadDraw).
            app::gLog.Line(2, kSource, 0, name + ": no such picture, a plain background is drawn");
        } else {
            for (CTexture& page : SaveLoadTilePages)
                if (!page.Valid()) page.Create(device_, 256, 256, kFormatA8R8G8B8);
            scene::SetupTiles(SaveLoadTiles, kSaveLoadTileColumns, SaveLoadTilePages, device_, 0);
            scene::UploadTiles(picture, kSaveLoadTileColumns, kSaveLoadTileRows, SaveLoadTilePages,
                               kSaveLoadTilePages);
        }
    }
    if (DialogTextureState == 0) {
        CImage32 picture;
        const char* name = "SYSTEM\\dialog_base1.png";
        DialogTextureState = picture.LoadPngFromPack(name, &gSystemPack) == kImageOk &&
                                     DialogTexture.Create(device_, 256, 256, kFormatA8R8G8B8)
                                 ? 1
                                 : -1;
        if (DialogTextureState == 1) {
            CImage32 page;
            page.Create(256, 256);
            page.CopyRect(picture, 0, 0, std::min(picture.Width(), 256),
                          std::min(picture.Height(), 256), 0, 0);
            DialogTexture.Upload(page.Pixels());
        } else {
            app::gLog.Line(2, kSource, 0,
                           std::string(name) + ": no such picture, plain buttons are drawn");
        }
    }
    BuildSlotList();
}

void CADV::BuildSlotList() {
    ListSlots();
    std::vector<std::uint32_t> work(256u * 256u, 0);
    for (int slot = 0; slot < save::kSlotCount; ++slot) {
        const save::SlotListing& listing = Slots[static_cast<std::size_t>(slot)];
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
        CTexture& texture = SlotThumbnails[static_cast<std::size_t>(slot)];
        if (texture.Valid() || texture.Create(device_, 256, 256, kFormatA8R8G8B8))
            texture.Upload(work.data());
    }
}

void CADV::SaveLoadButtonRects(std::vector<input::ButtonRect>* out) const {
    if (SaveRequested) return;
    // The overwrite question holds the input: only its yes and no.
    if (SaveLoadSaving && System.confirmOverwrite != 0 && OverwriteOpen) {
        out->push_back({kYesX, kButtonY, kButtonW, kButtonH});
        out->push_back({kNoX, kButtonY, kButtonW, kButtonH});
        return;
    }
    for (int k = 0; k < kSaveLoadCells; ++k)
        out->push_back({CellX(k) + 1, CellY(k), kCellStepX, kCellHeight});
    for (int p = 0; p < kSaveLoadPages; ++p)
        out->push_back({kPageX + kPageButtonSize * p, kPageY, kPageButtonSize, kPageButtonSize});
    out->push_back({kBackX, kBackY, kBackSize, kBackSize});
    if (SaveLoadSaving) out->push_back({kToggleX, kToggleY, kToggleSize, kToggleSize});
}

void CADV::SaveLoadInput() {
    // 1. A pending save or an open confirmation holds the input.
    if (SaveRequested || Confirm.IsOpen() || !input_) return;
    const int x = CursorX, y = CursorY;
    const bool inWindow = x >= 0 && x < 800 && y >= 0 && y < 600;
    const bool click = LeftClick && inWindow && windowActive_;

    // 2. The overwrite question holds everything else.
    if (SaveLoadSaving && System.confirmOverwrite != 0 && OverwriteOpen) {
        const bool onYes = Hit(x, y, kYesX, kButtonY, kYesX + kButtonW, kButtonY + kButtonH);
        const bool onNo = Hit(x, y, kNoX, kButtonY, kNoX + kButtonW, kButtonY + kButtonH);
        if (onYes) OverwriteChoice = 0;
        if (onNo) OverwriteChoice = 1;
        // For a player without a mouse: Left is yes, Right is no.
        if (input_->KeyPressed(platform::key::Left)) OverwriteChoice = 0;
        if (input_->KeyPressed(platform::key::Right)) OverwriteChoice = 1;
        bool decide = (click && (onYes || onNo)) || ScreenDecideKey();
        if (input_->KeyPressed(platform::key::Escape)) {
            OverwriteChoice = 1;
            decide = true;
        }
        if (!decide) return;
        // Yes saves; no (and Escape) only closes the question, silently.
        OverwriteOpen = false;
        SaveRequested = OverwriteChoice == 0;
        return;
    }

    // 3. Hit tests. After an arrow key the hover stays where the key put it
    //    until the cursor moves or clicks.
    if (x != SaveLoadCursorSeenX || y != SaveLoadCursorSeenY || click) SaveLoadKeysLead = false;
    SaveLoadCursorSeenX = x;
    SaveLoadCursorSeenY = y;
    bool hit = false;
    SaveLoadPageHovered = -1;
    TooltipHovered = false;
    if (!SaveLoadKeysLead && Hit(x, y, kBackX, kBackY, kBackX + kBackSize, kBackY + kBackSize)) {
        SaveLoadHovered = -1;
        hit = true;
    }
    for (int k = 0; k < kSaveLoadCells && !SaveLoadKeysLead; ++k) {
        if (!Hit(x, y, CellX(k) + 1, CellY(k), CellX(k) + 1 + 354, CellY(k) + kCellHeight))
            continue;
        SaveLoadHovered = k;
        hit = true;
    }
    if (!SaveLoadKeysLead && SaveLoadSaving &&
        Hit(x, y, kToggleX, kToggleY, kToggleX + kToggleSize, kToggleY + kToggleSize)) {
        SaveLoadHovered = -3;
        TooltipHovered = true;
        hit = true;
    }
    for (int p = 0; p < kSaveLoadPages && !SaveLoadKeysLead; ++p) {
        const int left = kPageX + kPageButtonSize * p;
        if (!Hit(x, y, left, kPageY, left + kPageButtonSize, kPageY + kPageButtonSize)) continue;
        SaveLoadHovered = -2;
        SaveLoadPageHovered = p;
        hit = true;
    }
    SaveLoadArrowKeys();

    // 4. A decision on the hovered item.
    if ((click && hit) || ScreenDecideKey()) {
        SaveLoadDecide(SaveLoadHovered);
        return;
    }

    // 5. Cancel: a right click in the window or Escape.
    if (ScreenInputAccepted() &&
        ((RightClick && inWindow) || input_->KeyPressed(platform::key::Escape))) {
        audio::PlaySystemSound(audio::SystemSound::Cancel, false);
        ScreenMode = SaveLoadReturnMode;
    }
}

// For a player without a mouse: the arrows move between the five cells of
// the page (from the back button, a page button or the toggle they go to the
// first cell), Page Up and Page Down turn the page. Left and Right change
// the column where the row has two cells; Up and Down change the row and
// wrap round within the column. The decide keys then act on the cell as on
// a hovered one.
void CADV::SaveLoadArrowKeys() {
    if (!ScreenInputAccepted()) return;
    const bool onCell = SaveLoadHovered >= 0 && SaveLoadHovered < kSaveLoadCells;
    const auto move = [&](int key, int (*step)(int)) {
        if (!input_->KeyPressed(key)) return;
        SaveLoadHovered = onCell ? step(SaveLoadHovered) : 0;
        SaveLoadKeysLead = true;
    };
    move(platform::key::Left, &OtherColumn);
    move(platform::key::Right, &OtherColumn);
    move(platform::key::Up, &RowAbove);
    move(platform::key::Down, &RowBelow);
    if (input_->KeyPressed(platform::key::PageUp) && SaveLoadPage > 0) --SaveLoadPage;
    if (input_->KeyPressed(platform::key::PageDown) && SaveLoadPage < kSaveLoadPages - 1)
        ++SaveLoadPage;
}

void CADV::SaveLoadDecide(int item) {
    switch (item) {
        case -3:
            if (SaveLoadSaving) System.confirmOverwrite = System.confirmOverwrite != 0 ? 0 : 1;
            return;
        case -2:
            // A decide key with the cursor on no page button keeps the page.
            if (SaveLoadPageHovered >= 0) SaveLoadPage = SaveLoadPageHovered;
            return;
        case -1:
            audio::PlaySystemSound(audio::SystemSound::Cancel, false);
            ScreenMode = SaveLoadReturnMode;
            return;
        default:
            break;
    }
    if (item < 0 || item >= kSaveLoadCells) return;
    const int slot = SaveLoadPage * kSaveLoadCells + item;
    if (!IsSlot(slot)) return;  // a cell of the fifth page: no slot
    const bool used = Slots[static_cast<std::size_t>(slot)].valid;
    // Choosing a cell makes no sound of its own; only the way back does.
    if (SaveLoadSaving) {
        if (System.confirmOverwrite != 0 && used) {
            OverwriteOpen = true;
            OverwriteChoice = 1;
        } else {
            SaveRequested = true;
        }
        return;
    }
    if (!used || !LoadSlot(slot)) {
        // An empty or unusable slot cannot be loaded; the screen stays.
        app::gLog.Line(1, kSource, slot, "slot " + std::to_string(slot) + " cannot be loaded");
        return;
    }
    MenuOpen = false;
    AutoModeOn = false;
    SkipModeOn = false;
    TextBox.Clear();
    ScreenMode = 2;
    ScriptOwnerMode = 6;
    // A game loaded during a gallery script (the load key) is a story
    // again: the whole in-game menu comes back.
    FullMenuAllowed = true;
}

void CADV::SaveLoadPerformSave() {
    const int slot =
        SaveLoadPage * kSaveLoadCells + std::clamp(SaveLoadHovered, 0, kSaveLoadCells - 1);
    if (!IsSlot(slot)) {
        SaveRequested = false;
        return;
    }
    // The thumbnail shows the story without this screen: its layers are drawn
    // again, read back by the save, and the frame starts over.
    if (SaveLoadReturnMode == 2) {
        DrawBackground();
        DrawCharacters();
    }
    if (SaveSlot(slot)) {
        BuildSlotList();
    } else {
        app::gLog.Line(2, "CADV::SaveLoad_Flip", slot,
                       platform::Sjis("セーブデーターの保存に失敗しました。"));
    }
    if (device_) device_->Clear(0xFF000000u, 1.0f);
    SaveRequested = false;
}

void CADV::SaveLoadUpdate() {
    if (SaveRequested) SaveLoadPerformSave();
    SaveLoadDraw();
}

void CADV::SaveLoadDraw() {
    // 1. The background of the mode, or a plain fill without its picture.
    if (SaveLoadBackgroundOk) {
        scene::DrawTiles(device_, SaveLoadTiles, kSaveLoadTileColumns, 0, 0);
    } else {
        PlainSprite.SetColor(SaveLoadSaving ? 0x402020 : 0x202040);
        PlainSprite.SetAlpha(255);
        PlainSprite.Draw(device_, 0, 0, 800, 600);
    }
    // 2. The cells of the page; those past the last slot show empty.
    for (int k = 0; k < kSaveLoadCells; ++k) {
        const int slot = SaveLoadPage * kSaveLoadCells + k;
        const save::SlotListing* listing =
            IsSlot(slot) ? &Slots[static_cast<std::size_t>(slot)] : nullptr;
        const float x = static_cast<float>(CellX(k)), y = static_cast<float>(CellY(k));
        PlainSprite.SetColor(SaveLoadSaving ? 0xFF6060 : 0xA0A0FF);
        PlainSprite.SetAlpha(128);
        PlainSprite.Draw(device_, x, y, kCellWidth, kCellHeight);
        const TextRect textRect{CellX(k) + 170, CellY(k) + 9, CellX(k) + 320, CellY(k) + 129};
        if (listing && listing->valid) {
            const CTexture& thumb = SlotThumbnails[static_cast<std::size_t>(slot)];
            if (listing->hasThumbnail && thumb.Valid()) {
                CSprite quad;
                quad.Set(0, 0, 160, 120, 0, 0, 0.625f, 0.46875f, &thumb);
                quad.Draw(device_, x + 1, y, 160, 120);
            }
            Fonts.Draw(InterfaceFontId::Gothic18, listing->date.c_str(), textRect,
                       kTextRight | kTextWordBreak, 0xFF000000);
        } else {
            // Empty and unusable slots, and cells without a slot, say so in
            // dark grey.
            Fonts.Draw(InterfaceFontId::Gothic18, "-- NO DATA --", textRect,
                       kTextRight | kTextWordBreak, 0xFF404040);
        }
        if (k == SaveLoadHovered)
            DrawFrame(Line, x + 1, y, x + 341, y + kCellHeight, 0xFFFFAAAA, FrameMs);
    }
    // 3. The overwrite toggle and its tooltip (save mode only).
    if (SaveLoadSaving) {
        if (DialogTextureState == 1) {
            DrawPiece(device_, DialogTexture, 192, System.confirmOverwrite != 0 ? 224 : 192, 32, 32,
                      kToggleX, kToggleY);
        } else {
            PlainSprite.SetColor(System.confirmOverwrite != 0 ? 0x60C060 : 0xC0C0C0);
            PlainSprite.SetAlpha(255);
            PlainSprite.Draw(device_, kToggleX + 4, kToggleY + 4, 24, 24);
        }
        SaveLoadDrawTooltip();
    }
    // 4. The page buttons.
    for (int p = 0; p < kSaveLoadPages; ++p) {
        std::uint32_t tint = p == SaveLoadPage ? 0xCCFF99 : 0xFFFFFF;
        if (p == SaveLoadPageHovered) tint = 0xFF6060;
        DrawPiece(device_, SysTex[1], 32 * p, 192, 32, 32, static_cast<float>(kPageX + 32 * p),
                  kPageY, {.rgb = tint});
    }
    // 5. The back button.
    screens::DrawBackButton(device_, DialogTextureState == 1 ? &DialogTexture : nullptr,
                            PlainSprite, kBackX, kBackY, SaveLoadHovered == -1);
    // 6. The overwrite question.
    if (SaveLoadSaving && System.confirmOverwrite != 0 && OverwriteOpen) SaveLoadDrawOverwrite();
}

void CADV::SaveLoadDrawTooltip() {
    if (TooltipHovered) {
        TooltipLevel = std::min(255.0f, TooltipLevel + 0.5f * static_cast<float>(FrameMs));
        DrawFrame(Line, kToggleX, kToggleY, kToggleX + 32, kToggleY + 32, 0xFFFFAAAA, FrameMs);
    } else {
        TooltipLevel = std::max(0.0f, TooltipLevel - 0.2f * static_cast<float>(FrameMs));
    }
    if (TooltipLevel <= 0) return;
    const int level = static_cast<int>(TooltipLevel);
    DrawPanel(device_, SysTex[1], 101, 572, 256, 8, 0xFFCC99, level);
    const std::string tip =
        platform::Sjis(System.confirmOverwrite != 0 ? "セーブ時に上書き確認をします。"
                                                    : "セーブ時に上書き確認を行いません。");
    Fonts.Draw(InterfaceFontId::Gothic12, tip.c_str(), TextRect{101, 570, 357, 586},
               kTextCenter | kTextSingleLine, static_cast<std::uint32_t>(level) << 24);
}

void CADV::SaveLoadDrawOverwrite() {
    const bool depth = device_->DepthTest();
    device_->SetDepthTest(false);
    DrawPanel(device_, SysTex[1], 240, 236, 320, 128, kPanelFill, 192);
    DrawPiece(device_, SysTex[2], OverwriteChoice == 0 ? 128 : 0, 0, kButtonW, kButtonH, kYesX,
              kButtonY);
    DrawPiece(device_, SysTex[2], OverwriteChoice == 1 ? 128 : 0, 32, kButtonW, kButtonH, kNoX,
              kButtonY);
    const std::string question = platform::Sjis("上書きセーブしますか？");
    Fonts.Draw(InterfaceFontId::Gothic16, question.c_str(), TextRect{240, 268, 560, 300},
               kTextCenter | kTextSingleLine, 0xFFFFFFFF);
    device_->SetDepthTest(depth);
}
