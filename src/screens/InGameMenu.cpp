// The story controls and the in-game menu.
//
// Pieces of system picture 1: menu button j at (0, 32 + 32j) 128 x 32,
// hovered at (128, 32 + 32j); the icon at (192, 160) 32 x 32, hovered at
// (224, 160); auto off / on at (32, 160) / (32, 176) and skip off / on at
// (96, 160) / (96, 176), 64 x 16.
#include "screens/InGameMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/KeyCodes.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenSpeech.h"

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

bool OnMenuRow(screens::FramePointer p) {
    return p.inside && kMenuY < p.y && p.y < kMenuY + kMenuButtonH;
}

}  // namespace

namespace screens {

bool InGameMenu::PointerOnControl(int x, int y) const {
    if (open_) return false;
    return OnIcon(x, y) || OnToggle(x, y, kAutoX) || OnToggle(x, y, kSkipX);
}

void InGameMenu::Run(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs) {
    // 1. Nothing while the message window is switched off or hidden, or a
    //    scene movie holds the input.
    if (!story.ControlsShown()) return;
    // 2. The text history, when the menu is away, the page is settled and
    //    there is an earlier page to show.
    if (!open_ && motion_ == 0 && story.HistoryAvailable() && Taking(in)) {
        if (in.KeyPressed(kPageUp) || in.KeyPressed(kKeypad9) || in.Wheel() > 0) {
            story.EnterHistory();
            return;
        }
    }
    // 3. The window's own fades and effects, the open menu, an open box.
    if (story.WindowBusy()) return;
    if (open_) {
        RunMenu(in, art, story, frameMs);
        return;
    }
    if (story.BoxOpen()) return;
    Controls(in, art, story, frameMs);
}

// 4. to 7. The icon and the two buttons, the hot keys and a left click on a
// control.
void InGameMenu::Controls(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs) {
    const FramePointer p = in.Pointer();
    const bool iconHovered = p.inside && OnIcon(p.x, p.y);
    if (iconHovered) iconAngle_ = std::fmod(iconAngle_ + kIconDegreesPerMs * frameMs, 360.0f);
    DrawControls(art, story, p, iconHovered);
    if (!Taking(in)) return;
    if (HotKeys(in, story)) return;
    if (!p.leftClick || !p.inside) return;
    if (iconHovered) {
        Open(story);
    } else if (OnToggle(p.x, p.y, kAutoX)) {
        story.ToggleAuto();
    } else if (OnToggle(p.x, p.y, kSkipX)) {
        story.ToggleSkip();
    }
}

void InGameMenu::DrawControls(ScreenArt& art, const StoryView& story, FramePointer p,
                              bool iconHovered) {
    RenderDevice* device = art.Device();
    const CTexture& sheet = art.StorySheet();
    DrawPiece(device, sheet, iconHovered ? 224 : 192, 160, kIconSize, kIconSize, kIconX, kIconY,
              {.alpha = iconHovered ? 255 : 128, .degrees = iconAngle_});
    const bool onAuto = p.inside && OnToggle(p.x, p.y, kAutoX);
    const bool onSkip = p.inside && OnToggle(p.x, p.y, kSkipX);
    DrawPiece(device, sheet, 32, story.AutoMode() ? 176 : 160, kToggleW, kToggleH, kAutoX, kToggleY,
              {.alpha = onAuto ? 255 : 170});
    DrawPiece(device, sheet, 96, story.SkipMode() ? 176 : 160, kToggleW, kToggleH, kSkipX, kToggleY,
              {.alpha = onSkip ? 255 : 170});
}

bool InGameMenu::HotKeys(ScreenInput& in, StoryView& story) {
    if (in.KeyPressed(kBackSpace)) {
        Open(story);
        return true;
    }
    // The save and load keys open their screen also during a gallery
    // script, where the menu offers neither.
    const bool save = in.KeyPressed(kKey1);
    const bool load = !save && in.KeyPressed(kKey2);
    if (save || load) {
        story.MenuSaveLoad(save);
        return true;
    }
    if (in.KeyPressed(kKey3)) {
        story.ToggleSkip();
        return true;
    }
    if (in.KeyPressed(kKey4)) {
        story.ToggleAuto();
        return true;
    }
    return false;
}

void InGameMenu::Open(StoryView& story) {
    open_ = true;
    motion_ = 1;
    std::copy(std::begin(kMenuStart), std::end(kMenuStart), buttonX_.begin());
    selection_ = kNone;
    namePlateKept_ = story.NameShown();
    story.ShowName(false);
}

void InGameMenu::RunMenu(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs) {
    const int first = fullMenu_ ? 0 : 2;
    // 1. and 2. The slide in and the slide out.
    if (motion_ != 0 && !Slide(story, first, frameMs)) return;
    // 3. The keys and the cursor choose while the menu stands still; an open
    //    box (the title question) leaves the menu as it is.
    const bool still = motion_ == 0 && !story.BoxOpen();
    if (still && Taking(in)) {
        if (in.KeyPressed(kLeftArrow))
            selection_ = selection_ == kNone ? 3 : selection_ == first ? kNone : selection_ - 1;
        if (in.KeyPressed(kRightArrow))
            selection_ = selection_ == kNone ? first : selection_ == 3 ? kNone : selection_ + 1;
    }
    const FramePointer p = in.Pointer();
    if (still && OnMenuRow(p)) {
        for (int j = first; j < 4; ++j) {
            const float x = buttonX_[static_cast<std::size_t>(j)];
            if (x < p.x && p.x < x + kMenuButtonW) selection_ = j;
        }
    }
    // 4. The buttons.
    for (int j = first; j < 4; ++j)
        DrawPiece(art.Device(), art.StorySheet(), selection_ == j ? 128 : 0, 32 + 32 * j,
                  kMenuButtonW, kMenuButtonH, buttonX_[static_cast<std::size_t>(j)], kMenuY);
    // 5. Leaving or a decision.
    if (still) MenuInput(in, story, first);
}

bool InGameMenu::Slide(StoryView& story, int first, int frameMs) {
    bool moving = false;
    for (int j = first; j < 4; ++j) {
        float& x = buttonX_[static_cast<std::size_t>(j)];
        if (motion_ > 0) {
            x = std::max(x - kSlideInPerMs * frameMs, MenuRest(j));
            moving |= x > MenuRest(j);
        } else {
            x = std::min(x + kSlideOutPerMs * frameMs, kMenuOffScreen);
            moving |= x < kMenuOffScreen;
        }
    }
    if (!moving && motion_ < 0) {
        open_ = false;
        motion_ = 0;
        if (namePlateKept_) story.ShowName(true);
        story.DropPendingInput();
        return false;
    }
    if (!moving) motion_ = 0;
    return true;
}

void InGameMenu::MenuRects(std::vector<input::ButtonRect>* out) const {
    if (!open_ || motion_ != 0) return;
    for (int j = fullMenu_ ? 0 : 2; j < 4; ++j)
        out->push_back({static_cast<int>(buttonX_[static_cast<std::size_t>(j)]), kMenuY,
                        kMenuButtonW, kMenuButtonH});
}

// The same conditions as Run: the controls take clicks only while the
// window shows, the page is not fading and no menu or box is open.
void InGameMenu::ControlRects(const StoryView& story, std::vector<input::ButtonRect>* out) const {
    if (!story.ControlsShown() || story.WindowBusy() || open_ || story.BoxOpen()) return;
    out->push_back({kIconX, kIconY, kIconSize, kIconSize});
    out->push_back({kAutoX, kToggleY, kToggleW, kToggleH});
    out->push_back({kSkipX, kToggleY, kToggleW, kToggleH});
}

std::string InGameMenu::SpokenFocus(ScreenArt& art, const StoryView& story,
                                    FramePointer pointer) const {
    // As Run: nothing while the controls are away or the window is busy.
    if (!story.ControlsShown() || story.WindowBusy()) return {};
    if (open_) {
        // The buttons are pictures: their words, save, load, config, title.
        static constexpr const char* kButtonWords[4] = {"セーブ", "ロード", "設定", "タイトルへ"};
        const int first = fullMenu_ ? 0 : 2;
        if (motion_ != 0 || selection_ < first || selection_ >= kNone) return {};
        return SpokenLabel(art, kButtonWords[selection_]);
    }
    if (story.BoxOpen() || !pointer.inside) return {};
    if (OnIcon(pointer.x, pointer.y)) return SpokenLabel(art, "メニュー");
    const auto toggle = [&](const char* name, bool on) {
        return JoinSpoken({SpokenLabel(art, name), SpokenLabel(art, on ? "オン" : "オフ")});
    };
    if (OnToggle(pointer.x, pointer.y, kAutoX)) return toggle("オート", story.AutoMode());
    if (OnToggle(pointer.x, pointer.y, kSkipX)) return toggle("スキップ", story.SkipMode());
    return {};
}

void InGameMenu::MenuInput(ScreenInput& in, StoryView& story, int first) {
    if (!Taking(in)) return;
    const FramePointer p = in.Pointer();
    const bool cancel = in.KeyPressed(kBackSpace) || (p.rightClick && p.inside) ||
                        in.KeyPressed(platform::key::Escape);
    if (cancel) {
        selection_ = kNone;
        Decide(kNone, story);
        return;
    }
    const bool onButton = selection_ >= first && selection_ < kNone && OnMenuRow(p) &&
                          buttonX_[static_cast<std::size_t>(selection_)] < p.x &&
                          p.x < buttonX_[static_cast<std::size_t>(selection_)] + kMenuButtonW;
    if ((p.leftClick && onButton) || in.DecideKey()) Decide(selection_, story);
}

void InGameMenu::Decide(int selection, StoryView& story) {
    switch (selection) {
        case 0:  // save
        case 1:  // load: the menu stays open behind the screen
            story.MenuSaveLoad(selection == 0);
            break;
        case 2:
            story.MenuConfig();
            break;
        case 3:
            // The question opens over the menu, on "no".
            story.MenuTitle();
            break;
        default:
            motion_ = -1;
            break;
    }
}

}  // namespace screens
