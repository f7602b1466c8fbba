#pragma once
#include <cstdint>

#include "save/ReadTextData.h"
#include "save/SystemData.h"

class CInput;
class RenderDevice;
namespace platform {
class Window;
}

// The game object: every screen's state and the mode dispatcher that runs
// one turn of the current screen per frame. It lives inside gDirectX9 for the
// whole run. Screens and the story add their state here by value and their
// handlers to the mode table in Adv.cpp.
class CADV {
public:
    using Handler = void (CADV::*)();
    struct ModeHandlers {
        Handler input = nullptr;
        Handler update = nullptr;
    };
    static constexpr int kModeCount = 13;

    // What the dispatcher needs from outside: set once the devices exist.
    void Attach(platform::Window* window, RenderDevice* device, CInput* input);

    // One turn: returns -1 while not ready, 1 when the window mode must be
    // switched, 0 otherwise.
    int Frame(int elapsedMs);

    // Creates the game's device resources and pictures, then marks itself
    // ready and enters the opening mode.
    void CreateDeviceResources();
    // The window is being closed by the player.
    void OnWindowClose();

    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    void SetWindowActive(bool active) { windowActive_ = active; }
    bool WindowActive() const { return windowActive_; }
    bool QuitAsked() const { return quitAsked_; }

    // Dispatcher fields.
    int FrameMs = 0;
    int ScreenMode = 0;
    std::uint32_t FrameClock = 0;
    std::uint32_t PreviousFrameClock = 0;
    int CursorX = 0;
    int CursorY = 0;
    bool PointerInside = false;
    bool LeftClick = false;
    bool RightClick = false;
    bool DisplaySwitchRequest = false;
    bool ConfirmOpen = false;
    bool WindowModeCopy = true;  // display byte of system.dat as read at start-up

    // Settings block kept in system.dat; windowMode is the window-mode setting.
    save::SystemData System;
    // Read-text marks of every script, saved to text.dat.
    save::ReadTextData ReadText;

private:
    static const ModeHandlers kModes[kModeCount];

    void UpdatePointer();
    void RunConfirmationBox();

    platform::Window* window_ = nullptr;
    RenderDevice* device_ = nullptr;
    CInput* input_ = nullptr;
    bool ready_ = false;
    bool windowActive_ = false;
    bool quitAsked_ = false;
    bool gameCursorShown_ = false;
};
