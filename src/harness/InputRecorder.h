#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

namespace harness {

// Writes the input of a session as lines of the scripted-input format
// ("FRAME EVENT ARGS"), so that a run can be played again with --input and
// the same --frame-ms. Keys go by name, buttons as mousedown / mouseup, the
// pointer as a move in logical pixels whenever it changed since the last
// frame. Every line is flushed at once: a crash keeps all input before it.
class InputRecorder {
  public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) the file. False with a reason.
    bool Open(const std::filesystem::path& path, std::string* why);
    bool IsOpen() const { return file_ != nullptr; }
    void Close();

    void Key(int frame, int gameKey, bool down);
    void MouseButton(int frame, int button, bool down);
    void Wheel(int frame, int notches);
    void Focus(int frame, bool active);
    void Quit(int frame);
    // Pad buttons as padhold lines (down and up each get one), axes as padaxis.
    void PadButton(int frame, int button, bool down);
    void PadAxis(int frame, int axis, int value);
    // The pointer of a frame; written on the first frame and on every change.
    void Pointer(int frame, int x, int y);

  private:
    void Write(int frame, const std::string& event);

    std::FILE* file_ = nullptr;
    bool pointerKnown_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

}  // namespace harness
