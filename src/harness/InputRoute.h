#pragma once
#include <functional>

#include "input/PadInput.h"
#include "platform/Clock.h"

class CInput;

namespace harness {

class InputRecorder;

// Where input lands, whether it comes from the window or from a script: the
// raw state of the input object and the game object's active flag, with the
// recorder (when one runs) writing down each step on the way. frame is the
// number of the frame the input is for.
struct InputRoute {
    CInput* input = nullptr;
    std::function<void(bool)> windowActive;  // the game's active flag
    InputRecorder* recorder = nullptr;
    std::function<void()> closeWindow;  // the player's close road
    // The screenshot key (F12; with Shift held, the window's picture): the
    // key is the engine's own and never reaches the game.
    std::function<void(bool windowPicture)> screenshotKey;
    int frame = 0;
    bool shiftHeld[2] = {false, false};  // left, right

    void Key(int gameKey, bool down);
    void MouseButton(int button, bool down);
    void Wheel(int notches);
    void Focus(bool active);
    void Close();

    // The game pad, the same for every pad plugged in: A clicks (decides),
    // B and Back right-click (back; in the story Back hides the window), X
    // and Y toggle auto and skip mode as keys 4 and 3 do, Start opens the
    // in-game menu as Back Space does, the shoulders turn the wheel one
    // notch, the right trigger held is the skip key (Ctrl); the D-pad and
    // the left stick move the pointer (PadStep); on a screen with buttons
    // the D-pad jumps between them.
    void PadButton(int button, bool down);
    void PadAxis(int axis, int value);
    // Lets go of every pad button and axis (a pad unplugged).
    void PadReleaseAll();
    // One frame of pointer movement by the pad among the screen's buttons
    // (none: the D-pad moves freely), by the time the engine's clock has
    // moved since the last frame; false when it does not move.
    bool PadStep(int* x, int* y, const std::vector<input::ButtonRect>& buttons = {}) {
        return padPointer.Step(x, y, platform::TimeGetTime(), buttons);
    }

    input::PadPointer padPointer;
    bool padHeld[input::pad::kButtonCount] = {};
    bool padSticksKey = false;  // both sticks held: the V key is down
    int padAxis[input::pad::kAxisCount] = {};
    bool padTriggerSkip = false;  // the right trigger holds the skip key
};

}  // namespace harness
