#pragma once
#include "platform/Window.h"
#include "platform/WindowPlacement.h"

// The remembered window between runs: read from "window.ini" in the save
// folder at start, written there at exit. Runs of tests (headless or on the
// virtual clock) neither read nor write it, so that they stay repeatable and
// leave no file behind.
namespace app {

// Where the window opens: the remembered placement when the file is there,
// sane and fits one of today's displays; otherwise a centred 800 x 600 window
// on the primary display's work area (a damaged or unfitting file is logged).
platform::WindowPlacement StartPlacement(bool remember);

// Writes the window's placement now (atomically; a failure is logged).
// `start` gives the windowed size and position to keep when the window ends
// in full screen, where SDL reports the screen's.
void RememberPlacement(const platform::Window& window, const platform::WindowPlacement& start);

}  // namespace app
