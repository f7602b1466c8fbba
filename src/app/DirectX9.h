#pragma once
#include <cstdint>
#include <functional>

#include "app/Adv.h"
#include "render/RenderDevice.h"

namespace platform {
class Window;
}

// gDirectX9: owns the render device and the game object, and runs the frame:
// clock, input polling, clear, one turn of the game, present, then the
// window-mode switch or the quit that the turn asked for.
class DirectX9 {
  public:
    // Creates the render device for the window; false (after the message box
    // the player needs) when the machine cannot draw.
    bool Create(platform::Window* window, bool windowed);
    // First call lets the game create its device resources; later calls do nothing.
    void Initialize();
    // Returns -1 when the device is not created, 0 otherwise.
    int Frame();
    void Release();

    // After this many frames the quit request is raised (0: never).
    void SetFrameLimit(int frames) { frameLimit_ = frames; }
    // Frames run so far; frame numbers count from 1.
    int FramesRun() const { return framesRun_; }
    // Called with the frame number once the frame's picture is complete,
    // before it is presented.
    void SetAfterDraw(std::function<void(int frame)> afterDraw) {
        afterDraw_ = std::move(afterDraw);
    }
    void RequestQuit() { quitRequest_ = true; }
    // The quit message: set when the device was released by a quit.
    bool QuitPosted() const { return quitPosted_; }
    void PostQuit() { quitPosted_ = true; }

    bool Created() const { return created_; }
    bool Windowed() const { return windowed_; }
    CADV& Adv() { return adv_; }
    RenderDevice& Device() { return device_; }

  private:
    void SwitchWindowMode();

    RenderDevice device_;
    CADV adv_;
    platform::Window* window_ = nullptr;
    bool created_ = false;
    bool windowed_ = true;
    bool initializePending_ = true;
    bool quitRequest_ = false;
    bool quitPosted_ = false;
    std::uint32_t previousFrameTime_ = 0;
    int frameLimit_ = 0;
    int framesRun_ = 0;
    std::function<void(int)> afterDraw_;
};

extern DirectX9 gDirectX9;
