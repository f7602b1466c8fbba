/*
 * Tests CADV::TestClick, which answers whether this frame's input decides (kind 0 or -1) or
 * cancels (kind 1). It takes an optional four-number area that limits which input may answer. The
 * Click fixture pairs a heap-held game object with a real CInput: keys are pushed with OnKey and
 * then polled, while the click flags, cursor and pointer-inside flag are set directly. Each case
 * builds a fresh fixture, so no consumed key carries over. A last test checks how one Frame step
 * with a pointer override sets PointerInside from the window-mode copy.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/Adv.h"
#include "input/CInput.h"

namespace {

// Key codes in the form CInput::OnKey and KeyPressed take them.
constexpr int kEscape = 0x01, kBackspace = 0x0E, kReturn = 0x1C, kLAlt = 0x38, kSpace = 0x39,
              kPadEnter = 0x9C, kRAlt = 0xB8;

using Rect = std::array<std::int32_t, 4>;

// A game object with a real input object: keys go down and are polled, the
// click flags and pointer are set as the dispatcher would set them.
struct Click {
    CInput input;
    // The game object is megabytes large (the scene's tiles): never on the stack.
    std::unique_ptr<CADV> owned = std::make_unique<CADV>();
    CADV& adv = *owned;
    // Attach gets only the input, with null for the first two objects. The window is made active
    // and the pointer placed inside at 400,300, so by default neither guard blocks an answer.
    Click() {
        input.Create();
        adv.Attach(nullptr, nullptr, &input);
        adv.SetWindowActive(true);
        adv.PointerInside = true;
        adv.CursorX = 400;
        adv.CursorY = 300;
    }
    void Press(const std::vector<int>& keys) {
        for (int k : keys) input.OnKey(k, true);
        // Polling once, after all keys are down, makes every one of them pending for TestClick
        // together.
        input.PollKeyboard();
    }
    bool Test(int kind, const std::optional<Rect>& rect) {
        // An absent area is passed as a null pointer.
        return adv.TestClick(kind, rect ? rect->data() : nullptr);
    }
};

const std::optional<Rect> kNone;
// {0,0,-1,-1} lets only the mouse answer, and {-1,-1,0,0} lets only keys answer. The box
// {100,100,200,200} limits clicks to its interior.
const std::optional<Rect> kMouseOnly = Rect{0, 0, -1, -1};
const std::optional<Rect> kKeysOnly = Rect{-1, -1, 0, 0};
const std::optional<Rect> kBox = Rect{100, 100, 200, 200};

TEST(TestClick, DecideAndCancelByRectangle) {
    // Kinds 0 and -1 decide on a left click, Return, Space or keypad Enter. Kind 1 cancels on a
    // right click or Escape, and on Backspace only under the keys-only area. Kinds 2 and -2 never
    // answer. A click counts only with the pointer inside, and in the box only strictly inside:
    // 100 or 200 on either axis is out, while 199,101 is in. Keys still answer with the pointer
    // outside, even under the mouse-only area. Four -1 values act as mouse only.
    struct Case {
        const char* what;
        int kind;
        std::optional<Rect> rect;
        bool inside;  // pointer-inside flag
        int x, y;
        bool left, right;
        std::vector<int> keys;
        bool expected;
    } cases[] = {
        {"click anywhere", 0, kNone, true, 5, 5, true, false, {}, true},
        {"kind -1 decides too", -1, kNone, true, 5, 5, true, false, {}, true},
        {"nothing happened", 0, kNone, true, 5, 5, false, false, {}, false},
        {"click outside the area", 0, kNone, false, -5, 5, true, false, {}, false},
        {"Return outside the area", 0, kNone, false, -5, 5, false, false, {kReturn}, true},
        {"right click outside the area", 1, kNone, false, 900, 5, false, true, {}, false},
        {"Escape outside the area", 1, kNone, false, 900, 5, false, false, {kEscape}, true},
        {"Space", 0, kNone, true, 5, 5, false, false, {kSpace}, true},
        {"keypad Enter", 0, kNone, true, 5, 5, false, false, {kPadEnter}, true},
        {"right click cancels", 1, kNone, true, 5, 5, false, true, {}, true},
        {"left click does not cancel", 1, kNone, true, 5, 5, true, false, {}, false},
        {"right click does not decide", 0, kNone, true, 5, 5, false, true, {}, false},
        {"Escape cancels", 1, kNone, true, 5, 5, false, false, {kEscape}, true},
        {"Backspace does not cancel", 1, kNone, true, 5, 5, false, false, {kBackspace}, false},
        {"mouse only: click", 0, kMouseOnly, true, 5, 5, true, false, {}, true},
        {"mouse only: Return", 0, kMouseOnly, true, 5, 5, false, false, {kReturn}, false},
        {"mouse only: Space", 0, kMouseOnly, true, 5, 5, false, false, {kSpace}, false},
        {"mouse only: right click", 1, kMouseOnly, true, 5, 5, false, true, {}, true},
        {"mouse only: Escape", 1, kMouseOnly, true, 5, 5, false, false, {kEscape}, false},
        {"mouse only, pointer outside: Return",
         0,
         kMouseOnly,
         false,
         -1,
         5,
         false,
         false,
         {kReturn},
         true},
        {"keys only: click", 0, kKeysOnly, true, 5, 5, true, false, {}, false},
        {"keys only: Space", 0, kKeysOnly, true, 5, 5, false, false, {kSpace}, true},
        {"keys only: right click", 1, kKeysOnly, true, 5, 5, false, true, {}, false},
        {"keys only: Backspace", 1, kKeysOnly, true, 5, 5, false, false, {kBackspace}, true},
        {"keys only: Escape", 1, kKeysOnly, true, 5, 5, false, false, {kEscape}, true},
        {"both -1 pairs: mouse only wins",
         0,
         Rect{-1, -1, -1, -1},
         true,
         5,
         5,
         false,
         false,
         {kSpace},
         false},
        {"box: click inside", 0, kBox, true, 150, 150, true, false, {}, true},
        {"box: click near corner", 0, kBox, true, 199, 101, true, false, {}, true},
        {"box: click on left edge", 0, kBox, true, 100, 150, true, false, {}, false},
        {"box: click on right edge", 0, kBox, true, 200, 150, true, false, {}, false},
        {"box: click on top edge", 0, kBox, true, 150, 100, true, false, {}, false},
        {"box: click on bottom edge", 0, kBox, true, 150, 200, true, false, {}, false},
        {"box: click outside, Space", 0, kBox, true, 50, 50, true, false, {kSpace}, true},
        {"box: right click inside", 1, kBox, true, 150, 150, false, true, {}, true},
        {"box: right click outside", 1, kBox, true, 250, 150, false, true, {}, false},
        {"box: Backspace", 1, kBox, true, 150, 150, false, false, {kBackspace}, false},
        {"kind 2", 2, kNone, true, 5, 5, true, true, {kSpace, kEscape}, false},
        {"kind -2", -2, kNone, true, 5, 5, true, true, {kSpace, kEscape}, false},
    };
    // Each case overrides the fixture's default pointer state and click flags before its keys are
    // polled.
    for (const Case& c : cases) {
        Click t;
        t.adv.PointerInside = c.inside;
        t.adv.CursorX = c.x;
        t.adv.CursorY = c.y;
        t.adv.LeftClick = c.left;
        t.adv.RightClick = c.right;
        t.Press(c.keys);
        EXPECT_EQ(t.Test(c.kind, c.rect), c.expected) << c.what;
    }
}

TEST(TestClick, GuardsComeFirst) {
    // These guards win over any input. Alt held with Return blocks, an inactive window blocks, and
    // an open confirmation blocks kinds 0 and 1 but not kind -1. Both click flags are set, so a
    // case that gets past the guards answers by click; "Alt alone" decides through the left click.
    struct Case {
        const char* what;
        int kind;
        bool active;
        bool confirm;
        std::vector<int> keys;
        bool expected;
    } cases[] = {
        {"left Alt with Return", 0, true, false, {kLAlt, kReturn}, false},
        {"right Alt with Return", 0, true, false, {kRAlt, kReturn}, false},
        {"Alt alone does not block", 0, true, false, {kLAlt}, true},
        {"window inactive", 0, false, false, {}, false},
        {"confirmation open, decide", 0, true, true, {}, false},
        {"confirmation open, cancel", 1, true, true, {}, false},
        {"confirmation open, kind -1", -1, true, true, {}, true},
    };
    for (const Case& c : cases) {
        Click t;
        t.adv.SetWindowActive(c.active);
        // Asking the quit question opens the confirmation box that the guard checks.
        if (c.confirm) t.adv.Confirm.Ask(screens::ConfirmBox::Question::Quit);
        t.adv.LeftClick = true;
        t.adv.RightClick = true;
        t.Press(c.keys);
        EXPECT_EQ(t.Test(c.kind, kNone), c.expected) << c.what;
    }
}

TEST(TestClick, OnlyTheAnsweringKeyIsConsumed) {
    Click t;
    // With Space and Return both pending, each call consumes one answering key: Space first, then
    // Return. After that nothing is left, so the third call fails.
    t.Press({kSpace, kReturn});
    EXPECT_TRUE(t.Test(0, kNone));
    EXPECT_FALSE(t.input.KeyPressed(kSpace)) << "Space answered first";
    EXPECT_TRUE(t.Test(0, kNone)) << "Return is still pending";
    EXPECT_FALSE(t.Test(0, kNone));

    Click e;
    e.Press({kEscape, kBackspace});
    // Under the keys-only area, Escape cancels and is consumed. The pending Backspace, which could
    // also cancel there, is still reported as pressed.
    EXPECT_TRUE(e.Test(1, kKeysOnly));
    EXPECT_TRUE(e.input.KeyPressed(kBackspace)) << "Escape answered; Backspace untouched";
}

TEST(TestClick, ClickFlagsAreNotConsumed) {
    Click t;
    t.adv.LeftClick = true;
    // The same left click answers two calls in a row, and LeftClick is still set after both.
    EXPECT_TRUE(t.Test(0, kNone));
    EXPECT_TRUE(t.Test(0, kMouseOnly));
    EXPECT_TRUE(t.adv.LeftClick);
}

}  // namespace

namespace {

// The pointer area is tested only when the window-mode copy of system.dat
// says windowed; the window-mode setting (changed by display switches) has
// no say. With the copy saying full screen the pointer always counts as
// inside.
TEST(DispatcherPointer, AreaFollowsTheWindowModeCopyOnly) {
    // With the copy windowed, 0,0 and 799,599 are inside, while 800 on x, 600 on y or -1 on either
    // axis are outside: an 800 by 600 area from the origin. The cursor keeps the given position
    // even when it lies outside.
    struct Case {
        int x, y;
        bool windowModeCopy;
        std::uint8_t windowModeSetting;
        bool inside;
    } cases[] = {
        {0, 0, true, 1, true},       {799, 599, true, 1, true}, {800, 10, true, 1, false},
        {10, 600, true, 1, false},   {-1, 10, true, 1, false},  {10, -1, true, 1, false},
        {-112, -84, true, 0, false},  // a switch to full screen leaves the copy windowed
        {-112, -84, false, 0, true},  // copy full screen: the bars count as inside
        {900, 700, false, 1, true},   // a switch back to a window changes nothing
        {400, 300, false, 0, true},
    };
    for (const Case& c : cases) {
        CInput input;
        input.Create();
        auto owned = std::make_unique<CADV>();
        CADV& adv = *owned;
        adv.Attach(nullptr, nullptr, &input);
        adv.WindowModeCopy = c.windowModeCopy;
        adv.System.windowMode = c.windowModeSetting;
        // The override places the pointer. One Frame(16) step then lets the game object set
        // PointerInside and the cursor from it.
        adv.SetPointerOverride(c.x, c.y);
        adv.Frame(16);
        EXPECT_EQ(adv.PointerInside, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(adv.CursorX, c.x);
        EXPECT_EQ(adv.CursorY, c.y);
    }
}

}  // namespace
