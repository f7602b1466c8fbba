#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Window;
struct SDL_Cursor;

// The one main window with its OpenGL 3.3 core context, over SDL2.
namespace platform {

struct WindowEvent {
    enum class Type {
        None,
        Close,
        Activate,
        Deactivate,
        Key,
        MouseButton,
        Wheel,
        Resized,
        Exposed,
        PadAdded,    // pad: the device index to open
        PadRemoved,  // pad: the instance
        PadButton,   // pad, button, down
        PadAxis      // pad, axis, value
    };
    Type type = Type::None;
    int scancode = 0;   // SDL scancode for Key
    bool down = false;  // Key, MouseButton
    int button = 0;     // 0 left, 1 right, 2 middle
    int wheel = 0;      // notches, positive away from the player
    int pad = 0;        // game pad events: device index or instance
    int padButton = 0;  // SDL_GameControllerButton
    int padAxis = 0;    // SDL_GameControllerAxis
    int padValue = 0;   // -32768..32767
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL video (offscreen driver when headless). False with a reason.
    static bool InitVideo(bool headless, std::string* why);
    static void QuitVideo();

    // Desktop work area of the primary display.
    static Rect WorkArea();

    // Creates the hidden window with the given client size at (x, y) and its
    // GL context. The title is Shift-JIS.
    bool Create(std::string_view sjisTitle, int x, int y, int width, int height, std::string* why);
    void Destroy();
    void Show();
    void Raise();
    void SetIcons(int largeId, int smallId);

    // Full screen on the desktop's resolution (no mode change), or back to a
    // centred window of the given client size.
    bool SetFullscreen(bool fullscreen, int width, int height);
    bool IsFullscreen() const { return fullscreen_; }

    bool PollEvent(WindowEvent* ev);
    // Waits until an event arrives (it stays queued for PollEvent) or
    // timeoutMs pass, whichever comes first.
    static void WaitEvent(int timeoutMs);
    void SwapBuffers();
    // Asks for vsync; false when the display cannot give it.
    bool EnableVsync();

    // Size of the window's drawable in pixels.
    void DrawableSize(int* w, int* h) const;
    // Pointer position in window pixels and whether the window has it.
    void PointerPosition(int* x, int* y) const;
    // Puts the pointer at window pixels (x, y): the game pad moves it.
    void WarpPointer(int x, int y);

    // What the desktop does to a window, for scripted runs: Resize changes
    // the window's size (not in full screen; SDL then queues the size
    // change as an event), PostExposed queues the event of an uncovered
    // window. Both arrive through PollEvent like the desktop's own.
    void Resize(int width, int height);
    void PostExposed();

    // Cursors: the game's own (built-in image 130) or the system default.
    void UseGameCursor();
    void UseSystemCursor();

    SDL_Window* Handle() const { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    SDL_Cursor* gameCursor_ = nullptr;
    // Set once making the game cursor failed (a video driver without
    // cursors): it is not tried again every frame.
    bool gameCursorFailed_ = false;
    bool fullscreen_ = false;
};

}  // namespace platform
