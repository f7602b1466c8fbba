#pragma once
#include <string_view>
#include <vector>

// The game pad as the engine reads it: button and axis codes in the order of
// SDL's game controller API (the platform layer hands them on unchanged),
// their names in scripted and recorded input, and the pointer that the left
// stick and the D-pad move.
namespace app {

namespace pad {
enum Button {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpUp,
    DpDown,
    DpLeft,
    DpRight,
    kButtonCount
};
enum Axis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, kAxisCount };
inline constexpr int kAxisMin = -32768, kAxisMax = 32767;
}  // namespace pad

// Names as SDL writes them ("a", "dpup", "leftx", "righttrigger"), matched
// without regard to case; -1 for an unknown name.
int PadButtonFromName(std::string_view name);
int PadAxisFromName(std::string_view name);
// The name of a code, or nullptr outside the range.
const char* PadButtonName(int button);
const char* PadAxisName(int axis);

// A clickable rectangle of a screen in logical pixels.
struct ButtonRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The button the D-pad jumps to from the pointer at (x, y) in a direction
// (pad::DpUp .. pad::DpRight): among the rectangles whose centre lies that
// way, the one with the least distance along the direction plus twice the
// sideways offset. When the pointer is in none of them, the nearest one
// overall regardless of the direction. -1 when there is none to go to.
int PadJumpTarget(const std::vector<ButtonRect>& buttons, int x, int y, int direction);

// Moves the pointer by the left stick and the D-pad, one step per frame.
// The stick counts only outside its dead zone and its speed grows with the
// deflection; either way the speed grows while the pointer keeps moving, so a
// short touch places it exactly and a long hold crosses the picture.
class PadPointer {
  public:
    static constexpr int kDeadZone = 8000;      // of 32767: worn sticks rest off centre
    static constexpr int kDpadSpeed = 2;        // logical pixels per frame at the start
    static constexpr int kStickSpeed = 10;      // at full deflection, at the start
    static constexpr int kAccelFrames = 30;     // frames of holding per extra base speed
    static constexpr int kMaxAcceleration = 4;  // the speed grows to this many times
    static constexpr int kWidth = 800, kHeight = 600;

    void SetAxis(int axis, int value);
    void SetDpad(int button, bool down);
    // Releases everything (a pad unplugged); the pointer stays where it is.
    void Reset();
    // Moves (*x, *y) by one frame's step, kept inside the picture. False when
    // the pad does not move the pointer this frame. When buttons is not
    // empty the D-pad jumps between their centres instead: once on a fresh
    // press, then while held every kRepeatFrames after kRepeatDelayFrames.
    bool Step(int* x, int* y, const std::vector<ButtonRect>& buttons = {});

    static constexpr int kRepeatDelayFrames = 18;  // about 300 ms at 60 frames a second
    static constexpr int kRepeatFrames = 9;        // about 150 ms

  private:
    // Speed along one axis in 1/16 pixel per frame, before acceleration.
    static int StickSpeed16(int value);
    // The D-pad's jump between buttons; false when no jump falls this frame.
    bool Jump(int* x, int* y, const std::vector<ButtonRect>& buttons);

    int stickX_ = 0, stickY_ = 0;
    bool dpad_[4] = {false, false, false, false};  // up, down, left, right
    int heldFrames_ = 0;
    int dpadHeldFrames_ = 0;         // frames the D-pad direction of a jump has been held
    int restX16_ = 0, restY16_ = 0;  // sub-pixel remainders
};

}  // namespace app
