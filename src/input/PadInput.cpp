#include "input/PadInput.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace input {
namespace {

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

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) ==
                      std::tolower(static_cast<unsigned char>(q));
           });
}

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
    if (button < pad::DpUp || button > pad::DpRight) return;
    dpad_[button - pad::DpUp] = down;
    if (down) jumpFresh_ = true;  // a fresh press jumps at once
}

void PadPointer::Reset() {
    stickX_ = stickY_ = 0;
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    jumpFresh_ = true;
    StopMoving();
}

int PadJumpTarget(const std::vector<ButtonRect>& buttons, int x, int y, int direction) {
    if (direction < pad::DpUp || direction > pad::DpRight) return -1;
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
        if (r.w <= 0 || r.h <= 0) continue;
        const long long cx = r.x + r.w / 2 - x, cy = r.y + r.h / 2 - y;
        const long long along = cx * dx + cy * dy;
        const long long across = cx * dy - cy * dx;
        long long cost = 0;
        if (inside) {
            // Only what lies ahead; the button the pointer is on lies nowhere.
            if (along <= 0) continue;
            cost = along + 2 * (across < 0 ? -across : across);
        } else {
            cost = cx * cx + cy * cy;
        }
        if (best < 0 || cost < bestCost) {
            best = static_cast<int>(i);
            bestCost = cost;
        }
    }
    return best;
}

int PadPointer::StickSpeed(int value) {
    const int magnitude = std::min(value < 0 ? -value : value, 32767);
    if (magnitude <= kDeadZone) return 0;
    // Quadratic over the live range: fine control near the dead zone.
    const long long live = magnitude - kDeadZone, range = 32767 - kDeadZone;
    const int speed = static_cast<int>(
        kStickMinSpeed + live * live * (kStickSpeed - kStickMinSpeed) / (range * range));
    return value < 0 ? -speed : speed;
}

bool PadPointer::Jump(int* x, int* y, int elapsedMs, const std::vector<ButtonRect>& buttons) {
    int direction = -1;
    for (int d = 0; d < 4 && direction < 0; ++d)
        if (dpad_[d]) direction = pad::DpUp + d;
    if (direction < 0) {
        jumpFresh_ = true;
        return false;
    }
    if (jumpFresh_) {
        jumpFresh_ = false;
        jumpWaitMs_ = kRepeatDelayMs;
    } else {
        jumpWaitMs_ -= elapsedMs;
        if (jumpWaitMs_ > 0) return false;
        // What a frame overshot is taken off the next wait, so the repeats
        // keep their period at any frame rate; after a stall longer than a
        // period the next one waits a whole period (one jump per step).
        jumpWaitMs_ += kRepeatMs;
        if (jumpWaitMs_ <= 0) jumpWaitMs_ = kRepeatMs;
    }
    const int target = PadJumpTarget(buttons, *x, *y, direction);
    if (target < 0) return false;
    const ButtonRect& r = buttons[static_cast<std::size_t>(target)];
    *x = std::clamp(r.x + r.w / 2, 0, kWidth - 1);
    *y = std::clamp(r.y + r.h / 2, 0, kHeight - 1);
    return true;
}

namespace {

// The speed grows linearly with the time held, by the base speed every
// kAccelMs, up to kMaxAcceleration times: the distance covered is the
// integral of that gain. GainIntegral(t) is 2 * kAccelMs times the integral
// from 0 to t ms, an exact integer, so a hold cut into steps of any length
// adds up to the same distance.
constexpr long long kFullSpeedMs =
    static_cast<long long>(PadPointer::kMaxAcceleration - 1) * PadPointer::kAccelMs;
constexpr long long kTwoAccel = 2LL * PadPointer::kAccelMs;
// Speed (pixels per second) x GainIntegral counts pixels in this unit: the
// factor 2 * kAccelMs and 1000 milliseconds a second.
constexpr long long kMoveUnit = kTwoAccel * 1000;
// Longer gaps are counted as this, keeping the sums of milliseconds small.
constexpr std::uint32_t kLongestGapMs = 60000;

long long GainIntegral(long long t) {
    if (t <= kFullSpeedMs) return kTwoAccel * t + t * t;
    return GainIntegral(kFullSpeedMs) +
           kTwoAccel * PadPointer::kMaxAcceleration * (t - kFullSpeedMs);
}

}  // namespace

void PadPointer::Move(int* x, int* y, int vx, int vy, int elapsedMs) {
    const long long t0 = heldMs_, t1 = t0 + elapsedMs;
    const long long gained = GainIntegral(t1) - GainIntegral(t0);
    heldMs_ = static_cast<int>(std::min(t1, kFullSpeedMs));
    restX_ += vx * gained;
    restY_ += vy * gained;
    const long long dx = restX_ / kMoveUnit, dy = restY_ / kMoveUnit;
    restX_ -= dx * kMoveUnit;
    restY_ -= dy * kMoveUnit;
    *x = static_cast<int>(std::clamp<long long>(*x + dx, 0, kWidth - 1));
    *y = static_cast<int>(std::clamp<long long>(*y + dy, 0, kHeight - 1));
}

void PadPointer::StopMoving() {
    heldMs_ = 0;
    restX_ = restY_ = 0;
}

bool PadPointer::Step(int* x, int* y, std::uint32_t nowMs, const std::vector<ButtonRect>& buttons) {
    // The clock wraps; the difference of two readings does not. The jumps'
    // repeat counts the whole time, the free movement at most kMaxStepMs.
    const int elapsedMs =
        clockStarted_ ? static_cast<int>(std::min<std::uint32_t>(nowMs - lastMs_, kLongestGapMs))
                      : 0;
    clockStarted_ = true;
    lastMs_ = nowMs;
    int vx = StickSpeed(stickX_), vy = StickSpeed(stickY_);
    // On a screen with buttons the D-pad jumps; the stick still moves freely
    // and wins while it is deflected.
    if (vx == 0 && vy == 0 && !buttons.empty()) {
        StopMoving();
        return Jump(x, y, elapsedMs, buttons);
    }
    if (buttons.empty()) jumpFresh_ = true;
    if (vx == 0 && vy == 0) {
        vx = (dpad_[3] - dpad_[2]) * kDpadSpeed;
        vy = (dpad_[1] - dpad_[0]) * kDpadSpeed;
    }
    if (vx == 0 && vy == 0) {
        StopMoving();
        return false;
    }
    Move(x, y, vx, vy, std::min(elapsedMs, kMaxStepMs));
    return true;
}

}  // namespace input
