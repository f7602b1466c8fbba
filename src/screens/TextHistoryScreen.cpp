// The text history (ScreenMode 5): the story's recent pages read again in
// the message window over the story picture, paged with Page Up / Page Down
// (and keypad 9 / 3, the wheel, the two arrows and the thumb of the scroll
// bar), and, for a page shown while rollback was on, a jump back to it.
// Entered from the story controls; leaving puts the current page back in
// the window exactly as it stood.
//
// Pieces of system picture 1: the jump button at (128, 0)
// 128 x 16, hovered at (128, 16); the back button at (64, 0) 64 x 16,
// hovered at (64, 16); the arrow at (224, 192) and the thumb at (240, 192),
// 16 x 16 each, tinted when hovered.
//
// Keyboard-only play: Left and Right choose the jump and back buttons and a
// decide key presses the chosen one; Up and Down arrows page like the
// scroll bar's arrows (added here so that every control has a key).
#include "screens/TextHistoryScreen.h"

#include <algorithm>
#include <cstdint>

#include "platform/KeyCodes.h"
#include "render/Sprite.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenSpeech.h"

namespace {

constexpr int kPageUp = 0xC9, kPageDown = 0xD1, kKeypad9 = 0x49, kKeypad3 = 0x51;
constexpr int kLeftArrow = 0xCB, kRightArrow = 0xCD, kUpArrow = 0xC8, kDownArrow = 0xD0;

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

namespace screens {

bool TextHistoryScreen::Enter(HistoryView& view, int returnMode) {
    const int count = view.PageCount();
    if (count < 2) return false;
    // The page on screen is kept and comes back on leaving. Its wait mark
    // is not shown over the older pages.
    view.KeepCurrentPage();
    shown_ = count - 2;
    view.ShowPage(shown_);
    returnMode_ = returnMode;
    sliding_ = true;
    jumpX_ = kJumpStart;
    backX_ = kBackStart;
    hovered_ = kBack;
    return true;
}

void TextHistoryScreen::Show(HistoryView& view, int index) {
    shown_ = index;
    view.ShowPage(index);
}

bool TextHistoryScreen::Jump(HistoryView& view) {
    return view.JumpTo(shown_);
}

void TextHistoryScreen::Leave(HistoryView& view, ScreenFlow& flow, int frameMs) {
    view.PutBackCurrentPage(frameMs);
    flow.ReturnToMode(returnMode_);
}

void TextHistoryScreen::Update(ScreenInput& in, ScreenArt& art, HistoryView& view, ScreenFlow& flow,
                               int frameMs) {
    // 1. The story's picture.
    view.DrawStoryPicture();
    // Nothing to page through (the history was emptied behind the screen):
    // back to the story at once.
    if (view.PageCount() < 2) {
        Leave(view, flow, frameMs);
        return;
    }
    // 2. The buttons slide in; once they stand, the keys and the cursor
    //    choose among the controls.
    const bool jumpable = view.Jumpable(shown_);
    Choose(in, view, jumpable, frameMs);
    // A jump button chosen on a page that has none falls back to back.
    if (hovered_ == kJump && !jumpable) hovered_ = kBack;
    // 3. The buttons.
    if (jumpable)
        DrawPiece(art.Device(), art.StorySheet(), 128, hovered_ == kJump ? 16 : 0, kJumpW, kButtonH,
                  jumpX_, kButtonY);
    DrawPiece(art.Device(), art.StorySheet(), 64, hovered_ == kBack ? 16 : 0, kBackW, kButtonH,
              backX_, kButtonY);
    // 4. Paging, deciding and leaving.
    if (!sliding_ && !view.BoxOpen() && !Input(in, view, flow, frameMs)) return;
    // 5. The window and the scroll bar.
    Draw(art, view, frameMs);
}

void TextHistoryScreen::Choose(ScreenInput& in, const HistoryView& view, bool jumpable,
                               int frameMs) {
    if (sliding_) {
        jumpX_ = std::max(jumpX_ - kSlidePerMs * frameMs, kJumpRest);
        backX_ = std::max(backX_ - kSlidePerMs * frameMs, kBackRest);
        if (backX_ <= kBackRest) sliding_ = false;
    } else {
        jumpX_ = kJumpRest;
        backX_ = kBackRest;
    }
    if (sliding_ || view.BoxOpen()) return;
    if (!in.Held() && in.Accepted()) {
        // Left chooses the jump button only where there is one.
        if (in.KeyPressed(kLeftArrow) && jumpable) hovered_ = kJump;
        if (in.KeyPressed(kRightArrow)) hovered_ = kBack;
    }
    const FramePointer p = in.Pointer();
    int pointed = kNoControl;
    if (p.inside) {
        if (jumpable && Inside(kJumpHit, p.x, p.y)) pointed = kJump;
        if (Inside(kBackHit, p.x, p.y)) pointed = kBack;
    }
    if (p.inside && BoxOnSquare(p.x, p.y, kBarX, kUpY)) pointed = kUp;
    if (p.inside && BoxOnSquare(p.x, p.y, kBarX, kDownY)) pointed = kDown;
    if (pointed != kNoControl) hovered_ = pointed;
}

bool TextHistoryScreen::Input(ScreenInput& in, HistoryView& view, ScreenFlow& flow, int frameMs) {
    const int count = view.PageCount();
    const int last = count - 2;
    const bool accepted = !in.Held() && in.Accepted();
    const auto turn = [&](int index) {
        if (index != shown_) Show(view, index);
    };
    const FramePointer p = in.Pointer();
    // The thumb follows the cursor while the left button is held on it.
    const bool onThumb = count > 2 && p.inside && kBarX < p.x && p.x < kBarX + kBarW &&
                         kBarY < p.y && p.y < kBarY + kBarH;
    if (onThumb) {
        hovered_ = kThumb;
        if (accepted && in.ButtonHeld(0)) {
            const int step = DragStep(count);
            turn(std::clamp((p.y - kDragTop - step / 2) / step, 0, last));
        }
    }
    if (!accepted) return true;
    const int wheel = in.Wheel();
    if (in.KeyPressed(kPageUp) || in.KeyPressed(kKeypad9) || wheel > 0 || in.KeyPressed(kUpArrow))
        turn(std::max(shown_ - 1, 0));
    if (in.KeyPressed(kPageDown) || in.KeyPressed(kKeypad3) || wheel < 0) {
        if (shown_ >= last) {
            Leave(view, flow, frameMs);
            return false;
        }
        turn(shown_ + 1);
    }
    if (in.KeyPressed(kDownArrow)) turn(std::min(shown_ + 1, last));
    // A decision: a left click on the control under the cursor, or a
    // decide key on the control chosen last.
    const bool pointedAtHovered =
        p.inside && ((hovered_ == kJump && Inside(kJumpHit, p.x, p.y)) ||
                     (hovered_ == kBack && Inside(kBackHit, p.x, p.y)) ||
                     (hovered_ == kUp && BoxOnSquare(p.x, p.y, kBarX, kUpY)) ||
                     (hovered_ == kDown && BoxOnSquare(p.x, p.y, kBarX, kDownY)));
    if ((p.leftClick && pointedAtHovered) || in.DecideKey()) {
        switch (hovered_) {
            case kJump:
                // A page whose script is gone keeps the history open.
                return !(view.Jumpable(shown_) && Jump(view));
            case kBack:
                Leave(view, flow, frameMs);
                return false;
            case kUp:
                turn(std::max(shown_ - 1, 0));
                break;
            case kDown:
                turn(std::min(shown_ + 1, last));
                break;
            default:
                break;
        }
    }
    if (in.KeyPressed(platform::key::Escape) || (p.rightClick && p.inside)) {
        Leave(view, flow, frameMs);
        return false;
    }
    return true;
}

void TextHistoryScreen::Draw(ScreenArt& art, HistoryView& view, int frameMs) {
    view.DrawWindow(frameMs);
    RenderDevice* device = art.Device();
    const CTexture& sheet = art.StorySheet();
    const int count = view.PageCount();
    CSprite& fade = art.Fade();
    fade.SetAlpha(64);
    fade.Draw(device, kBarX, kBarY, kBarW, kBarH);
    fade.SetAlpha(255);
    DrawPiece(device, sheet, 224, 192, kArrowSize, kArrowSize, kBarX, kUpY,
              {.rgb = hovered_ == kUp ? kTint : kWhite});
    DrawPiece(device, sheet, 224, 192, kArrowSize, kArrowSize, kBarX, kDownY,
              {.rgb = hovered_ == kDown ? kTint : kWhite, .degrees = 180});
    if (count >= 3) {
        thumbY_ = 462 + 55 * shown_ / (count - 2);
        DrawPiece(device, sheet, 240, 192, kArrowSize, kArrowSize, kBarX,
                  static_cast<float>(thumbY_), {.rgb = hovered_ == kThumb ? kTint : kWhite});
    }
}

std::string TextHistoryScreen::SpokenFocus(ScreenArt& art) const {
    if (sliding_) return {};
    switch (hovered_) {
        case kJump:
            return SpokenLabel(art, "このページから再開");
        case kBack:
            return SpokenLabel(art, "戻る");
        case kUp:
            return SpokenLabel(art, "前のページ");
        case kDown:
            return SpokenLabel(art, "次のページ");
        case kThumb:
            return SpokenLabel(art, "スクロールバー");
        default:
            return {};
    }
}

// The controls once the buttons stand: the jump button where the page has
// one, the back button, the scroll bar's arrows and its thumb.
void TextHistoryScreen::ButtonRects(const HistoryView& view,
                                    std::vector<input::ButtonRect>* out) const {
    if (sliding_) return;
    if (view.Jumpable(shown_)) out->push_back(kJumpHit);
    out->push_back(kBackHit);
    out->push_back({kBarX, kUpY, kArrowSize, kArrowSize});
    out->push_back({kBarX, kDownY, kArrowSize, kArrowSize});
    // The thumb: the band of the bar where a drag keeps the page shown (a
    // little below the drawn thumb), so that A there takes hold of the
    // thumb without turning the page.
    const int count = view.PageCount();
    if (count >= 3) {
        const int step = DragStep(count);
        out->push_back({kBarX, kDragTop + step / 2 + step * shown_, kArrowSize, step});
    }
}

}  // namespace screens
