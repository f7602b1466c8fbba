#pragma once
#include <functional>

class CADV;
class CInput;

namespace app {

class InputRecorder;

// Where input lands, whether it comes from the window or from a script: the
// raw state of the input object and the game object's active flag, with the
// recorder (when one runs) writing down each step on the way. frame is the
// number of the frame the input is for.
struct InputRoute {
    CInput* input = nullptr;
    CADV* adv = nullptr;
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
};

}  // namespace app
