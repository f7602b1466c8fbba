/*
 * Hands each input step first to the recorder, when one runs, tagged with frame, and then to the
 * input object; focus also reaches the game object, and closing goes to closeWindow. Both Shift
 * keys are tracked so that F12 can tell whether either is held.
 */
#include "app/InputRoute.h"

#include "app/Adv.h"
#include "app/InputRecorder.h"
#include "input/CInput.h"

namespace app {

namespace {
constexpr int kLeftShift = 0x2A, kRightShift = 0x36, kF12 = 0x58;
}

void InputRoute::Key(int gameKey, bool down) {
    if (recorder) recorder->Key(frame, gameKey, down);
    if (gameKey == kLeftShift) shiftHeld[0] = down;
    if (gameKey == kRightShift) shiftHeld[1] = down;
    // While screenshotKey is set, F12 is swallowed both ways: the press calls it, the release only
    // returns, and the input object never sees either.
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
    if (adv) adv->SetWindowActive(active);
}

void InputRoute::Close() {
    if (recorder) recorder->Quit(frame);
    if (closeWindow) closeWindow();
}

}  // namespace app
