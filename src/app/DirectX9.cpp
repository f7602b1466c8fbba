#include "app/DirectX9.h"

#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "harness/ScreenshotKey.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/MessageBox.h"
#include "platform/Sjis.h"
#include "platform/Window.h"

DirectX9 gDirectX9;

bool DirectX9::Create(platform::Window* window, bool windowed) {
    std::string why;
    if (!device_.Create(window, &why)) {
        app::gLog.Line(2, "DirectX9::Create", 0, "render device: " + why);
        platform::ShowMessageBox(platform::Sjis("DirectXデバイスの作成に失敗しました"), "",
                                 platform::BoxIcon::None);
        return false;
    }
    window_ = window;
    windowed_ = true;
    if (!windowed) {
        window_->SetFullscreen(true, RenderDevice::kWidth, RenderDevice::kHeight);
        windowed_ = false;
    }
    created_ = true;
    previousFrameTime_ = platform::TimeGetTime();
    adv_.Attach(window, &device_, &gInput);
    adv_.SetupFontsAndLine();
    return true;
}

void DirectX9::Initialize() {
    if (!initializePending_) return;
    initializePending_ = false;
    adv_.CreateDeviceResources();
}

int DirectX9::Frame() {
    if (!created_) return -1;
    ++framesRun_;
    platform::AdvanceVirtualClock();
    std::uint32_t now = platform::TimeGetTime();
    // Unsigned difference: a wrap of the millisecond counter still gives the
    // right small value.
    std::uint32_t elapsed = now - previousFrameTime_;
    previousFrameTime_ = now;
    // A stepped sound device (runs on the virtual clock) mixes exactly this
    // frame's milliseconds. The virtual clock only moves here, so elapsed is
    // the frame time in every frame, the first included (Create read the
    // clock last).
    if (gSoundDevice.Stepped()) gSoundDevice.Pump(elapsed);

    gInput.PollKeyboard();
    gInput.PollMouse();

    if (frameLimit_ > 0 && framesRun_ >= frameLimit_) quitRequest_ = true;

    bool switchMode = false;
    // A frame that asks for exactly the picture of the last drawn one is
    // neither drawn nor presented; the logical framebuffer keeps that
    // picture, so a read-back after the frame still sees the right one.
    bool drawn = true;
    if (device_.Clear(0xFF000000u, 1.0f)) {
        device_.SetDepthTest(false);
        device_.BeginScene();
        switchMode = adv_.Frame(static_cast<int>(elapsed)) == 1;
        device_.EndScene();
        drawn = device_.FrameDrawn();
    }
    if (afterDraw_) afterDraw_(framesRun_);
    if (screenshotPending_) TakeScreenshot();
    lastPresented_ = drawn;
    if (drawn) {
        ++framesPresented_;
        if (!device_.Present()) app::gLog.Line(2, "DirectX9::Frame", 0, "present failed");
    }
    if (switchMode) SwitchWindowMode();
    if (adv_.QuitAsked()) quitRequest_ = true;
    if (quitRequest_) {
        created_ = false;
        Release();
        PostQuit();
    }
    platform::YieldSlice();
    return 0;
}

void DirectX9::TakeScreenshot() {
    const bool window = screenshotWindow_;
    screenshotPending_ = screenshotWindow_ = false;
    int width = RenderDevice::kWidth, height = RenderDevice::kHeight;
    const std::vector<std::uint8_t> rgb =
        window ? device_.ReadWindowRgb(&width, &height) : device_.ReadPixelsRgb();
    std::string why;
    const std::filesystem::path written =
        harness::SaveScreenshotPng(platform::SaveFolder(), width, height, rgb, &why);
    if (written.empty())
        app::gLog.Line(2, "Screenshot", framesRun_, "not written: " + why);
    else
        app::gLog.Line(1, "Screenshot", framesRun_, "written to " + written.string());
}

void DirectX9::SwitchWindowMode() {
    // GL keeps every texture across the switch; only the window changes.
    adv_.SetReady(false);
    adv_.ReleaseFontsAndLine();
    bool toFullscreen = windowed_;
    if (window_ &&
        window_->SetFullscreen(toFullscreen, RenderDevice::kWidth, RenderDevice::kHeight))
        windowed_ = !toFullscreen;
    adv_.SetupFontsAndLine();
    adv_.SetReady(true);
    // The new window needs its picture.
    device_.Invalidate();
}

void DirectX9::Release() {
    if (device_.Created()) adv_.ReleaseDeviceObjects();
    device_.Release();
    created_ = false;
}
