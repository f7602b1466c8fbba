#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// The game pad as the engine reads it: button and axis codes in the order of
// SDL's game controller API (the platform layer hands them on unchanged),
// their names in scripted and recorded input, and the pointer that the left
// stick and the D-pad move.
namespace input {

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

// Moves the pointer by the left stick and the D-pad. Speeds are in logical
// pixels per second and the pointer moves by speed x elapsed time, the
// fraction of a pixel carried over, so the pointer crosses the picture in
// the same time at any frame rate. The stick counts only outside its dead
// zone and its speed grows with the deflection; either way the speed grows
// while the pointer keeps moving, so a short touch places it exactly and a
// long hold crosses the picture.
class PadPointer {
  public:
    static constexpr int kDeadZone = 8000;      // of 32767: worn sticks rest off centre
    static constexpr int kDpadSpeed = 120;      // pixels per second at the start
    static constexpr int kStickMinSpeed = 60;   // just outside the dead zone, at the start
    static constexpr int kStickSpeed = 600;     // at full deflection, at the start
    static constexpr int kAccelMs = 500;        // holding this long adds the base speed once
    static constexpr int kMaxAcceleration = 4;  // the speed grows to this many times
    // The D-pad's jumps between buttons: at once on a press, then while held
    // every kRepeatMs after kRepeatDelayMs.
    static constexpr int kRepeatDelayMs = 300;
    static constexpr int kRepeatMs = 150;
    // A longer gap between two steps (the game stalled, the window was
    // moved) moves the pointer as this much would, so it never leaps; the
    // jumps' repeat counts the whole gap.
    static constexpr int kMaxStepMs = 100;
    static constexpr int kWidth = 800, kHeight = 600;

    void SetAxis(int axis, int value);
    void SetDpad(int button, bool down);
    // Releases everything (a pad unplugged); the pointer stays where it is.
    void Reset();
    // Moves (*x, *y) by the time since the last step (nowMs on the engine's
    // clock; the first step only starts the count), kept inside the picture.
    // False when the pad does not move the pointer. When buttons is not
    // empty the D-pad jumps between their centres instead.
    bool Step(int* x, int* y, std::uint32_t nowMs, const std::vector<ButtonRect>& buttons = {});

  private:
    // Speed along one axis in pixels per second, before acceleration.
    static int StickSpeed(int value);
    // The D-pad's jump between buttons; false when no jump falls due.
    bool Jump(int* x, int* y, int elapsedMs, const std::vector<ButtonRect>& buttons);
    // Free movement at (vx, vy) pixels per second for elapsedMs more of holding.
    void Move(int* x, int* y, int vx, int vy, int elapsedMs);
    void StopMoving();

    int stickX_ = 0, stickY_ = 0;
    bool dpad_[4] = {false, false, false, false};  // up, down, left, right
    bool clockStarted_ = false;
    std::uint32_t lastMs_ = 0;
    int heldMs_ = 0;                   // how long the pointer has been moving, up to full speed
    bool jumpFresh_ = true;            // the next jump is a press's: it comes at once
    int jumpWaitMs_ = 0;               // until the next repeated jump
    long long restX_ = 0, restY_ = 0;  // sub-pixel remainders (PadInput.cpp: kMoveUnit a pixel)
};

}  // namespace input
