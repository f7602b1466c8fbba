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

TEST(Input, ClearWheelDropsAPendingNotch) {
    CInput in;
    in.Create();
    in.OnWheel(2);
    in.PollMouse();
    in.ClearWheel();
    EXPECT_EQ(in.Wheel(), 0);
}

}  // namespace
