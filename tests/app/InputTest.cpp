#include <gtest/gtest.h>

#include "input/CInput.h"

namespace {

TEST(Input, PressIsLatchedOnceAndHeldWhileDown) {
    CInput in;
    in.Create();
    in.OnKey(0x1C, true);
    EXPECT_FALSE(in.KeyHeld(0x1C)) << "raw state only counts after a poll";
    in.PollKeyboard();
    EXPECT_TRUE(in.KeyHeld(0x1C));
    EXPECT_TRUE(in.KeyPressed(0x1C));
    EXPECT_FALSE(in.KeyPressed(0x1C)) << "second query in the same frame";
    in.PollKeyboard();
    EXPECT_FALSE(in.KeyPressed(0x1C)) << "a held key is not pressed again";
    EXPECT_TRUE(in.KeyHeld(0x1C));
}

TEST(Input, ReleaseDropsAnUnconsumedPress) {
    CInput in;
    in.Create();
    in.OnKey(0x39, true);
    in.PollKeyboard();
    in.OnKey(0x39, false);
    in.PollKeyboard();
    EXPECT_FALSE(in.KeyHeld(0x39));
    EXPECT_FALSE(in.KeyPressed(0x39));
}

// A press and release that both come between two polls, as a touchpad tap
// or a synthetic click sends them, is latched for the next poll's frame and
// never counts as held; the same for a key let go and pressed again.
TEST(Input, ATapBetweenTwoPollsIsNotLost) {
    struct Device {
        const char* name;
        void (CInput::*feed)(int, bool);
        void (CInput::*poll)();
        bool (CInput::*pressed)(int);
        bool (CInput::*held)(int) const;
        int code;
    } devices[] = {
        {"key", &CInput::OnKey, &CInput::PollKeyboard, &CInput::KeyPressed, &CInput::KeyHeld, 0x1C},
        {"button", &CInput::OnMouseButton, &CInput::PollMouse, &CInput::MouseButtonPressed,
         &CInput::MouseButtonHeld, 0},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        CInput in;
        in.Create();
        (in.*d.feed)(d.code, true);
        (in.*d.feed)(d.code, false);
        (in.*d.poll)();
        EXPECT_FALSE((in.*d.held)(d.code));
        EXPECT_TRUE((in.*d.pressed)(d.code));
        EXPECT_FALSE((in.*d.pressed)(d.code)) << "once";
        // Not consumed in its frame: the next poll drops it.
        (in.*d.feed)(d.code, true);
        (in.*d.feed)(d.code, false);
        (in.*d.poll)();
        (in.*d.poll)();
        EXPECT_FALSE((in.*d.pressed)(d.code));
        // Held, let go and pressed again between two polls: a new press.
        (in.*d.feed)(d.code, true);
        (in.*d.poll)();
        EXPECT_TRUE((in.*d.pressed)(d.code));
        (in.*d.feed)(d.code, false);
        (in.*d.feed)(d.code, true);
        (in.*d.poll)();
        EXPECT_TRUE((in.*d.held)(d.code));
        EXPECT_TRUE((in.*d.pressed)(d.code));
        // A second "down" while already down (two sources of one key) is no
        // new press.
        (in.*d.feed)(d.code, true);
        (in.*d.poll)();
        EXPECT_FALSE((in.*d.pressed)(d.code));
    }
}

TEST(Input, MouseButtonsFollowTheKeyRule) {
    CInput in;
    in.Create();
    in.OnMouseButton(0, true);
    in.PollMouse();
    EXPECT_TRUE(in.MouseButtonHeld(0));
    EXPECT_TRUE(in.MouseButtonPressed(0));
    EXPECT_FALSE(in.MouseButtonPressed(0));
    EXPECT_FALSE(in.MouseButtonPressed(1));
    EXPECT_FALSE(in.MouseButtonPressed(7));
}

TEST(Input, WheelNotchThenLockOutOfFivePolls) {
    CInput in;
    in.Create();
    in.OnWheel(1);
    in.PollMouse();
    EXPECT_EQ(in.Wheel(), 1);
    EXPECT_EQ(in.Wheel(), 0);
    // Notches during the next four polls are ignored; the fifth takes one.
    for (int poll = 1; poll <= 4; ++poll) {
        in.OnWheel(-1);
        in.PollMouse();
        EXPECT_EQ(in.Wheel(), 0) << "poll " << poll;
    }
    in.OnWheel(-1);
    in.PollMouse();
    EXPECT_EQ(in.Wheel(), -1);
}

TEST(Input, PressLatchedUntilConsumedOrReleased) {
    CInput in;
    in.Create();
    in.OnKey(0x1C, true);
    in.PollKeyboard();
    // Nobody asked in the frame of the press; the key is still down later.
    for (int frame = 0; frame < 3; ++frame) in.PollKeyboard();
    EXPECT_TRUE(in.KeyPressed(0x1C));
    EXPECT_FALSE(in.KeyPressed(0x1C));
}

TEST(Input, ButtonHeldIsTheStateOfTheLastPoll) {
    CInput in;
    in.Create();
    in.OnMouseButton(1, true);
    EXPECT_FALSE(in.MouseButtonHeld(1)) << "not polled yet";
    in.PollMouse();
    EXPECT_TRUE(in.MouseButtonHeld(1));
    in.OnMouseButton(1, false);
    EXPECT_TRUE(in.MouseButtonHeld(1)) << "the release is seen by the next poll";
    in.PollMouse();
    EXPECT_FALSE(in.MouseButtonHeld(1));
    EXPECT_FALSE(in.MouseButtonPressed(1)) << "an unconsumed press goes with the release";
}

TEST(Input, ReacquireStartsFromAllKeysUp) {
    CInput in;
    in.Create();
    in.OnKey(0x1F, true);
    in.OnMouseButton(0, true);
    in.PollKeyboard();
    in.PollMouse();
    in.Reacquire();
    in.PollKeyboard();
    in.PollMouse();
    EXPECT_FALSE(in.KeyHeld(0x1F));
    EXPECT_FALSE(in.MouseButtonHeld(0));
}

TEST(Input, NothingChangesBeforeCreate) {
    CInput in;
    in.OnKey(0x1C, true);
    in.OnMouseButton(0, true);
    in.PollKeyboard();
    in.PollMouse();
    EXPECT_FALSE(in.KeyHeld(0x1C));
    EXPECT_FALSE(in.MouseButtonPressed(0));
}

TEST(Input, LockOutCountsPollsNotQueries) {
    CInput in;
    in.Create();
    in.OnWheel(1);
    in.PollMouse();
    ASSERT_EQ(in.Wheel(), 1);
    // Four polls without any wheel movement still run the lock-out down.
    for (int poll = 0; poll < 4; ++poll) in.PollMouse();
    in.OnWheel(1);
    in.PollMouse();
    EXPECT_EQ(in.Wheel(), 1);
    // A pending notch is replaced by a later one in the other direction.
    for (int poll = 0; poll < 5; ++poll) in.PollMouse();
    in.OnWheel(1);
    in.PollMouse();
    in.OnWheel(-1);
    in.PollMouse();
    EXPECT_EQ(in.Wheel(), -1);
}

TEST(Input, ClearWheelDropsAPendingNotch) {
    CInput in;
    in.Create();
    in.OnWheel(2);
    in.PollMouse();
    in.ClearWheel();
    EXPECT_EQ(in.Wheel(), 0);
}

}  // namespace
