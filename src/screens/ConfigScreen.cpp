// The configuration screen (ScreenMode 4): the player's settings on two tabs
// (display, text and skip settings; the three volumes), changed with a click
// and applied at once. Opened from the title and the in-game menu; leaving it
// by the back button, a right click or Escape writes system.dat and returns
// to the screen that opened it.
//
// Pieces of the dialog picture ("SYSTEM\dialog_base1.png", 256 x 256) this
// screen draws, besides the back button of the save/load screen:
//   (0, 0)-(96, 96)    the 3 x 3 frame pieces of 32 x 32
//   (96, 0)-(128, 96)  the shown tab: top, middle and bottom piece, 32 x 32
//   (128, 0)-(160, 96) the other tab, in the same order
//   (160, 0)-(176, 96) the label of tab 0, 16 x 96
//   (176, 0)-(192, 96) the label of tab 1
#include <algorithm>
#include <array>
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
#include "save/SystemData.h"
#include "scene/LayerTiles.h"
#include "screens/ConfigScreen.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenSpeech.h"
#include "screens/ScreenText.h"
#include "translate/Contexts.h"

namespace {

constexpr const char* kSource = "CADV::Config";
constexpr int kTileColumns = 50;
constexpr int kTileRows = 38;
constexpr int kBackX = 728, kBackY = 528, kBackSize = 64;
constexpr int kTabX = 720, kTabHitWidth = 48;
constexpr int kFrameOpacity = 168;

// Keys of keyboard-only play (game key codes), in addition to the decide
// keys and Escape every screen knows.
constexpr int kKeyTab = 0x0F, kKeyUp = 0xC8, kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyDown = 0xD0;

// The buttons of a row: first left edge, count, width, step between edges.
struct RowShape {
    int x0, count, width, step;
};
constexpr RowShape kTwo{376, 2, 128, 160};
constexpr RowShape kEight{56, 8, 48, 80};
constexpr RowShape kThree{216, 3, 128, 160};
constexpr RowShape kVolume{56, 9, 40, 71};
constexpr std::array<RowShape, 8> kTab0Shapes = {kTwo, kEight, kThree, kEight,
                                                 kTwo, kTwo,   kTwo,   kThree};
constexpr int kTab1Rows = 3;

// The effect speed buttons left to right store 2 (none), 0 (normal), 1 (fast).
constexpr std::array<int, 3> kEffectSpeedOfButton = {2, 0, 1};

int RowCount(int tab) {
    return tab == 0 ? static_cast<int>(kTab0Shapes.size()) : kTab1Rows;
}

RowShape ShapeOf(int tab, int row) {
    return tab == 0 ? kTab0Shapes[static_cast<std::size_t>(row)] : kVolume;
}

// The button showing the stored value, or -1 when the value has no button
// (a setting outside its range lights nothing and indexes nothing).
int ButtonOf(int value, int count) {
    return value >= 0 && value < count ? value : -1;
}

int CurrentButton(const save::SystemData& s, bool windowed, int tab, int row) {
    if (tab == 1) {
        const int steps[kTab1Rows] = {s.musicVolume, s.seVolume, s.voiceVolume};
        return ButtonOf(steps[row], kVolume.count);
    }
    switch (row) {
        case 0:
            return windowed ? 0 : 1;
        case 1:
            return ButtonOf(s.textSpeed, 8);
        case 2:
            return ButtonOf(s.textStyle, 3);
        case 3:
            return ButtonOf(s.autoSpeed, 8);
        case 4:
            return ButtonOf(s.skipUnread, 2);
        case 5:
            return ButtonOf(s.keepAutoOnChoice, 2);
        case 6:
            return ButtonOf(s.keepSkipOnChoice, 2);
        default: {
            const auto at =
                std::find(kEffectSpeedOfButton.begin(), kEffectSpeedOfButton.end(), s.effectSpeed);
            return at == kEffectSpeedOfButton.end()
                       ? -1
                       : static_cast<int>(at - kEffectSpeedOfButton.begin());
        }
    }
}

// The labels, converted to Shift-JIS once.
struct ConfigTexts {
    std::array<std::array<std::string, 8>, 2> rows;
    std::array<std::array<std::vector<std::string>, 8>, 2> buttons;
};

std::vector<std::string> Numbers(bool withOff) {
    std::vector<std::string> out;
    if (withOff) out.push_back(platform::Sjis("ＯＦＦ"));
    for (int n = 1; n <= 8; ++n) out.push_back(std::to_string(n));
    return out;
}

ConfigTexts BuildTexts() {
    using platform::Sjis;
    ConfigTexts t;
    const char* rows0[8] = {"ウィンドウモード/フルスクリーンの切り替え",
                            "テキスト表示スピード",
                            "テキストスタイル",
                            "オートクリックスピード",
                            "未読テキストのスキップ",
                            "選択肢が来たときのオートクリックの設定",
                            "選択肢が来たときのスキップの設定",
                            "エフェクトスピード"};
    const char* rows1[kTab1Rows] = {"ＢＧＭ音量", "ＳＥ音量", "ボイス音量"};
    for (int i = 0; i < 8; ++i) t.rows[0][static_cast<std::size_t>(i)] = Sjis(rows0[i]);
    for (int i = 0; i < kTab1Rows; ++i) t.rows[1][static_cast<std::size_t>(i)] = Sjis(rows1[i]);
    auto& b = t.buttons[0];
    b[0] = {Sjis("ウィンドウモード"), Sjis("フルスクリーン")};
    b[1] = b[3] = Numbers(false);
    b[2] = {Sjis("装飾なし"), Sjis("ドロップシャドウ"), Sjis("縁取り")};
    b[4] = {Sjis("スキップ解除"), Sjis("未読でもスキップ")};
    b[5] = b[6] = {Sjis("解除"), Sjis("継続")};
    b[7] = {Sjis("なし"), Sjis("通常"), Sjis("高速")};
    for (int i = 0; i < kTab1Rows; ++i) t.buttons[1][static_cast<std::size_t>(i)] = Numbers(true);
    return t;
}

const ConfigTexts& Texts() {
    static const ConfigTexts texts = BuildTexts();
    return texts;
}

using screens::DrawPanel;
using screens::DrawPiece;
using screens::Hit;

}  // namespace

namespace screens {

void ConfigScreen::Open(ScreenArt& art, int returnMode, FramePointer pointer) {
    // Only the title and the story open this screen; any other return mode
    // would leave the game in a mode without handlers, so it goes to the title.
    if (returnMode != 2 && returnMode != 6) {
        app::gLog.Line(2, kSource, returnMode, "no screen to return to; the title is used");
        returnMode = 6;
    }
    returnMode_ = returnMode;
    hoveredRow_ = -1;
    hoveredButton_ = 0;
    tabPointed_ = false;
    keyFocus_ = false;
    tab_ = std::clamp(tab_, 0, 1);
    lastCursorX_ = pointer.x;
    lastCursorY_ = pointer.y;
    LoadBackground(art.Device());
    art.LoadDialogSheet(kDialogSheetSource, kDialogSheetStandIn);
}

void ConfigScreen::LoadBackground(RenderDevice* device) {
    if (backgroundState_ != 0) return;
    const char* name = "CONFIG\\OPTION.png";
    CImage32 picture;
    if (picture.LoadPngFromPack(name, &gSystemPack) != kImageOk) {
        // An empty canvas: nothing of the background is drawn.
        app::gLog.Line(2, kSource, 0, std::string(name) + ": no such picture, the canvas is empty");
        backgroundState_ = -1;
        return;
    }
    for (CTexture& page : tilePages_)
        if (!page.Valid()) page.Create(device, 256, 256, kFormatA8R8G8B8);
    scene::SetupTiles(tiles_, kTileColumns, tilePages_, device, 0);
    scene::UploadTiles(picture, kTileColumns, kTileRows, tilePages_, kTilePages);
    backgroundState_ = 1;
}

void ConfigScreen::Release() {
    for (CTexture& texture : tilePages_) texture.Release();
    backgroundState_ = 0;
}

void ConfigScreen::ButtonRects(std::vector<input::ButtonRect>* out) const {
    for (int row = 0; row < RowCount(tab_); ++row) {
        const RowShape shape = ShapeOf(tab_, row);
        for (int j = 0; j < shape.count; ++j)
            out->push_back({shape.x0 + j * shape.step, 64 * (row + 1), shape.width, 16});
    }
    for (int k = 0; k < 2; ++k) out->push_back({kTabX, 54 + 128 * k, kTabHitWidth, 96});
    out->push_back({kBackX, kBackY, kBackSize, kBackSize});
}

bool ConfigScreen::HitTest(FramePointer pointer, bool* tabHit) {
    const int x = pointer.x, y = pointer.y;
    bool hit = false;
    *tabHit = false;
    hoveredRow_ = -1;
    if (Hit(x, y, kBackX, kBackY, kBackX + kBackSize, kBackY + kBackSize)) {
        hoveredButton_ = -1;
        hit = true;
    }
    for (int k = 0; k < 2; ++k) {
        if (!Hit(x, y, kTabX, 54 + 128 * k, kTabX + kTabHitWidth, 150 + 128 * k)) continue;
        hoveredTab_ = k;
        hoveredButton_ = 0;
        *tabHit = hit = true;
    }
    for (int row = 0; row < RowCount(tab_); ++row) {
        const RowShape shape = ShapeOf(tab_, row);
        // Only the upper 16 pixels of a button's label area react.
        const int top = 64 * (row + 1), bottom = top + 16;
        for (int j = 0; j < shape.count; ++j) {
            const int left = shape.x0 + j * shape.step;
            if (!Hit(x, y, left, top, left + shape.width, bottom)) continue;
            hoveredRow_ = row;
            hoveredButton_ = j;
            hoveredRect_ = {left, top, left + shape.width, bottom};
            hit = true;
        }
    }
    return hit;
}

void ConfigScreen::Keyboard(ScreenInput& in, const ScreenSettings& settings) {
    // Keys of keyboard-only play, beside the decide keys and Escape:
    //   Up, Down     the previous / next row; the back button comes after
    //                the last row and before the first
    //   Left, Right  the previous / next button of the focused row
    //   Tab          the other tab (with the ok sound, as a click on it)
    // A decide key then acts on the focused button as on a hovered one.
    // The focus ends when the mouse is used again.
    const FramePointer pointer = in.Pointer();
    if (pointer.x != lastCursorX_ || pointer.y != lastCursorY_ || pointer.leftClick ||
        pointer.rightClick)
        keyFocus_ = false;
    lastCursorX_ = pointer.x;
    lastCursorY_ = pointer.y;
    if (!in.Accepted()) return;
    const int rows = RowCount(tab_);
    const bool windowed = settings.Windowed();
    // Entering a row focuses the button of its stored value.
    auto focusRow = [&](int row) {
        focusRow_ = row;
        focusButton_ = row < RowCount(tab_)
                           ? std::max(0, CurrentButton(settings.Settings(), windowed, tab_, row))
                           : 0;
    };
    if (in.KeyPressed(kKeyTab)) {
        audio::PlaySystemSound(audio::SystemSound::Ok, false);
        tab_ = 1 - tab_;
        keyFocus_ = true;
        focusRow(0);
        return;
    }
    const bool up = in.KeyPressed(kKeyUp), down = in.KeyPressed(kKeyDown);
    const bool left = in.KeyPressed(kKeyLeft), right = in.KeyPressed(kKeyRight);
    if (!up && !down && !left && !right) return;
    if (!keyFocus_) {
        // The first arrow key only shows the focus: on what the cursor last
        // hovered, else on the first row.
        keyFocus_ = true;
        if (hoveredRow_ >= 0) {
            focusRow_ = hoveredRow_;
            focusButton_ = hoveredButton_;
        } else {
            focusRow(hoveredButton_ == -1 ? rows : 0);
        }
        return;
    }
    if (up) focusRow((focusRow_ + rows) % (rows + 1));
    if (down) focusRow((focusRow_ + 1) % (rows + 1));
    if (up || down || focusRow_ >= rows) return;
    // Left and Right stay at the ends of a row.
    const int count = ShapeOf(tab_, focusRow_).count;
    focusButton_ = std::clamp(focusButton_ + (right ? 1 : 0) - (left ? 1 : 0), 0, count - 1);
}

void ConfigScreen::FocusAsHover() {
    const int rows = RowCount(tab_);
    focusRow_ = std::clamp(focusRow_, 0, rows);
    if (focusRow_ == rows) {
        hoveredRow_ = -1;
        hoveredButton_ = -1;
        return;
    }
    const RowShape shape = ShapeOf(tab_, focusRow_);
    focusButton_ = std::clamp(focusButton_, 0, shape.count - 1);
    const int left = shape.x0 + focusButton_ * shape.step;
    const int top = 64 * (focusRow_ + 1);
    hoveredRow_ = focusRow_;
    hoveredButton_ = focusButton_;
    hoveredRect_ = {left, top, left + shape.width, top + 16};
}

void ConfigScreen::Input(ScreenInput& in, ScreenSettings& settings, ScreenFlow& flow) {
    // 1. An open confirmation holds the input.
    if (in.Held()) return;
    Keyboard(in, settings);
    // 2. Hit tests; the keyboard focus stands in for the cursor while it lasts.
    bool tabHit = false;
    bool hit = HitTest(in.Pointer(), &tabHit);
    if (keyFocus_) {
        tabHit = hit = false;
        FocusAsHover();
    }
    tabPointed_ = tabHit;
    const FramePointer pointer = in.Pointer();
    const bool inWindow = pointer.x >= 0 && pointer.x < 800 && pointer.y >= 0 && pointer.y < 600;
    // 3. Cancel: a right click in the window or Escape.
    if (in.Accepted() &&
        ((pointer.rightClick && inWindow) || in.KeyPressed(platform::key::Escape))) {
        Leave(settings, flow);
        return;
    }
    // 4. A decision: a click on something hit, or a decide key.
    // (The input gate below holds the window's active state too.)
    const bool click = pointer.leftClick && inWindow && hit;
    if (!in.Accepted() || !(click || in.DecideKey())) return;
    Decide(tabHit, settings, flow);
}

void ConfigScreen::Decide(bool tabHit, ScreenSettings& settings, ScreenFlow& flow) {
    const bool onBack = !tabHit && hoveredRow_ < 0 && hoveredButton_ == -1;
    if (!onBack) audio::PlaySystemSound(audio::SystemSound::Ok, false);
    if (tabHit) {
        tab_ = hoveredTab_;
        hoveredRow_ = -1;
        return;
    }
    if (onBack) {
        Leave(settings, flow);
        return;
    }
    // A decide key with nothing under the cursor and no back button last
    // hovered does nothing more than the sound.
    if (hoveredRow_ >= 0) Store(hoveredRow_, hoveredButton_, settings);
}

void ConfigScreen::Store(int row, int button, ScreenSettings& settings) {
    save::SystemData& system = settings.Settings();
    if (row < 0 || row >= RowCount(tab_) || button < 0 || button >= ShapeOf(tab_, row).count)
        return;
    if (tab_ == 1) {
        // Volume steps go to the channels through the volume tables.
        if (row == 0) {
            system.musicVolume = button;
            gMusic.SetVolume(audio::MusicVolume(button, system.musicEnabled != 0));
        } else if (row == 1) {
            system.seVolume = button;
            const int volume = audio::EffectVolume(button, system.seEnabled != 0);
            for (CStaticSound& effect : gEffects) effect.SetVolume(volume);
            for (CStaticSound& sound : gSystemSounds) sound.SetVolume(volume);
        } else {
            system.voiceVolume = button;
            const int volume = audio::VoiceVolume(button, system.voiceEnabled != 0);
            for (CStreamSound& voice : gVoices) voice.SetVolume(volume);
        }
        return;
    }
    switch (row) {
        case 0: {
            // Only the button of the other display mode switches, exactly as
            // Alt+Return does at the end of the turn.
            const bool windowed = settings.Windowed();
            if ((button == 0) != windowed) settings.RequestDisplaySwitch();
            break;
        }
        case 1:
            system.textSpeed = button;
            break;
        case 2:
            system.textStyle = button;
            settings.SetTextStyle(button);
            break;
        case 3:
            system.autoSpeed = button;
            break;
        case 4:
            system.skipUnread = static_cast<std::uint8_t>(button);
            break;
        case 5:
            system.keepAutoOnChoice = static_cast<std::uint8_t>(button);
            break;
        case 6:
            system.keepSkipOnChoice = static_cast<std::uint8_t>(button);
            break;
        default:
            system.effectSpeed = kEffectSpeedOfButton[static_cast<std::size_t>(button)];
            break;
    }
}

void ConfigScreen::Leave(ScreenSettings& settings, ScreenFlow& flow) {
    audio::PlaySystemSound(audio::SystemSound::Cancel, false);
    flow.ReturnToMode(returnMode_);
    keyFocus_ = false;
    settings.SaveSettings();
}

void ConfigScreen::Update(ScreenArt& art, ScreenSettings& settings, int frameMs) {
    // The display setting follows the window's actual state while shown.
    const bool windowed = settings.Windowed();
    settings.Settings().windowMode = windowed ? 1 : 0;
    if (backgroundState_ == 1) scene::DrawTiles(art.Device(), tiles_, kTileColumns, 0, 0);
    DrawDialogFrame(art);
    DrawPanel(art.Device(), art.SystemSheet(), 32, 32, 664, 512, 0x231206, 128);
    DrawTabs(art);
    // The back button, lit when it was the last thing hovered.
    const bool backLit = hoveredRow_ < 0 && hoveredButton_ == -1;
    screens::DrawBackButton(art.Device(), art.DialogSheet(), art.Plain(), kBackX, kBackY, backLit);
    for (int row = 0; row < RowCount(tab_); ++row) DrawRow(art, settings, row);
    if (hoveredRow_ >= 0) {
        const auto& r = hoveredRect_;
        screens::DrawFrame(art.Line(), static_cast<float>(r[0] - 9), static_cast<float>(r[1] - 4),
                           static_cast<float>(r[2] + 7), static_cast<float>(r[3] + 2), 0xFFCC3300u,
                           frameMs);
    }
}

void ConfigScreen::DrawDialogFrame(ScreenArt& art) const {
    const CTexture* dialog = art.DialogSheet();
    // 23 x 18 pieces of 32 x 32: corners, edges and the centre piece of the
    // dialog picture's 3 x 3 grid.
    constexpr int kColumns = 23, kRows = 18;
    if (dialog == nullptr) {
        art.Plain().SetColor(0x202020);
        art.Plain().SetAlpha(kFrameOpacity);
        art.Plain().Draw(art.Device(), 0, 0, 32 * kColumns, 32 * kRows);
        return;
    }
    for (int r = 0; r < kRows; ++r) {
        const int v = r == 0 ? 0 : r == kRows - 1 ? 64 : 32;
        for (int c = 0; c < kColumns; ++c) {
            const int u = c == 0 ? 0 : c == kColumns - 1 ? 64 : 32;
            DrawPiece(art.Device(), *dialog, u, v, 32, 32, static_cast<float>(32 * c),
                      static_cast<float>(32 * r), {.alpha = kFrameOpacity});
        }
    }
}

void ConfigScreen::DrawTabs(ScreenArt& art) const {
    const CTexture* dialog = art.DialogSheet();
    // Tab 1 first so that tab 0 lies on top where they overlap.
    for (int k = 1; k >= 0; --k) {
        const bool shown = k == tab_;
        const float x = kTabX, y = static_cast<float>(22 + 128 * k);
        if (dialog != nullptr) {
            const int u = shown ? 96 : 128;
            for (int p = 0; p < 5; ++p) {
                const int v = p == 0 ? 0 : p == 4 ? 64 : 32;
                DrawPiece(art.Device(), *dialog, u, v, 32, 32, x, y + 32.0f * p);
            }
            DrawPiece(art.Device(), *dialog, 160 + 16 * k, 0, 16, 96, 728,
                      static_cast<float>(54 + 128 * k), {.alpha = shown ? 255 : 64});
        } else {
            art.Plain().SetColor(shown ? 0xFFB060 : 0x8F8F8F);
            art.Plain().SetAlpha(255);
            art.Plain().Draw(art.Device(), x, y, 32, 160);
        }
    }
}

void ConfigScreen::DrawRow(ScreenArt& art, const ScreenSettings& settings, int row) const {
    const ConfigTexts& texts = Texts();
    const std::string& label =
        texts.rows[static_cast<std::size_t>(tab_)][static_cast<std::size_t>(row)];
    const int top = 32 + 64 * row;
    // The label: its shadow up-left then down-right, twice, then white.
    constexpr unsigned kLabel = kTextLeft | kTextSingleLine;
    for (int pass = 0; pass < 2; ++pass) {
        for (int d : {-1, 1})
            DrawScreenText(art, InterfaceFontId::Gothic20Bold, translate::kEngineContext, label,
                           TextRect{48 + d, top + d, 688 + d, top + 32 + d}, kLabel, 0xFFC47C50u);
    }
    DrawScreenText(art, InterfaceFontId::Gothic20Bold, translate::kEngineContext, label,
                   TextRect{48, top, 688, top + 32}, kLabel, 0xFFFFFFFFu);
    if (row != 0) {
        art.Plain().SetColor(0xFFB060);
        art.Plain().SetAlpha(128);
        art.Plain().Draw(art.Device(), 48, static_cast<float>(28 + 64 * row), 624, 2);
    }
    const RowShape shape = ShapeOf(tab_, row);
    const bool windowed = settings.Windowed();
    const int current = CurrentButton(settings.Settings(), windowed, tab_, row);
    const auto& labels =
        texts.buttons[static_cast<std::size_t>(tab_)][static_cast<std::size_t>(row)];
    for (int j = 0; j < shape.count; ++j) {
        const int left = shape.x0 + j * shape.step;
        DrawPanel(art.Device(), art.SystemSheet(), static_cast<float>(left),
                  static_cast<float>(69 + 64 * row), static_cast<float>(shape.width), 6,
                  j == current ? 0xFFB060 : 0x8F8F8F, 255);
        // The label is centred across its area and set at the area's top,
        // where the panel and the reacting upper half are.
        DrawScreenText(art, InterfaceFontId::Gothic16, translate::kEngineContext,
                       labels[static_cast<std::size_t>(j)],
                       TextRect{left, 64 + 64 * row, left + shape.width, 96 + 64 * row},
                       kTextCenter | kTextSingleLine, 0xFF000000u);
    }
}

std::string ConfigScreen::SpokenFocus(ScreenArt& art, const ScreenSettings& settings) const {
    // The tabs' labels are pictures: their words, tab 0 then tab 1.
    static constexpr const char* kTabWords[2] = {"基本設定", "音量設定"};
    if (tabPointed_)
        return JoinSpoken({SpokenLabel(art, kTabWords[hoveredTab_ == 1 ? 1 : 0]),
                           hoveredTab_ == tab_ ? SpokenLabel(art, "選択中") : ""});
    if (hoveredRow_ < 0) return hoveredButton_ == -1 ? SpokenLabel(art, "戻る") : std::string();
    const ConfigTexts& texts = Texts();
    const auto tab = static_cast<std::size_t>(tab_);
    const auto row = static_cast<std::size_t>(hoveredRow_);
    const auto& labels = texts.buttons[tab][row];
    if (hoveredButton_ < 0 || hoveredButton_ >= static_cast<int>(labels.size())) return {};
    const bool stored = hoveredButton_ ==
                        CurrentButton(settings.Settings(), settings.Windowed(), tab_, hoveredRow_);
    return JoinSpoken({SpokenText(art, texts.rows[tab][row]),
                       SpokenText(art, labels[static_cast<std::size_t>(hoveredButton_)]),
                       stored ? SpokenLabel(art, "選択中") : ""});
}

}  // namespace screens
