#pragma once
#include <cstdint>
#include <functional>

#include "game/Adv.h"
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
    // Every frame is drawn and presented, also one that shows exactly the
    // picture already on screen (off by default: such a frame is left out).
    void SetRedrawAlways(bool on) { device_.SetSkipUnchanged(!on); }
    // The window needs its picture again (resized, uncovered): the next
    // frame is drawn and presented whatever it holds.
    void RequestRedraw() { device_.Invalidate(); }
    // The screenshot key: once the next frame is complete, its logical
    // picture (or with windowPicture the window's scaled one) is written
    // into "screenshots" beside the saves.
    void RequestScreenshot(bool windowPicture) {
        screenshotPending_ = true;
        screenshotWindow_ = screenshotWindow_ || windowPicture;
    }
    // Whether the last frame was drawn and presented.
    bool LastFramePresented() const { return lastPresented_; }
    // Frames drawn and presented so far; the others showed nothing new.
    int FramesPresented() const { return framesPresented_; }
    // The quit message: set when the device was released by a quit.
    bool QuitPosted() const { return quitPosted_; }
    void PostQuit() { quitPosted_ = true; }

    bool Created() const { return created_; }
    bool Windowed() const { return windowed_; }
    CADV& Adv() { return adv_; }
    RenderDevice& Device() { return device_; }

  private:
    void SwitchWindowMode();
    void TakeScreenshot();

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
    int framesPresented_ = 0;
    bool lastPresented_ = true;
    bool screenshotPending_ = false;
    bool screenshotWindow_ = false;
    std::function<void(int)> afterDraw_;
};

extern DirectX9 gDirectX9;
