// The text history (ScreenMode 5): the story's recent pages read again in
// the message window over the story picture, paged with Page Up / Page Down
// (and keypad 9 / 3, the wheel, the two arrows and the thumb of the scroll
// bar), and, for a page shown while rollback was on, a jump back to it.
// Entered from the story controls; leaving puts the current page back in
// the window exactly as it stood.
//
// Pieces of system picture 1 (SysTex[0]): the jump button at (128, 0)
// 128 x 16, hovered at (128, 16); the back button at (64, 0) 64 x 16,
// hovered at (64, 16); the arrow at (224, 192) and the thumb at (240, 192),
// 16 x 16 each, tinted when hovered.
//
// Keyboard-only play: Left and Right choose the jump and back buttons and a
// decide key presses the chosen one; Up and Down arrows page like the
// scroll bar's arrows (added here so that every control has a key).
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"
#include "screens/ScreenDraw.h"

namespace {

constexpr const char* kSource = "CADV::TextHistory";
constexpr int kPageUp = 0xC9, kPageDown = 0xD1, kKeypad9 = 0x49, kKeypad3 = 0x51;
constexpr int kLeftArrow = 0xCB, kRightArrow = 0xCD, kUpArrow = 0xC8, kDownArrow = 0xD0;
constexpr int kScriptEffectSlots = 8;

enum Control { kNoControl = 0, kJump = 1, kBack = 2, kUp = 3, kDown = 4, kThumb = 5 };

constexpr float kJumpStart = 800, kBackStart = 1056, kJumpRest = 576, kBackRest = 704;
constexpr float kSlidePerMs = 0.896f;
constexpr int kButtonY = 572, kButtonH = 16, kJumpW = 128, kBackW = 64;
constexpr int kBarX = 760, kBarY = 464, kBarW = 16, kBarH = 67;
constexpr int kUpY = 446, kDownY = 533, kArrowSize = 16;
constexpr std::uint32_t kTint = 0xFFB060, kWhite = 0xFFFFFF;
// Where the cursor itself (not its box) points at the jump and back buttons:
// wider and taller than their pictures.
constexpr input::ButtonRect kJumpHit{577, 557, 127, 47}, kBackHit{705, 557, 63, 47};

// Dragging the thumb: the bar from kDragTop down is cut into bands of
// DragStep(count) rows, one an entry.
constexpr int kDragTop = 468, kDragSpan = 63;
int DragStep(int count) {
    return kDragSpan / (count - 1);
}

bool Inside(const input::ButtonRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The cursor's box overlaps the 16 x 16 square at (x, y).
bool BoxOnSquare(int cx, int cy, int x, int y) {
    return screens::Hit(cx, cy, x, y, x + kArrowSize, y + kArrowSize);
}

using screens::DrawPiece;

}  // namespace

bool CADV::HistoryJumpable(int index) const {
    return index >= 0 && index < History.Count() && History.At(index).scene.rollbackEnabled != 0;
}

void CADV::EnterHistory() {
    if (History.Count() < 2) return;
    // The page on screen is kept and comes back on leaving. Its wait mark
    // is not shown over the older pages.
    TextBox.SaveState();
    TextBox.ShowWaitMark(false);
    HistoryShown = History.Count() - 2;
    HistoryShowEntry(HistoryShown);
    HistoryPreviousMode = ScreenMode;
    ScreenMode = 5;
    HistorySliding = true;
    HistoryJumpX = kJumpStart;
    HistoryBackX = kBackStart;
    HistoryHovered = kBack;
}

void CADV::HistoryShowEntry(int index) {
    const text::HistoryEntry& entry = History.At(index).text;
    TextBox.Reveal(-1);
    TextBox.ShowName(entry.nameShown);
    TextBox.SetName(text::FieldText(entry.name));
    for (int i = 0; i < 3; ++i)
        TextBox.SetLine(i, text::FieldText(entry.lines[static_cast<std::size_t>(i)]));
    // The whole page at once, through every wait marker it holds; a page
    // has at most one stop per character, so the loop is bounded.
    for (int i = 0; i <= CTEXTBOX::kCellCount + CTEXTBOX::kLineCount; ++i)
        if (TextBox.Reveal(1) == CTEXTBOX::kRevealPageComplete) break;
}

void CADV::HistoryLeave() {
    TextBox.RestoreState();
    ScreenMode = HistoryPreviousMode;
    TextBox.Draw(FrameMs);
}

void CADV::HistoryJump() {
    const std::string script = text::FieldText(History.At(HistoryShown).scene.scriptName);
    // A page whose script cannot be opened any more is no place to go back
    // to: the story stays as it is and the history stays open.
    ScriptReader probe;
    if (!probe.Open(script)) {
        app::gLog.Line(2, kSource, HistoryShown,
                       "ERROR: Load fail [" + script + "]: the page cannot be returned to");
        return;
    }
    gMusic.FadeOut(0);
    for (int i = 0; i < kScriptEffectSlots; ++i) {
        CStaticSound& slot = gEffects[static_cast<std::size_t>(i)];
        if (slot.IsPlaying()) slot.FadeOut(0);
    }
    for (int i = 0; i < kPlayedVoiceChannels; ++i) gVoices[static_cast<std::size_t>(i)].FadeOut(2);
    const int index = HistoryShown;
    app::gLog.Line(1, kSource, index, "rollback to page " + std::to_string(index));
    RestoreHistoryPage(index);
    AutoModeOn = false;
    SkipModeOn = false;
    TextBox.ShowWaitMark(false);
    ScreenMode = 2;
}

void CADV::TextHistoryUpdate() {
    // 1. The story's picture.
    DrawBackground();
    DrawCharacters();
    // Nothing to page through (the history was emptied behind the screen):
    // back to the story at once.
    if (History.Count() < 2) {
        HistoryLeave();
        return;
    }
    // 2. The buttons slide in; once they stand, the keys and the cursor
    //    choose among the controls.
    const bool jumpable = HistoryJumpable(HistoryShown);
    if (HistorySliding) {
        HistoryJumpX = std::max(HistoryJumpX - kSlidePerMs * FrameMs, kJumpRest);
        HistoryBackX = std::max(HistoryBackX - kSlidePerMs * FrameMs, kBackRest);
        if (HistoryBackX <= kBackRest) HistorySliding = false;
    } else {
        HistoryJumpX = kJumpRest;
        HistoryBackX = kBackRest;
    }
    int pointed = kNoControl;
    if (!HistorySliding && !Confirm.IsOpen()) {
        if (input_ && ScreenInputAccepted()) {
            // Left chooses the jump button only where there is one.
            if (input_->KeyPressed(kLeftArrow) && jumpable) HistoryHovered = kJump;
            if (input_->KeyPressed(kRightArrow)) HistoryHovered = kBack;
        }
        if (PointerInside) {
            if (jumpable && Inside(kJumpHit, CursorX, CursorY)) pointed = kJump;
            if (Inside(kBackHit, CursorX, CursorY)) pointed = kBack;
        }
        if (PointerInside && BoxOnSquare(CursorX, CursorY, kBarX, kUpY)) pointed = kUp;
        if (PointerInside && BoxOnSquare(CursorX, CursorY, kBarX, kDownY)) pointed = kDown;
        if (pointed != kNoControl) HistoryHovered = pointed;
    }
    // A jump button chosen on a page that has none falls back to back.
    if (HistoryHovered == kJump && !jumpable) HistoryHovered = kBack;
    // 3. The buttons.
    if (jumpable)
        DrawPiece(device_, SysTex[0], 128, HistoryHovered == kJump ? 16 : 0, kJumpW, kButtonH,
                  HistoryJumpX, kButtonY);
    DrawPiece(device_, SysTex[0], 64, HistoryHovered == kBack ? 16 : 0, kBackW, kButtonH,
              HistoryBackX, kButtonY);
    // 4. Paging, deciding and leaving.
    if (!HistorySliding && !Confirm.IsOpen()) {
        HistoryInput();
        if (ScreenMode != 5) return;
    }
    // 5. The window and the scroll bar.
    HistoryDraw();
}

void CADV::HistoryInput() {
    const int count = History.Count();
    const int last = count - 2;
    const bool accepted = input_ && ScreenInputAccepted();
    auto show = [this](int index) {
        if (index == HistoryShown) return;
        HistoryShown = index;
        HistoryShowEntry(index);
    };
    // The thumb follows the cursor while the left button is held on it.
    const bool onThumb = count > 2 && PointerInside && kBarX < CursorX && CursorX < kBarX + kBarW &&
                         kBarY < CursorY && CursorY < kBarY + kBarH;
    if (onThumb) {
        HistoryHovered = kThumb;
        if (accepted && input_->MouseButtonHeld(0)) {
            const int step = DragStep(count);
            show(std::clamp((CursorY - kDragTop - step / 2) / step, 0, last));
        }
    }
    if (!accepted) return;
    const int wheel = input_->Wheel();
    if (input_->KeyPressed(kPageUp) || input_->KeyPressed(kKeypad9) || wheel > 0 ||
        input_->KeyPressed(kUpArrow))
        show(std::max(HistoryShown - 1, 0));
    if (input_->KeyPressed(kPageDown) || input_->KeyPressed(kKeypad3) || wheel < 0) {
        if (HistoryShown >= last) {
            HistoryLeave();
            return;
        }
        show(HistoryShown + 1);
    }
    if (input_->KeyPressed(kDownArrow)) show(std::min(HistoryShown + 1, last));
    // A decision: a left click on the control under the cursor, or a
    // decide key on the control chosen last.
    const bool pointedAtHovered =
        PointerInside &&
        ((HistoryHovered == kJump && Inside(kJumpHit, CursorX, CursorY)) ||
         (HistoryHovered == kBack && Inside(kBackHit, CursorX, CursorY)) ||
         (HistoryHovered == kUp && BoxOnSquare(CursorX, CursorY, kBarX, kUpY)) ||
         (HistoryHovered == kDown && BoxOnSquare(CursorX, CursorY, kBarX, kDownY)));
    if ((LeftClick && pointedAtHovered) || ScreenDecideKey()) {
        switch (HistoryHovered) {
            case kJump:
                if (HistoryJumpable(HistoryShown)) HistoryJump();
                return;
            case kBack:
                HistoryLeave();
                return;
            case kUp:
                show(std::max(HistoryShown - 1, 0));
                break;
            case kDown:
                show(std::min(HistoryShown + 1, last));
                break;
            default:
                break;
        }
    }
    if (input_->KeyPressed(platform::key::Escape) || (RightClick && PointerInside)) HistoryLeave();
}

void CADV::HistoryDraw() {
    TextBox.Draw(FrameMs);
    const int count = History.Count();
    FadeOverlay.SetAlpha(64);
    FadeOverlay.Draw(device_, kBarX, kBarY, kBarW, kBarH);
    FadeOverlay.SetAlpha(255);
    DrawPiece(device_, SysTex[0], 224, 192, kArrowSize, kArrowSize, kBarX, kUpY,
              {.rgb = HistoryHovered == kUp ? kTint : kWhite});
    DrawPiece(device_, SysTex[0], 224, 192, kArrowSize, kArrowSize, kBarX, kDownY,
              {.rgb = HistoryHovered == kDown ? kTint : kWhite, .degrees = 180});
    if (count >= 3) {
        HistoryThumbY = 462 + 55 * HistoryShown / (count - 2);
        DrawPiece(device_, SysTex[0], 240, 192, kArrowSize, kArrowSize, kBarX,
                  static_cast<float>(HistoryThumbY),
                  {.rgb = HistoryHovered == kThumb ? kTint : kWhite});
    }
}

// The controls once the buttons stand: the jump button where the page has
// one, the back button, the scroll bar's arrows and its thumb.
void CADV::TextHistoryButtonRects(std::vector<input::ButtonRect>* out) const {
    if (HistorySliding) return;
    if (HistoryJumpable(HistoryShown)) out->push_back(kJumpHit);
    out->push_back(kBackHit);
    out->push_back({kBarX, kUpY, kArrowSize, kArrowSize});
    out->push_back({kBarX, kDownY, kArrowSize, kArrowSize});
    // The thumb: the band of the bar where a drag keeps the page shown (a
    // little below the drawn thumb), so that A there takes hold of the
    // thumb without turning the page.
    const int count = History.Count();
    if (count >= 3) {
        const int step = DragStep(count);
        out->push_back({kBarX, kDragTop + step / 2 + step * HistoryShown, kArrowSize, step});
    }
}
