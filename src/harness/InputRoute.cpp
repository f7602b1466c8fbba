#include "harness/InputRoute.h"

#include "harness/InputRecorder.h"
#include "input/CInput.h"

namespace harness {
namespace pad = input::pad;

namespace {
constexpr int kLeftShift = 0x2A, kRightShift = 0x36, kF12 = 0x58;
constexpr int kBackSpace = 0x0E, kKey3 = 0x04, kKey4 = 0x05, kLeftControl = 0x1D, kKeyV = 0x2F;
// The trigger presses the skip key past half way and lets it go below a
// quarter, so a trigger resting near the middle does not flicker.
constexpr int kTriggerOn = 16384, kTriggerOff = 8192;

// What a pad button stands for: a mouse button, a key, or neither.
struct PadTarget {
    int mouseButton = -1;
    int key = 0;
};

PadTarget TargetOf(int button) {
    switch (button) {
        case pad::A:
            return {0, 0};
        case pad::B:
        case pad::Back:
            return {1, 0};
        case pad::X:
            return {-1, kKey4};
        case pad::Y:
            return {-1, kKey3};
        case pad::Start:
            return {-1, kBackSpace};
        default:
            return {};
    }
}
}  // namespace

void InputRoute::Key(int gameKey, bool down) {
    if (recorder) recorder->Key(frame, gameKey, down);
    if (gameKey == kLeftShift) shiftHeld[0] = down;
    if (gameKey == kRightShift) shiftHeld[1] = down;
    if (gameKey == kF12 && screenshotKey) {
        if (down) screenshotKey(shiftHeld[0] || shiftHeld[1]);
        return;
    }
    if (input) input->OnKey(gameKey, down);
}

void InputRoute::MouseButton(int button, bool down) {
    if (recorder) recorder->MouseButton(frame, button, down);
    if (input) input->OnMouseButton(button, down);
}

void InputRoute::Wheel(int notches) {
    if (recorder) recorder->Wheel(frame, notches);
    if (input) input->OnWheel(notches);
}

void InputRoute::Focus(bool active) {
    if (recorder) recorder->Focus(frame, active);
    // Activation starts the input devices afresh.
    if (active && input) input->Reacquire();
    if (windowActive) windowActive(active);
}

void InputRoute::PadButton(int button, bool down) {
    if (button < 0 || button >= pad::kButtonCount) return;
    if (recorder) recorder->PadButton(frame, button, down);
    if (padHeld[button] == down) return;
    padHeld[button] = down;
    padPointer.SetDpad(button, down);
    // The pad's own presses go to the input object directly: the recorder
    // has written the pad line, not a key, a button or the wheel.
    if (!input) return;
    if (down && button == pad::LeftShoulder) input->OnWheel(1);
    if (down && button == pad::RightShoulder) input->OnWheel(-1);
    // Both sticks pressed in together stand for V, self-voicing's switch: a
    // pair no game button uses, which a player finds without seeing the pad.
    const bool bothSticks = padHeld[pad::LeftStick] && padHeld[pad::RightStick];
    if (bothSticks != padSticksKey) {
        padSticksKey = bothSticks;
        input->OnKey(kKeyV, bothSticks);
    }
    const PadTarget target = TargetOf(button);
    if (target.mouseButton >= 0) input->OnMouseButton(target.mouseButton, down);
    if (target.key != 0) input->OnKey(target.key, down);
}

void InputRoute::PadAxis(int axis, int value) {
    if (axis < 0 || axis >= pad::kAxisCount) return;
    if (recorder) recorder->PadAxis(frame, axis, value);
    padAxis[axis] = value;
    padPointer.SetAxis(axis, value);
    if (axis != pad::RightTrigger) return;
    const bool skip = padTriggerSkip ? value >= kTriggerOff : value >= kTriggerOn;
    if (skip == padTriggerSkip) return;
    padTriggerSkip = skip;
    if (input) input->OnKey(kLeftControl, skip);
}

void InputRoute::PadReleaseAll() {
    for (int button = 0; button < pad::kButtonCount; ++button)
        if (padHeld[button]) PadButton(button, false);
    for (int axis = 0; axis < pad::kAxisCount; ++axis)
        if (padAxis[axis] != 0) PadAxis(axis, 0);
    padPointer.Reset();
}

void InputRoute::Close() {
    if (recorder) recorder->Quit(frame);
    if (closeWindow) closeWindow();
}

}  // namespace harness
