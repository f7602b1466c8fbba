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
    // A press and release both between two polls is never seen.
    in.OnKey(0x39, true);
    in.OnKey(0x39, false);
    in.PollKeyboard();
    EXPECT_FALSE(in.KeyHeld(0x39));
    EXPECT_FALSE(in.KeyPressed(0x39));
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
