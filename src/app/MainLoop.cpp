#include "app/MainLoop.h"

#include "app/DirectX9.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"

namespace app {
namespace {

// Keeps an idle engine from burning a core. With vsync the present already
// waits for the display; the short floor only guards against drivers that
// return at once. Without vsync frames are paced at 60 per second. Under the
// virtual clock nothing waits: a deterministic run goes as fast as it can.
class FramePacer {
public:
    explicit FramePacer(bool vsync) : minFrameMs_(vsync ? 4 : 16) {}
    void EndFrame() {
        if (platform::VirtualClockActive()) return;
        std::uint32_t now = platform::TimeGetTime();
        std::uint32_t spent = now - start_;
        if (spent < minFrameMs_) platform::SleepMs(minFrameMs_ - spent);
        start_ = platform::TimeGetTime();
    }

private:
    std::uint32_t minFrameMs_;
    std::uint32_t start_ = platform::TimeGetTime();
};

void HandleEvent(const platform::WindowEvent& ev) {
    using Type = platform::WindowEvent::Type;
    CADV& adv = gDirectX9.Adv();
    switch (ev.type) {
        case Type::Close:
            // The read-text marks are saved before the window goes away.
            adv.OnWindowClose();
            gDirectX9.Release();
            gDirectX9.PostQuit();
            break;
        case Type::Activate:
            gInput.Reacquire();
            adv.SetWindowActive(true);
            break;
        case Type::Deactivate: adv.SetWindowActive(false); break;
        case Type::Key:
            gInput.OnKey(platform::GameKeyFromScancode(ev.scancode), ev.down);
            break;
        case Type::MouseButton: gInput.OnMouseButton(ev.button, ev.down); break;
        case Type::Wheel: gInput.OnWheel(ev.wheel); break;
        default: break;
    }
}

}  // namespace

int RunMainLoop(platform::Window& window, platform::SingleInstance& instance, bool headless) {
    FramePacer pacer(!headless && window.EnableVsync());
    platform::WindowEvent ev;
    while (!gDirectX9.QuitPosted()) {
        if (window.PollEvent(&ev)) {
            HandleEvent(ev);
            continue;
        }
        if (instance.PollRaiseRequest()) window.Raise();
        gDirectX9.Frame();
        pacer.EndFrame();
    }
    return 0;
}

}  // namespace app
