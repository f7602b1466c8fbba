#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"

struct SDL_Window;

// The remembered window: its size, position, display and full-screen state,
// kept beside the saves in "window.ini" (lines "key=value"), our own file:
// system.dat's layout is fixed. The game's "-window"/"-full" and system.dat's
// display setting still decide window or full screen at start; the file
// brings back the windowed size and position and the display, on which a
// full-screen start then fills the screen too. Its "fullscreen" line records
// how the last run ended, for the player's information; it never overrides
// the game's own setting.
namespace platform {

inline constexpr const char* kWindowFileName = "window.ini";

struct WindowPlacement {
    int display = 0;  // SDL's display index
    int x = 0, y = 0;
    int width = 800, height = 600;  // client size
    bool fullScreen = false;
};

// Reads the file's text. nullopt with the first problem in *why for text
// that is not a whole, sane placement: a line without "=", a value that is
// not a whole number or out of its range, a key missing or given twice, a
// file too long to be ours. Blank lines and lines starting with '#' are
// skipped; unknown keys are ignored so that later versions may add some.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text, std::string* why);

std::string FormatWindowPlacement(const WindowPlacement& placement);

// True when the placement can be used on these displays (SDL's bounds by
// index): its display exists, the window's top-left corner lies on it, the
// window is no larger than it, and at least 100 x 40 pixels of the window's
// top (all of it, if smaller) show on it, to take hold of. False with the
// reason in *why.
bool PlacementFits(const WindowPlacement& placement, const std::vector<Rect>& displays,
                   std::string* why);

// The bounds of every display SDL knows, by index.
std::vector<Rect> DisplayBounds();

// The window's placement now. A full-screen window keeps the size and
// position of `windowed` (SDL reports the screen's then) with its display
// and the full-screen flag taken from the window.
WindowPlacement CurrentPlacement(SDL_Window* window, bool fullScreen,
                                 const WindowPlacement& windowed);

}  // namespace platform
