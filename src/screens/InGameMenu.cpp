// The story controls and the in-game menu. While the story runs, the story
// frame calls StoryControls once per frame after the scene is drawn: the
// menu icon (turning while the cursor is on it), the auto and skip buttons,
// the hot keys (Back Space the menu, 1 save, 2 load, 3 skip mode, 4 auto
// mode), the entry into the text history (Page Up, keypad 9, the wheel
// turned forward), and the menu itself while it is open: four buttons (save,
// load, config, title) that slide in from the right, or config and title
// only while a gallery script runs.
//
// Pieces of system picture 1 (SysTex[0]): menu button j at (0, 32 + 32j)
// 128 x 32, hovered at (128, 32 + 32j); the icon at (192, 160) 32 x 32,
// hovered at (224, 160); auto off / on at (32, 160) / (32, 176) and skip off
// / on at (96, 160) / (96, 176), 64 x 16.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"
#include "screens/ScreenDraw.h"

namespace {

constexpr int kBackSpace = 0x0E;
constexpr int kKey1 = 0x02, kKey2 = 0x03, kKey3 = 0x04, kKey4 = 0x05;
constexpr int kPageUp = 0xC9, kKeypad9 = 0x49;
constexpr int kLeftArrow = 0xCB, kRightArrow = 0xCD;

constexpr int kIconX = 752, kIconY = 412, kIconSize = 32;
constexpr int kAutoX = 688, kSkipX = 624, kToggleY = 428, kToggleW = 64, kToggleH = 16;
constexpr float kIconDegreesPerMs = 0.36f;
constexpr int kMenuY = 412, kMenuButtonW = 128, kMenuButtonH = 32;
constexpr float kSlideInPerMs = 5.12f, kSlideOutPerMs = 2.56f;
constexpr float kMenuRestLeft = 240, kMenuOffScreen = 800;
constexpr float kMenuStart[4] = {800, 1400, 2000, 2600};
constexpr int kNone = 4;

// The rest position of menu button j.
float MenuRest(int j) {
    return kMenuRestLeft + static_cast<float>(kMenuButtonW * j);
}

// The cursor's box overlaps the auto or skip button whose left edge is x.
bool OnToggle(int cx, int cy, int x) {
    return screens::Hit(cx, cy, x, kToggleY, x + kToggleW, kToggleY + kToggleH);
}

bool OnIcon(int x, int y) {
    return kIconX < x && x < kIconX + kIconSize && kIconY < y && y < kIconY + kIconSize;
}

using screens::DrawPiece;

}  // namespace

bool CADV::PointerOnStoryControl() const {
    if (!TextWindowOn || WindowHiddenByPlayer || MenuOpen || !PointerInside) return false;
    return OnIcon(CursorX, CursorY) || OnToggle(CursorX, CursorY, kAutoX) ||
           OnToggle(CursorX, CursorY, kSkipX);
}

void CADV::DropPendingInput() {
    if (!input_) return;
    for (int code = 0; code < 256; ++code) input_->KeyPressed(code);
    for (int button = 0; button < 3; ++button) input_->MouseButtonPressed(button);
    input_->ClearWheel();
    LeftClick = RightClick = false;
}

void CADV::StoryControls() {
    // A scene movie holds the story's input until it ends.
    if (MoviePlaying) return;
    // 1. Nothing while the message window is switched off or hidden.
    if (!TextWindowOn || WindowHiddenByPlayer) return;
    // 2. The text history, when the menu is away, no background transition
    //    runs, the page is settled and there is an earlier page to show.
    const bool backgroundMoving = Scene.bg.fade.active || Scene.bg.scroll.active || Wipe.bgActive;
    if (!MenuOpen && MenuMotion == 0 && !backgroundMoving && AdvState < 10 && AdvState != 4 &&
        History.Count() > 1 && input_ && ScreenInputAccepted()) {
        if (input_->KeyPressed(kPageUp) || input_->KeyPressed(kKeypad9) || input_->Wheel() > 0) {
            EnterHistory();
            return;
        }
    }
    // 3. The window's own fades and effects, the open menu, an open box.
    if (AdvState >= 10) return;
    if (MenuOpen) {
        RunInGameMenu();
        return;
    }
    if (Confirm.IsOpen()) return;
    // 4. and 5. The icon and the two buttons.
    const bool iconHovered = PointerInside && OnIcon(CursorX, CursorY);
    if (iconHovered) IconAngle = std::fmod(IconAngle + kIconDegreesPerMs * FrameMs, 360.0f);
    DrawStoryControlButtons(iconHovered);
    // 6. and 7. The hot keys and a left click on a control.
    if (!input_ || !ScreenInputAccepted()) return;
    if (StoryControlHotKeys()) return;
    if (!LeftClick || !PointerInside) return;
    if (iconHovered) {
        OpenInGameMenu();
    } else if (OnToggle(CursorX, CursorY, kAutoX)) {
        AutoModeOn = !AutoModeOn;
        AutoCount = 0;
    } else if (OnToggle(CursorX, CursorY, kSkipX)) {
        SkipModeOn = !SkipModeOn;
        AutoModeOn = false;
    }
}

void CADV::DrawStoryControlButtons(bool iconHovered) {
    DrawPiece(device_, SysTex[0], iconHovered ? 224 : 192, 160, kIconSize, kIconSize, kIconX,
              kIconY, {.alpha = iconHovered ? 255 : 128, .degrees = IconAngle});
    const bool onAuto = PointerInside && OnToggle(CursorX, CursorY, kAutoX);
    const bool onSkip = PointerInside && OnToggle(CursorX, CursorY, kSkipX);
    DrawPiece(device_, SysTex[0], 32, AutoModeOn ? 176 : 160, kToggleW, kToggleH, kAutoX, kToggleY,
              {.alpha = onAuto ? 255 : 170});
    DrawPiece(device_, SysTex[0], 96, SkipModeOn ? 176 : 160, kToggleW, kToggleH, kSkipX, kToggleY,
              {.alpha = onSkip ? 255 : 170});
}

bool CADV::StoryControlHotKeys() {
    if (input_->KeyPressed(kBackSpace)) {
        OpenInGameMenu();
        return true;
    }
    // The save and load keys open their screen also during a gallery
    // script, where the menu offers neither.
    const bool save = input_->KeyPressed(kKey1);
    const bool load = !save && input_->KeyPressed(kKey2);
    if (save || load) {
        OpenSaveLoad(2, save);
        return true;
    }
    if (input_->KeyPressed(kKey3)) {
        SkipModeOn = !SkipModeOn;
        AutoModeOn = false;
        return true;
    }
    if (input_->KeyPressed(kKey4)) {
        AutoModeOn = !AutoModeOn;
        AutoCount = 0;
        return true;
    }
    return false;
}

void CADV::OpenInGameMenu() {
    MenuOpen = true;
    MenuMotion = 1;
    std::copy(std::begin(kMenuStart), std::end(kMenuStart), MenuButtonX.begin());
    MenuSelection = kNone;
    // The name plate would show through the menu: it comes back on closing.
    NamePlateKept = TextBox.IsNameShown();
    TextBox.ShowName(false);
}

void CADV::RunInGameMenu() {
    const int first = FullMenuAllowed ? 0 : 2;
    // 1. and 2. The slide in and the slide out.
    if (MenuMotion != 0) {
        bool moving = false;
        for (int j = first; j < 4; ++j) {
            float& x = MenuButtonX[static_cast<std::size_t>(j)];
            if (MenuMotion > 0) {
                x = std::max(x - kSlideInPerMs * FrameMs, MenuRest(j));
                moving |= x > MenuRest(j);
            } else {
                x = std::min(x + kSlideOutPerMs * FrameMs, kMenuOffScreen);
                moving |= x < kMenuOffScreen;
            }
        }
        if (!moving && MenuMotion < 0) {
            MenuOpen = false;
            MenuMotion = 0;
            if (NamePlateKept) TextBox.ShowName(true);
            DropPendingInput();
            return;
        }
        if (!moving) MenuMotion = 0;
    }
    // 3. The keys and the cursor choose while the menu stands still; an open
    //    box (the title question) leaves the menu as it is.
    const bool still = MenuMotion == 0 && !Confirm.IsOpen();
    if (still && input_ && ScreenInputAccepted()) {
        if (input_->KeyPressed(kLeftArrow))
            MenuSelection = MenuSelection == kNone   ? 3
                            : MenuSelection == first ? kNone
                                                     : MenuSelection - 1;
        if (input_->KeyPressed(kRightArrow))
            MenuSelection = MenuSelection == kNone ? first
                            : MenuSelection == 3   ? kNone
                                                   : MenuSelection + 1;
    }
    if (still && PointerInside && kMenuY < CursorY && CursorY < kMenuY + kMenuButtonH) {
        for (int j = first; j < 4; ++j) {
            const float x = MenuButtonX[static_cast<std::size_t>(j)];
            if (x < CursorX && CursorX < x + kMenuButtonW) MenuSelection = j;
        }
    }
    // 4. The buttons.
    for (int j = first; j < 4; ++j)
        DrawPiece(device_, SysTex[0], MenuSelection == j ? 128 : 0, 32 + 32 * j, kMenuButtonW,
                  kMenuButtonH, MenuButtonX[static_cast<std::size_t>(j)], kMenuY);
    // 5. Leaving or a decision.
    if (still) InGameMenuInput(first);
}

void CADV::InGameMenuButtonRects(std::vector<input::ButtonRect>* out) const {
    for (int j = FullMenuAllowed ? 0 : 2; j < 4; ++j)
        out->push_back({static_cast<int>(MenuButtonX[static_cast<std::size_t>(j)]), kMenuY,
                        kMenuButtonW, kMenuButtonH});
}

// The same conditions as StoryControls: the controls take clicks only
// while the window shows, the page is not fading and no menu or box is open.
void CADV::StoryButtonRects(std::vector<input::ButtonRect>* out) const {
    if (MoviePlaying || !TextWindowOn || WindowHiddenByPlayer || AdvState >= 10 || MenuOpen ||
        Confirm.IsOpen())
        return;
    out->push_back({kIconX, kIconY, kIconSize, kIconSize});
    out->push_back({kAutoX, kToggleY, kToggleW, kToggleH});
    out->push_back({kSkipX, kToggleY, kToggleW, kToggleH});
}

void CADV::InGameMenuInput(int first) {
    if (!input_ || !ScreenInputAccepted()) return;
    const bool cancel = input_->KeyPressed(kBackSpace) || (RightClick && PointerInside) ||
                        input_->KeyPressed(platform::key::Escape);
    if (cancel) {
        MenuSelection = kNone;
        InGameMenuDecide(kNone);
        return;
    }
    const bool onButton =
        MenuSelection >= first && MenuSelection < kNone && PointerInside && kMenuY < CursorY &&
        CursorY < kMenuY + kMenuButtonH &&
        MenuButtonX[static_cast<std::size_t>(MenuSelection)] < CursorX &&
        CursorX < MenuButtonX[static_cast<std::size_t>(MenuSelection)] + kMenuButtonW;
    if ((LeftClick && onButton) || ScreenDecideKey()) InGameMenuDecide(MenuSelection);
}

void CADV::InGameMenuDecide(int selection) {
    switch (selection) {
        case 0:  // save
        case 1:  // load: the menu stays open behind the screen
            OpenSaveLoad(2, selection == 0);
            break;
        case 2:
            OpenConfig(2);
            break;
        case 3:
            // The question opens over the menu, on "no".
            Confirm.Ask(screens::ConfirmBox::Question::Title);
            break;
        default:
            MenuMotion = -1;
            break;
    }
}
