#include "input/CInput.h"

#include <cstddef>

using std::size_t;

CInput gInput;

namespace {

// The shared rule for keys and buttons: a fresh down sets held and latches a
// press; being up drops a press nobody consumed. A key that went down since
// the last poll latches a press even when it is up again (or down again
// after a release) by now, so a quick tap is never lost; its press lasts
// until consumed or the next poll.
void Update(bool rawDown, std::uint8_t* held, bool* pressed, bool* wentDown) {
    if (rawDown) {
        if (*held == 0) {
            *held = 0x80;
            *pressed = true;
        }
    } else {
        *pressed = false;
        *held = 0;
    }
    if (*wentDown) *pressed = true;
    *wentDown = false;
}

}  // namespace

bool CInput::Create() {
    rawKeys_.fill(0);
    keyHeld_.fill(0);
    keyPressed_.fill(false);
    keyWentDown_.fill(false);
    rawButtons_.fill(0);
    buttonHeld_.fill(0);
    buttonPressed_.fill(false);
    buttonWentDown_.fill(false);
    rawWheel_ = 0;
    wheelForward_ = wheelBackward_ = false;
    wheelLockOut_ = 0;
    created_ = true;
    return true;
}

void CInput::Reacquire() {
    // Keys released while another window had the focus never reported their
    // release; start again from all keys up.
    rawKeys_.fill(0);
    keyWentDown_.fill(false);
    rawButtons_.fill(0);
    buttonWentDown_.fill(false);
    rawWheel_ = 0;
}

void CInput::OnKey(int code, bool down) {
    if (code <= 0 || code >= 256) return;
    const auto k = static_cast<size_t>(code);
    if (down && rawKeys_[k] == 0) keyWentDown_[k] = true;
    rawKeys_[k] = down ? 0x80 : 0;
}

void CInput::OnMouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    const auto b = static_cast<size_t>(button);
    if (down && rawButtons_[b] == 0) buttonWentDown_[b] = true;
    rawButtons_[b] = down ? 0x80 : 0;
}

void CInput::OnWheel(int notches) {
    rawWheel_ += notches * kWheelUnitsPerNotch;
}

void CInput::PollKeyboard() {
    if (!created_) return;
    for (size_t k = 0; k < 256; ++k)
        Update(rawKeys_[k] & 0x80, &keyHeld_[k], &keyPressed_[k], &keyWentDown_[k]);
}

void CInput::PollMouse() {
    if (wheelLockOut_ > 0) --wheelLockOut_;
    if (!created_) return;
    for (size_t b = 0; b < 3; ++b)
        Update(rawButtons_[b] & 0x80, &buttonHeld_[b], &buttonPressed_[b], &buttonWentDown_[b]);
    int wheel = rawWheel_;
    rawWheel_ = 0;
    if (wheel > kWheelThreshold && wheelLockOut_ == 0) {
        wheelForward_ = true;
        wheelBackward_ = false;
    } else if (wheel < -kWheelThreshold && wheelLockOut_ == 0) {
        wheelForward_ = false;
        wheelBackward_ = true;
    }
}

bool CInput::KeyHeld(int code) const {
    return code >= 0 && code < 256 && (keyHeld_[static_cast<size_t>(code)] & 0x80);
}

bool CInput::KeyPressed(int code) {
    if (code < 0 || code >= 256 || !keyPressed_[static_cast<size_t>(code)]) return false;
    keyPressed_[static_cast<size_t>(code)] = false;
    return true;
}

bool CInput::KeyPressPending(int code) const {
    return code >= 0 && code < 256 && keyPressed_[static_cast<size_t>(code)];
}

bool CInput::MouseButtonHeld(int button) const {
    // As of the last poll, like the keys: a button pressed since then is not
    // held yet.
    return button >= 0 && button < 3 && (buttonHeld_[static_cast<size_t>(button)] & 0x80);
}

bool CInput::MouseButtonPressed(int button) {
    if (button < 0 || button >= 3 || !buttonPressed_[static_cast<size_t>(button)]) return false;
    buttonPressed_[static_cast<size_t>(button)] = false;
    return true;
}

int CInput::Wheel() {
    int notch = wheelForward_ ? 1 : wheelBackward_ ? -1 : 0;
    if (notch != 0) {
        wheelForward_ = wheelBackward_ = false;
        wheelLockOut_ = kWheelLockOut;
    }
    return notch;
}

void CInput::ClearWheel() {
    wheelForward_ = wheelBackward_ = false;
}
