/*
 * Turns a session's input events into text lines "FRAME EVENT ARGS", one per event, written to the
 * open file. Each event method builds its words and skips what has no name (unknown keys, buttons
 * or pad inputs), a zero wheel turn and an unchanged pointer; Write adds the frame and the newline
 * and flushes. Open writes a comment header and forgets the last pointer, so the first Pointer
 * call after it is always written. Before Open or after Close every call writes nothing.
 */
#include "harness/InputRecorder.h"

#include <cerrno>
#include <cstring>

#include "harness/KeyNames.h"
#include "input/PadInput.h"

namespace harness {
namespace {

// Only buttons 0 to 2 have names; any other button writes no line.
const char* ButtonName(int button) {
    switch (button) {
        case 0:
            return "left";
        case 1:
            return "right";
        case 2:
            return "middle";
        default:
            return nullptr;
    }
}

}  // namespace

InputRecorder::~InputRecorder() {
    Close();
}

bool InputRecorder::Open(const std::filesystem::path& path, std::string* why) {
    Close();
    // Mode "wb" creates the file or empties an existing one.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    std::fputs("# advplay input record: play it again with --input and the same --frame-ms\n",
               file_);
    std::fflush(file_);
    pointerKnown_ = false;
    return true;
}

void InputRecorder::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void InputRecorder::Write(int frame, const std::string& event) {
    if (!file_) return;
    // For example frame 120 and "keydown Space" give the line "120 keydown Space".
    std::string line = std::to_string(frame) + ' ' + event + '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

void InputRecorder::Key(int frame, int gameKey, bool down) {
    // A key without a name is one the game never reads.
    if (const char* name = KeyNameOfGameKey(gameKey))
        Write(frame, std::string(down ? "keydown " : "keyup ") + name);
}

void InputRecorder::MouseButton(int frame, int button, bool down) {
    if (const char* name = ButtonName(button))
        Write(frame, std::string(down ? "mousedown " : "mouseup ") + name);
}

void InputRecorder::Wheel(int frame, int notches) {
    // A zero turn writes no line.
    if (notches != 0) Write(frame, "wheel " + std::to_string(notches));
}

void InputRecorder::Focus(int frame, bool active) {
    Write(frame, active ? "focus on" : "focus off");
}

void InputRecorder::Quit(int frame) {
    Write(frame, "quit");
}

void InputRecorder::PadButton(int frame, int button, bool down) {
    if (const char* name = input::PadButtonName(button))
        Write(frame, std::string("padhold ") + name + (down ? " on" : " off"));
}

void InputRecorder::PadAxis(int frame, int axis, int value) {
    if (const char* name = input::PadAxisName(axis))
        Write(frame, std::string("padaxis ") + name + ' ' + std::to_string(value));
}

void InputRecorder::Pointer(int frame, int x, int y) {
    // A position equal to the last one written is skipped; pointerKnown_ makes the first call
    // after Open always write.
    if (pointerKnown_ && x == pointerX_ && y == pointerY_) return;
    pointerKnown_ = true;
    pointerX_ = x;
    pointerY_ = y;
    Write(frame, "move " + std::to_string(x) + ' ' + std::to_string(y));
}

}  // namespace harness
