#include "app/PadInput.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace app {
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
    if (button >= pad::DpUp && button <= pad::DpRight) dpad_[button - pad::DpUp] = down;
}

void PadPointer::Reset() {
    stickX_ = stickY_ = 0;
    std::fill(std::begin(dpad_), std::end(dpad_), false);
    heldFrames_ = 0;
    restX16_ = restY16_ = 0;
}

int PadPointer::StickSpeed16(int value) {
    const int magnitude = std::min(value < 0 ? -value : value, 32767);
    if (magnitude <= kDeadZone) return 0;
    // Quadratic over the live range: fine control near the dead zone.
    const long long live = magnitude - kDeadZone, range = 32767 - kDeadZone;
    const int speed =
        static_cast<int>(16 + live * live * (kStickSpeed * 16 - 16) / (range * range));
    return value < 0 ? -speed : speed;
}

bool PadPointer::Step(int* x, int* y) {
    int vx = StickSpeed16(stickX_), vy = StickSpeed16(stickY_);
    if (vx == 0 && vy == 0) {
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
    const int dx = restX16_ / 16, dy = restY16_ / 16;
    restX16_ -= dx * 16;
    restY16_ -= dy * 16;
    *x = std::clamp(*x + dx, 0, kWidth - 1);
    *y = std::clamp(*y + dy, 0, kHeight - 1);
    return true;
}

}  // namespace app
