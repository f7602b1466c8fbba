#pragma once
#include <cstdint>

#include "render/DirectLine.h"
#include "render/InterfaceFont.h"
#include "save/GalleryData.h"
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
    // The device-dependent objects (interface fonts, line drawer): made when
    // the device is created and again after every window-mode switch,
    // released before a switch and at the final release.
    void SetupFontsAndLine();
    void ReleaseFontsAndLine();
    // Releases everything that lives on the device.
    void ReleaseDeviceObjects();
    // The window is being closed by the player.
    void OnWindowClose();

    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    void SetWindowActive(bool active) { windowActive_ = active; }
    bool WindowActive() const { return windowActive_; }
    bool QuitAsked() const { return quitAsked_; }

    // The shared decide / cancel test of the story scene and its controls.
    // kind -1 or 0 asks for decide, 1 for cancel. rect is left, top, right,
    // bottom in logical pixels, or null; (l, t, -1, -1) means mouse only and
    // (-1, -1, r, b) keyboard only. Consumes at most one key press.
    bool TestClick(std::int32_t kind, const std::int32_t* rect);

    // Fixes the pointer of the coming turns at a logical position (scripted
    // or recorded input): the window's pointer is not read while it is set.
    void SetPointerOverride(int x, int y);
    void ClearPointerOverride() { pointerOverride_ = false; }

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
    // Gallery unlock flags, saved to data.dat.
    save::GalleryData Gallery;
    // The seven interface fonts of the screens and the dashed selection frame.
    InterfaceFonts Fonts;
    CDirectLine Line;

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
    bool pointerOverride_ = false;
    int overrideX_ = 0;
    int overrideY_ = 0;
};
