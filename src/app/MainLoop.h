#pragma once

namespace platform {
class SingleInstance;
class Window;
}  // namespace platform

namespace harness {
class InputRecorder;
class ScriptedInput;
}  // namespace harness

namespace app {

// Test and debugging hooks of the loop's input; both may be null.
struct LoopInput {
    // Plays scripted input: the window's keyboard, mouse, wheel and focus
    // events are then ignored (closing the window still works) and the
    // pointer is the script's.
    harness::ScriptedInput* script = nullptr;
    // Writes down every input the frames receive.
    harness::InputRecorder* recorder = nullptr;
};

// Drains window events; whenever none waits, runs one frame of gDirectX9.
// Returns the quit code (0) once the quit message has arrived.
int RunMainLoop(platform::Window& window, platform::SingleInstance& instance, bool headless,
                const LoopInput& io);

}  // namespace app
