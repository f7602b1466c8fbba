/*
 * Maps the pad's button and axis codes to and from their names, and turns stick and D-pad state
 * into pointer motion. SetAxis and SetDpad store the pad's state as events arrive. Step runs once
 * a frame and reads that state. It either moves the pointer at a sub-pixel speed with acceleration
 * or, when the screen has buttons and the stick rests, hands over to Jump, which asks
 * PadJumpTarget for the button centre to land on. Reset clears all held state without moving the
 * pointer.
 */
#include "app/PadInput.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace app {
namespace {

// The order must follow pad::Button, since a code is used directly as the index into this table.
constexpr std::array<const char*, pad::kButtonCount> kButtonNames = {"a",
                                                                     "b",
                                                                     "x",
                                                                     "y",
                                                                     "back",
                                                                     "guide",
                                                                     "start",
                                                                     "leftstick",
                                                                     "rightstick",
                                                                     "leftshoulder",
                                                                     "rightshoulder",
                                                                     "dpup",
                                                                     "dpdown",
                                                                     "dpleft",
                                                                     "dpright"};
constexpr std::array<const char*, pad::kAxisCount> kAxisNames = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Compares whole strings without regard to case, so "DPUP" matches "dpup" but "dp" does not. The
// cast to unsigned char keeps tolower defined for bytes above 127.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) ==
                      std::tolower(static_cast<unsigned char>(q));
           });
}

// A linear search that returns the index of the first match, which is the code because each table
// is in code order.
template <std::size_t N>
int Find(const std::array<const char*, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (SameName(names[i], name)) return static_cast<int>(i);
    return -1;
}

}  // namespace

int PadButtonFromName(std::string_view name) {
    return Find(kButtonNames, name);
}
int PadAxisFromName(std::string_view name) {
    return Find(kAxisNames, name);
}
const char* PadButtonName(int button) {
    return button >= 0 && button < pad::kButtonCount ? kButtonNames[button] : nullptr;
}
const char* PadAxisName(int axis) {
    return axis >= 0 && axis < pad::kAxisCount ? kAxisNames[axis] : nullptr;
}

void PadPointer::SetAxis(int axis, int value) {
    if (axis == pad::LeftX) stickX_ = value;
    if (axis == pad::LeftY) stickY_ = value;
}

void PadPointer::SetDpad(int button, bool down) {
    // Buttons other than the four D-pad directions are ignored. The rest index dpad_ from DpUp, so
    // up is 0 and right is 3.
    if (button < pad::DpUp || button > pad::DpRight) return;
    dpad_[button - pad::DpUp] = down;
    if (down) dpadHeldFrames_ = 0;  // a fresh press jumps at once
}

void PadPointer::Reset() {
    stickX_ = stickY_ = 0;
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    heldFrames_ = dpadHeldFrames_ = 0;
    restX16_ = restY16_ = 0;
}

int PadJumpTarget(const std::vector<ButtonRect>& buttons, int x, int y, int direction) {
    if (direction < pad::DpUp || direction > pad::DpRight) return -1;
    // Whether the pointer lies in any rectangle decides which of the two ways of choosing below is
    // used.
    bool inside = false;
    for (const ButtonRect& r : buttons)
        inside = inside || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
    // Direction as a unit step: up, down, left, right.
    static constexpr int kDx[4] = {0, 0, -1, 1}, kDy[4] = {-1, 1, 0, 0};
    const int dx = kDx[direction - pad::DpUp], dy = kDy[direction - pad::DpUp];
    int best = -1;
    long long bestCost = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ButtonRect& r = buttons[i];
        // Empty rectangles are never a target.
        if (r.w <= 0 || r.h <= 0) continue;
        // The offsets to the centre are long long so that the squares below cannot overflow int.
        // Going right (dx 1, dy 0) from (100, 100) to a centre at (200, 130) gives along 100 and
        // across -30.
        const long long cx = r.x + r.w / 2 - x, cy = r.y + r.h / 2 - y;
        const long long along = cx * dx + cy * dy;
        const long long across = cx * dy - cy * dx;
        long long cost = 0;
        if (inside) {
            // Only what lies ahead; the button the pointer is on lies nowhere.
            if (along <= 0) continue;
            // In that example the cost is 100 + 2 * 30 = 160, so a button straight ahead at 150
            // pixels beats it.
            cost = along + 2 * (across < 0 ? -across : across);
        } else {
            cost = cx * cx + cy * cy;
        }
        // Strict less-than: on a tie the earlier button in the list wins.
        if (best < 0 || cost < bestCost) {
            best = static_cast<int>(i);
            bestCost = cost;
        }
    }
    return best;
}

int PadPointer::StickSpeed16(int value) {
    // Clamped so that -32768 counts as full deflection, the same as 32767.
    const int magnitude = std::min(value < 0 ? -value : value, 32767);
    if (magnitude <= kDeadZone) return 0;
    // Quadratic over the live range: fine control near the dead zone.
    const long long live = magnitude - kDeadZone, range = 32767 - kDeadZone;
    // Runs from 16 (one pixel a frame) just past the dead zone to kStickSpeed * 16 = 160 at full
    // deflection. Half the live range (live 12384 of 24767) gives about 16 + 144 / 4 = 52.
    const int speed =
        static_cast<int>(16 + live * live * (kStickSpeed * 16 - 16) / (range * range));
    return value < 0 ? -speed : speed;
}

bool PadPointer::Jump(int* x, int* y, const std::vector<ButtonRect>& buttons) {
    int direction = -1;
    // When several directions are held, the first in up, down, left, right order wins.
    for (int d = 0; d < 4 && direction < 0; ++d)
        if (dpad_[d]) direction = pad::DpUp + d;
    if (direction < 0) {
        dpadHeldFrames_ = 0;
        return false;
    }
    // The count runs 0, 1, ... and after the delay cycles through one
    // repeat period, so it never grows without bound.
    const int held = dpadHeldFrames_;
    dpadHeldFrames_ =
        held + 1 >= kRepeatDelayFrames + kRepeatFrames ? kRepeatDelayFrames : held + 1;
    // With a delay of 18 and a period of 9, the count runs 0..26 and returns to 18 after 26. Jumps
    // therefore fall on the press and then 18, 27, 36 ... frames later.
    const bool due = held == 0 || held == kRepeatDelayFrames;
    if (!due) return false;
    const int target = PadJumpTarget(buttons, *x, *y, direction);
    if (target < 0) return false;
    const ButtonRect& r = buttons[static_cast<std::size_t>(target)];
    *x = std::clamp(r.x + r.w / 2, 0, kWidth - 1);
    *y = std::clamp(r.y + r.h / 2, 0, kHeight - 1);
    return true;
}

bool PadPointer::Step(int* x, int* y, const std::vector<ButtonRect>& buttons) {
    int vx = StickSpeed16(stickX_), vy = StickSpeed16(stickY_);
    // On a screen with buttons the D-pad jumps; the stick still moves freely
    // and wins while it is deflected.
    if (vx == 0 && vy == 0 && !buttons.empty()) {
        heldFrames_ = 0;
        restX16_ = restY16_ = 0;
        return Jump(x, y, buttons);
    }
    // Without buttons there is no jump, so the jump count is cleared and a later screen with
    // buttons jumps at once.
    if (buttons.empty()) dpadHeldFrames_ = 0;
    if (vx == 0 && vy == 0) {
        // Right minus left and down minus up: opposite directions held together cancel to 0.
        vx = (dpad_[3] - dpad_[2]) * kDpadSpeed * 16;
        vy = (dpad_[1] - dpad_[0]) * kDpadSpeed * 16;
    }
    if (vx == 0 && vy == 0) {
        heldFrames_ = 0;
        restX16_ = restY16_ = 0;
        return false;
    }
    // The speed grows by the base speed every kAccelFrames frames of holding.
    const int gain = std::min(kAccelFrames + heldFrames_, kAccelFrames * kMaxAcceleration);
    heldFrames_ = std::min(heldFrames_ + 1, kAccelFrames * kMaxAcceleration);
    restX16_ += vx * gain / kAccelFrames;
    restY16_ += vy * gain / kAccelFrames;
    // Division truncates toward zero, so a negative remainder keeps its sign: -20 gives dx -1 and
    // leaves -4.
    const int dx = restX16_ / 16, dy = restY16_ / 16;
    restX16_ -= dx * 16;
    restY16_ -= dy * 16;
    *x = std::clamp(*x + dx, 0, kWidth - 1);
    *y = std::clamp(*y + dy, 0, kHeight - 1);
    return true;
}

}  // namespace app
