#pragma once

namespace platform {
class SingleInstance;
class Window;
}  // namespace platform

namespace app {

// Drains window events; whenever none waits, runs one frame of gDirectX9.
// Returns the quit code (0) once the quit message has arrived.
int RunMainLoop(platform::Window& window, platform::SingleInstance& instance, bool headless);

}  // namespace app
