#include "app/MainLoop.h"

#include <string>
#include <vector>

#include "app/DirectX9.h"
#include "app/Log.h"
#include "harness/InputRecorder.h"
#include "harness/InputRoute.h"
#include "harness/ScriptedInput.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/Gamepads.h"
#include "platform/KeyCodes.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"

namespace app {
namespace {

using harness::InputRoute;
using harness::ScriptedInput;
using harness::ScriptedWindowChange;

// Keeps an idle engine from burning a core. With vsync the present already
// waits for the display; the short floor only guards against drivers that
// return at once. Without vsync frames are paced at 60 per second. A frame
// that was not presented (it showed nothing new) has no present to wait in:
// the loop then waits for the next window event, at most until the next
// frame is due, so timers and animations still run at the frame rate. The
// offscreen video of a headless run has no events to wait for (SDL would
// poll for them every millisecond): it sleeps. Under the virtual clock
// nothing waits: a deterministic run goes as fast as it can.
class FramePacer {
  public:
    FramePacer(bool vsync, bool headless)
        : minFrameMs_(vsync ? 4 : kFrameMs), headless_(headless) {}
    void EndFrame(bool presented) {
        if (platform::VirtualClockActive()) return;
        std::uint32_t spent = platform::TimeGetTime() - start_;
        if (!presented && spent < kFrameMs && !headless_)
            platform::Window::WaitEvent(static_cast<int>(kFrameMs - spent));
        spent = platform::TimeGetTime() - start_;
        if (spent < minFrameMs_) platform::SleepMs(minFrameMs_ - spent);
        start_ = platform::TimeGetTime();
    }

  private:
    static constexpr std::uint32_t kFrameMs = 16;
    std::uint32_t minFrameMs_;
    bool headless_;
    std::uint32_t start_ = platform::TimeGetTime();
};

// The player's close road: the read-text marks are saved before the window
// goes away, then the device is released and the quit message posted.
void CloseMainWindow() {
    gDirectX9.Adv().OnWindowClose();
    gDirectX9.Release();
    gDirectX9.PostQuit();
}

// Starts the pads: SDL's own mappings, then a "gamecontrollerdb.txt" beside
// the program and one in the game folder (the working folder), later lines
// replacing earlier ones for the same pad. Without the subsystem the game
// runs with keyboard and mouse only.
void StartPads(platform::Gamepads& pads) {
    std::string why;
    if (!pads.Start(&why)) {
        gLog.Message(1, "game pads unavailable: " + why);
        return;
    }
    std::vector<std::string> problems;
    pads.AddMappingFile(platform::ProgramDir() / "gamecontrollerdb.txt", &problems);
    pads.AddMappingFile("gamecontrollerdb.txt", &problems);
    for (const std::string& problem : problems) gLog.Message(1, "pad mapping skipped: " + problem);
}

// Plugging in and out, and the pads' buttons and axes. Any open pad drives;
// an event of a pad not open is logged and dropped. When a pad goes away,
// everything the pads hold is let go (also what another pad holds: the
// next press of that pad counts again); the pointer stays.
void HandlePadEvent(const platform::WindowEvent& ev, InputRoute& route, platform::Gamepads& pads,
                    bool scripted) {
    using Type = platform::WindowEvent::Type;
    if (ev.type != Type::PadAdded && ev.type != Type::PadRemoved && ev.type != Type::PadButton &&
        ev.type != Type::PadAxis)
        return;
    std::string text;
    switch (ev.type) {
        case Type::PadAdded:
            if (pads.Open(ev.pad, &text))
                gLog.Message(1, "game pad connected: " + text);
            else
                gLog.Message(1, "game pad cannot be opened: " + text);
            return;
        case Type::PadRemoved:
            if (!pads.Close(ev.pad)) return;
            gLog.Message(1, "game pad disconnected");
            if (!scripted) route.PadReleaseAll();
            return;
        default:
            break;
    }
    if (!pads.IsOpen(ev.pad)) {
        gLog.Message(1, "game pad event of an unknown pad " + std::to_string(ev.pad) + " ignored");
        return;
    }
    // A script stands in for the pads as for the keyboard.
    if (scripted) return;
    if (ev.type == Type::PadButton) route.PadButton(ev.padButton, ev.down);
    if (ev.type == Type::PadAxis) route.PadAxis(ev.padAxis, ev.padValue);
}

void HandleEvent(const platform::WindowEvent& ev, InputRoute& route, bool scripted) {
    using Type = platform::WindowEvent::Type;
    if (ev.type == Type::Close) {
        route.Close();
        return;
    }
    // A resized or uncovered window needs its picture again, also when a
    // script plays.
    if (ev.type == Type::Resized || ev.type == Type::Exposed) {
        gDirectX9.RequestRedraw();
        return;
    }
    // A script stands in for the player's keyboard, mouse and focus.
    if (scripted) return;
    switch (ev.type) {
        case Type::Activate:
            route.Focus(true);
            break;
        case Type::Deactivate:
            route.Focus(false);
            break;
        case Type::Key:
            route.Key(platform::GameKeyFromScancode(ev.scancode), ev.down);
            break;
        case Type::MouseButton:
            route.MouseButton(ev.button, ev.down);
            break;
        case Type::Wheel:
            route.Wheel(ev.wheel);
            break;
        default:
            break;
    }
}

// The window changes of a script's expose and resize lines: the window
// makes them, and the events it sends come through PollEvent and are
// handled before the frame runs, as the desktop's own would have been.
void MakeScriptedWindowChanges(platform::Window& window, ScriptedInput& script, InputRoute& route,
                               platform::Gamepads& pads) {
    const std::vector<ScriptedWindowChange> changes = script.TakeWindowChanges();
    if (changes.empty()) return;
    for (const ScriptedWindowChange& change : changes) {
        if (change.what == ScriptedWindowChange::What::Expose)
            window.PostExposed();
        else
            window.Resize(change.width, change.height);
    }
    platform::WindowEvent ev;
    while (window.PollEvent(&ev)) {
        HandleEvent(ev, route, true);
        HandlePadEvent(ev, route, pads, true);
    }
}

// The window's pointer in logical pixels (outside the picture when over the bars).
void RealPointer(const platform::Window& window, int* x, int* y) {
    int wx = 0, wy = 0;
    window.PointerPosition(&wx, &wy);
    gDirectX9.Device().WindowToLogical(wx, wy, x, y);
}

// Fixes the pointer of the coming frame when a script plays or a recorder
// runs, so that the recorded position is exactly the one the turn uses.
// The pad's step comes after the recording: a replay moves the recorded
// pointer by the recorded pad the same way.
void SetFramePointer(platform::Window& window, const LoopInput& io, InputRoute& route, int frame) {
    int x = 0, y = 0;
    if (io.script) {
        x = io.script->PointerX();
        y = io.script->PointerY();
    } else {
        RealPointer(window, &x, &y);
    }
    if (io.recorder) io.recorder->Pointer(frame, x, y);
    const bool padMoved = route.PadStep(&x, &y, gDirectX9.Adv().ScreenButtonRects());
    if (padMoved && io.script) io.script->SetPointer(x, y);
    if (padMoved && !io.script) {
        int wx = 0, wy = 0;
        gDirectX9.Device().LogicalToWindow(x, y, &wx, &wy);
        window.WarpPointer(wx, wy);
    }
    if (io.script || io.recorder || padMoved) {
        gDirectX9.Adv().SetPointerOverride(x, y);
    } else {
        gDirectX9.Adv().ClearPointerOverride();
    }
}

}  // namespace

int RunMainLoop(platform::Window& window, platform::SingleInstance& instance, bool headless,
                const LoopInput& io) {
    FramePacer pacer(!headless && window.EnableVsync(), headless);
    InputRoute route{&gInput, [](bool active) { gDirectX9.Adv().SetWindowActive(active); },
                     io.recorder, CloseMainWindow};
    route.screenshotKey = [](bool windowPicture) { gDirectX9.RequestScreenshot(windowPicture); };
    platform::Gamepads pads;
    StartPads(pads);
    platform::WindowEvent ev;
    while (!gDirectX9.QuitPosted()) {
        // Input that arrives now is seen by the next frame's poll.
        route.frame = gDirectX9.FramesRun() + 1;
        if (window.PollEvent(&ev)) {
            HandleEvent(ev, route, io.script != nullptr);
            HandlePadEvent(ev, route, pads, io.script != nullptr);
            continue;
        }
        if (instance.PollRaiseRequest()) window.Raise();
        if (io.script) {
            io.script->BeginFrame(route.frame, route);
            MakeScriptedWindowChanges(window, *io.script, route, pads);
            if (gDirectX9.QuitPosted()) break;
        }
        SetFramePointer(window, io, route, route.frame);
        gDirectX9.Frame();
        pacer.EndFrame(gDirectX9.LastFramePresented());
    }
    app::gLog.Message(1, "frames: " + std::to_string(gDirectX9.FramesRun()) + " run, " +
                             std::to_string(gDirectX9.FramesPresented()) + " drawn, " +
                             std::to_string(gDirectX9.FramesRun() - gDirectX9.FramesPresented()) +
                             " unchanged and not drawn");
    return 0;
}

}  // namespace app
