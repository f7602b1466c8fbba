#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

struct InputRoute;

// One line of an input script: "FRAME EVENT ARGS". Frames count from 1, the
// first frame the main loop runs; the events of frame N are applied at the
// start of frame N, before the input is polled.
struct InputEvent {
    enum class Kind {
        Key,         // key NAME: down this frame, up the next
        KeyDown,     // keydown NAME
        KeyUp,       // keyup NAME
        Move,        // move X Y: pointer at logical X Y
        Click,       // click X Y: move, left button down this frame, up the next
        RightClick,  // rclick X Y: the same with the right button
        MouseDown,   // mousedown left|right|middle
        MouseUp,     // mouseup left|right|middle
        Wheel,       // wheel N: N notches, positive forward
        Focus,       // focus on|off: the window gains / loses the focus
        Quit,        // quit: the player closes the window
        Pad,         // pad BUTTON: a pad button down this frame, up the next
        PadHold,     // padhold BUTTON on|off (also lefttrigger / righttrigger, full or none)
        PadAxis,     // padaxis AXIS VALUE: an axis at VALUE, -32768..32767
        Expose,      // expose: the window is uncovered
        Resize,      // resize W H: the window is resized to W x H (x, y hold the size)
    };
    int frame = 0;
    Kind kind = Kind::Quit;
    int key = 0;  // game key code
    int x = 0;
    int y = 0;
    int button = 0;      // 0 left, 1 right, 2 middle
    int amount = 0;      // wheel notches
    bool on = false;     // focus, padhold
    int padButton = -1;  // pad button, or -1 for padhold of a trigger
    int padAxis = -1;    // padaxis, or the trigger of padhold
    int padValue = 0;    // padaxis
};

// Parses one line. Returns false with a reason for a malformed line; a blank
// line or a "#" comment gives true with *isEvent false.
bool ParseInputLine(std::string_view line, InputEvent* out, bool* isEvent, std::string* reason);

// Parses a whole script. A malformed line gives false and
// "NAME:LINE: reason" in *error.
bool ParseInputScript(std::string_view text, std::string_view name, std::vector<InputEvent>* out,
                      std::string* error);
bool LoadInputScript(const std::filesystem::path& path, std::vector<InputEvent>* out,
                     std::string* error);

// A window change a script line asks for. The main loop has the window
// make it, so that it comes back as the window's own event.
struct ScriptedWindowChange {
    enum class What { Expose, Resize } what = What::Expose;
    int width = 0;
    int height = 0;
};

// Plays a parsed script into the engine, frame by frame. While it plays, the
// pointer is the scripted one: logical (0, 0) until the first move or click.
class ScriptedInput {
  public:
    explicit ScriptedInput(std::vector<InputEvent> events);

    // Applies the releases owed from the previous frame, then every event
    // of this frame (and of any earlier frame not yet applied).
    void BeginFrame(int frame, InputRoute& route);

    int PointerX() const { return x_; }
    int PointerY() const { return y_; }
    // The pad moves the scripted pointer as it moves the real one.
    void SetPointer(int x, int y) {
        x_ = x;
        y_ = y;
    }
    // The window changes of the frames applied since the last call, in order.
    std::vector<ScriptedWindowChange> TakeWindowChanges() {
        return std::exchange(windowChanges_, {});
    }
    // The last frame that has an event; 0 for an empty script.
    int LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

  private:
    struct Release {
        int dueFrame;
        enum class What { Key, MouseButton, PadButton } what;
        int code;  // game key, mouse button or pad button
    };
    void Apply(const InputEvent& e, InputRoute& route);

    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
    std::vector<Release> releases_;
    std::vector<ScriptedWindowChange> windowChanges_;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace harness
