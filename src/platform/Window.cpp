/*
 * Wraps SDL2 for the single game window and its OpenGL context. The static InitVideo must run
 * before Create, which makes a hidden window with a 3.3 core context and makes that context
 * current; Show then reveals it, and Destroy and QuitVideo undo both steps in reverse order.
 * PollEvent turns SDL events into WindowEvent values and drops the ones the game does not use.
 * Most methods do nothing while window_ is null. fullscreen_ decides whether Resize applies, and
 * the game cursor is built once and cached, or marked as failed.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/BuiltinImages.h"
#include "platform/SanitizerSupport.h"
#include "platform/Sjis.h"

namespace platform {
namespace {

// Copies row by row because the surface pitch can exceed width * 4; img.argb is read as width *
// height pixels in row-major order. A width of 0 or less gives no surface. The caller frees the
// result.
SDL_Surface* SurfaceFromImage(const BuiltinImage& img) {
    if (img.width <= 0) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < img.height; ++y) {
        // pitch counts bytes, so the row offset is taken on a byte pointer before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                     static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < img.width; ++x)
            row[x] = img.argb[static_cast<size_t>(y) * img.width + x];
    }
    return s;
}

// Maps to WindowEvent's button numbers; any other button gives -1, and PollEvent drops that event.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

Window::~Window() {
    Destroy();
}

// The driver variables are set with overwrite before SDL_Init reads them, so headless runs replace
// any driver the user chose. SDL turns the screensaver off by default; the hint keeps it allowed.
bool Window::InitVideo(bool headless, std::string* why) {
    PinGraphicsDrivers();
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    return true;
}

void Window::QuitVideo() {
    SDL_Quit();
}

// Usable bounds leave out desktop panels; on failure the full display bounds are used, and if
// neither gives a positive size, 800x600 at the origin is used.
Rect Window::WorkArea() {
    SDL_Rect r{0, 0, 800, 600};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 800, 600};
    return Rect{r.x, r.y, r.w, r.h};
}

// The GL attributes are set before the window is made because SDL applies them when the window and
// context are created. The window starts hidden so it can be set up before Show, and the title
// goes through the lenient conversion, so bad bytes show as '?'.
bool Window::Create(std::string_view sjisTitle, int x, int y, int width, int height,
                    std::string* why) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    std::string title = Utf8(sjisTitle);
    window_ = SDL_CreateWindow(
        title.c_str(), x, y, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // A quarter of the start size, e.g. 640x480 allows shrinking to 160x120.
    SDL_SetWindowMinimumSize(window_, width / 4, height / 4);
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        if (why) *why = SDL_GetError();
        // Destroys the window on context failure, so both pointers are null again and Create can
        // be called again.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, glContext_);
    return true;
}

// The default cursor is set before the game cursor is freed, so SDL is never left using a freed
// cursor. The failure mark is cleared so a later window tries the game cursor again, and the
// context is deleted before its window. Each step checks its pointer, so a second call does
// nothing.
void Window::Destroy() {
    if (gameCursor_) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(gameCursor_);
        gameCursor_ = nullptr;
    }
    gameCursorFailed_ = false;
    if (glContext_) {
        SDL_GL_DeleteContext(glContext_);
        glContext_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void Window::Show() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

// Restores first so a minimized window comes back before it is shown and raised.
void Window::Raise() {
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

// When both images are missing, SurfaceFromImage returns null and the icon stays as it was.
void Window::SetIcons(int largeId, int smallId) {
    // SDL keeps one icon per window; the window manager scales it. The large
    // icon serves unless it is missing.
    BuiltinImage img = LoadBuiltinImage(largeId);
    if (img.width == 0) img = LoadBuiltinImage(smallId);
    if (SDL_Surface* s = SurfaceFromImage(img)) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
}

// fullscreen_ changes only after SDL succeeds. Leaving full screen centres the window in the work
// area: with area {0, 0, 1920, 1040} and 800x600, the window goes to (560, 220).
bool Window::SetFullscreen(bool fullscreen, int width, int height) {
    if (!window_) return false;
    if (fullscreen) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        fullscreen_ = true;
        return true;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0) return false;
    fullscreen_ = false;
    Rect area = WorkArea();
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, area.x + area.w / 2 - width / 2,
                          area.y + area.h / 2 - height / 2);
    SDL_ShowWindow(window_);
    return true;
}

// Drains SDL's queue until it meets an event the game uses; skipped events are consumed. ev is
// reset for each event, so fields of a dropped event never carry over. Returns false once the
// queue is empty.
bool Window::PollEvent(WindowEvent* ev) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        *ev = WindowEvent{};
        switch (e.type) {
            case SDL_QUIT:
                ev->type = WindowEvent::Type::Close;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        ev->type = WindowEvent::Type::Close;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        ev->type = WindowEvent::Type::Activate;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        ev->type = WindowEvent::Type::Deactivate;
                        return true;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        ev->type = WindowEvent::Type::Resized;
                        return true;
                    case SDL_WINDOWEVENT_EXPOSED:
                        ev->type = WindowEvent::Type::Exposed;
                        return true;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat downs are dropped, so each Key down is a real press.
                if (e.key.repeat) break;
                ev->type = WindowEvent::Type::Key;
                ev->scancode = e.key.keysym.scancode;
                ev->down = e.type == SDL_KEYDOWN;
                return true;
            // For an added pad, which is the device index; for a removed pad, it is the instance,
            // as the header's fields note.
            case SDL_CONTROLLERDEVICEADDED:
                ev->type = WindowEvent::Type::PadAdded;
                ev->pad = e.cdevice.which;
                return true;
            case SDL_CONTROLLERDEVICEREMOVED:
                ev->type = WindowEvent::Type::PadRemoved;
                ev->pad = e.cdevice.which;
                return true;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                ev->type = WindowEvent::Type::PadButton;
                ev->pad = e.cbutton.which;
                ev->padButton = e.cbutton.button;
                ev->down = e.type == SDL_CONTROLLERBUTTONDOWN;
                return true;
            case SDL_CONTROLLERAXISMOTION:
                ev->type = WindowEvent::Type::PadAxis;
                ev->pad = e.caxis.which;
                ev->padAxis = e.caxis.axis;
                ev->padValue = e.caxis.value;
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = ButtonIndex(e.button.button);
                if (b < 0) break;
                ev->type = WindowEvent::Type::MouseButton;
                ev->button = b;
                ev->down = e.type == SDL_MOUSEBUTTONDOWN;
                return true;
            }
            case SDL_MOUSEWHEEL: {
                int n = e.wheel.y;
                // Negated so positive always means away from the player: a flipped y of -2 gives
                // 2. A zero wheel.y, as from a purely sideways scroll, is dropped.
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) n = -n;
                if (n == 0) break;
                ev->type = WindowEvent::Type::Wheel;
                ev->wheel = n;
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

// A timeout of 0 or less returns at once.
void Window::WaitEvent(int timeoutMs) {
    // A null event only peeks: the event is left for PollEvent.
    if (timeoutMs > 0) SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void Window::SwapBuffers() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Applies to the current context, so it belongs after Create.
bool Window::EnableVsync() {
    return SDL_GL_SetSwapInterval(1) == 0;
}

// Ignored in full screen so the full-screen size stays.
void Window::Resize(int width, int height) {
    if (window_ && !fullscreen_) SDL_SetWindowSize(window_, width, height);
}

// Carries the window's ID and current ticks so it matches a desktop event; PollEvent reports it as
// Exposed.
void Window::PostExposed() {
    if (!window_) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = SDL_GetTicks();
    e.window.windowID = SDL_GetWindowID(window_);
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
}

// Zeroed first, so without a window the size reads 0x0.
void Window::DrawableSize(int* w, int* h) const {
    *w = 0;
    *h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, w, h);
}

// Without a window the raw SDL position is returned. Example: window 800x600, drawable 1600x1200,
// pointer (100, 50) gives (200, 100); integer division truncates.
void Window::PointerPosition(int* x, int* y) const {
    SDL_GetMouseState(x, y);
    // SDL reports window points; the drawable may be larger on high-DPI screens.
    if (!window_) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (ww > 0 && wh > 0 && (dw != ww || dh != wh)) {
        *x = *x * dw / ww;
        *y = *y * dh / wh;
    }
}

// Example: (200, 100) with drawable 1600x1200 and window 800x600 goes back to (100, 50). The
// positive-drawable check keeps the division away from zero.
void Window::WarpPointer(int x, int y) {
    if (!window_) return;
    // The inverse of PointerPosition: drawable pixels back to window points.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw > 0 && dh > 0 && (dw != ww || dh != wh)) {
        x = x * ww / dw;
        y = y * wh / dh;
    }
    SDL_WarpMouseInWindow(window_, x, y);
}

// Built on the first call only; a failure sets gameCursorFailed_, and SDL_SetCursor runs only when
// another cursor is active.
void Window::UseGameCursor() {
    if (!gameCursor_ && !gameCursorFailed_) {
        BuiltinImage img = LoadBuiltinImage(130);
        if (SDL_Surface* s = SurfaceFromImage(img)) {
            gameCursor_ = SDL_CreateColorCursor(s, img.hotX, img.hotY);
            SDL_FreeSurface(s);
        }
        gameCursorFailed_ = gameCursor_ == nullptr;
    }
    if (gameCursor_ && SDL_GetCursor() != gameCursor_) SDL_SetCursor(gameCursor_);
}

// gameCursor_ is kept, so UseGameCursor can switch back without rebuilding it.
void Window::UseSystemCursor() {
    SDL_SetCursor(SDL_GetDefaultCursor());
}

}  // namespace platform
