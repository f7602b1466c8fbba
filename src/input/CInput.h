#pragma once
#include <array>
#include <cstdint>

// Keyboard and mouse state of the game, polled once per frame. Window events
// feed the raw state as they arrive; each poll turns the raw state into the
// held state and latches new presses, so a handler learns of each press of a
// key exactly once. A press and release that both arrive between two polls
// (a touchpad tap, a remote or synthetic click) still latch a press at the
// next poll, for that frame, without the key ever counting as held. Key codes
// are the game's (platform/KeyCodes.h).
class CInput {
  public:
    static constexpr int kWheelUnitsPerNotch = 120;
    static constexpr int kWheelThreshold = 15;
    static constexpr int kWheelLockOut = 5;

    bool Create();
    void Reacquire();

    // Raw state, fed by the window's events (and by scripted input).
    void OnKey(int code, bool down);
    void OnMouseButton(int button, bool down);
    void OnWheel(int notches);

    void PollKeyboard();
    void PollMouse();

    // Down as of the last poll.
    bool KeyHeld(int code) const;
    // True once per press: the latched press is consumed.
    bool KeyPressed(int code);
    // Whether a press is latched, without consuming it.
    bool KeyPressPending(int code) const;
    bool MouseButtonHeld(int button) const;
    bool MouseButtonPressed(int button);
    int Wheel();
    void ClearWheel();

  private:
    bool created_ = false;
    std::array<std::uint8_t, 256> rawKeys_{};
    std::array<std::uint8_t, 256> keyHeld_{};
    std::array<bool, 256> keyPressed_{};
    std::array<bool, 256> keyWentDown_{};  // went down since the last poll
    std::array<std::uint8_t, 3> rawButtons_{};
    std::array<std::uint8_t, 3> buttonHeld_{};
    std::array<bool, 3> buttonPressed_{};
    std::array<bool, 3> buttonWentDown_{};
    int rawWheel_ = 0;  // wheel units since the last mouse poll
    bool wheelForward_ = false;
    bool wheelBackward_ = false;
    int wheelLockOut_ = 0;
};

extern CInput gInput;
