// The text history on its own, through a host of the test's making: which
// page each key shows, when it leaves and puts the current page back, and
// when it jumps. The pages' text in the window and the rollback itself are
// covered end to end (tests/e2e) and in tests/script/TextHistoryJumpTest.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"

#include "platform/KeyCodes.h"
#include "screens/TextHistoryScreen.h"

namespace {

namespace key = platform::key;

using screens_test::FakeHost;

constexpr int kPageUp = 0xC9, kPageDown = 0xD1;
constexpr int kFrameMs = 16;

// A story of five pages with the history opened over it (the story's mode
// 2), its buttons slid in.
struct History {
    screens::TextHistoryScreen screen;
    FakeHost host;

    explicit History(std::vector<int> jumpable = {}) {
        host.pageCount = 5;
        host.jumpablePages = {jumpable.begin(), jumpable.end()};
        host.pointer = {100, 100, false, false};
        entered = screen.Enter(host, 2);
        for (int frame = 0; frame < 100 && screen.Sliding(); ++frame) Frame(-1);
    }
    // One frame with the key pressed in it (0 the decide key, -1 none).
    void Frame(int frameKey) {
        host.keys.clear();
        host.decide = frameKey == 0;
        if (frameKey > 0) host.keys.insert(frameKey);
        screen.Update(host, host, host, host, kFrameMs);
    }
    bool entered = false;
};

TEST(TextHistoryScreen, OpensOnThePreviousPageAndPagesUntilItLeaves) {
    FakeHost alone;
    alone.pageCount = 1;
    screens::TextHistoryScreen none;
    EXPECT_FALSE(none.Enter(alone, 2)) << "no earlier page";
    EXPECT_EQ(alone.pagesKept, 0);

    History history;
    ASSERT_TRUE(history.entered);
    EXPECT_EQ(history.host.pagesKept, 1);
    EXPECT_EQ(history.host.pagesShown, std::vector<int>{3});
    const struct {
        int key;
        int shown;
    } steps[] = {{kPageUp, 2},   {key::Up, 1},   {kPageUp, 0},   {kPageUp, 0},
                 {key::Down, 1}, {kPageDown, 2}, {kPageDown, 3}, {key::Down, 3}};
    for (const auto& step : steps) {
        history.Frame(step.key);
        EXPECT_EQ(history.screen.Shown(), step.shown);
    }
    EXPECT_EQ(history.host.returnedToMode, -1);
    // Page Down on the last page leaves for the story, the page put back.
    history.Frame(kPageDown);
    EXPECT_EQ(history.host.returnedToMode, 2);
    EXPECT_EQ(history.host.pagesPutBack, 1);
}

TEST(TextHistoryScreen, JumpsOnlyToAPageShownWithRollbackOn) {
    struct Case {
        const char* what;
        std::vector<int> jumpable;
        bool jumpWorks;
        std::vector<int> keys;
        std::vector<int> jumps;
        int returnedTo;
    };
    const Case cases[] = {
        {"Left and decide on a page with rollback", {3}, true, {key::Left, 0}, {3}, -1},
        {"Left does nothing without: decide goes back", {}, true, {key::Left, 0}, {}, 2},
        {"a page whose script is gone keeps the history open", {3}, false, {key::Left, 0}, {3}, -1},
        {"Escape leaves", {3}, true, {key::Escape}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        History history(c.jumpable);
        history.host.jumpWorks = c.jumpWorks;
        for (int k : c.keys) history.Frame(k);
        EXPECT_EQ(history.host.jumpsAsked, c.jumps);
        // A jump enters the story itself (the host's JumpTo); leaving goes
        // back to the opener.
        EXPECT_EQ(history.host.returnedToMode, c.returnedTo);
    }
}

// Self-voicing says the chosen control once the buttons stand; the pages
// are spoken with the story.
TEST(TextHistoryScreen, SpokenFocusSaysTheChosenControl) {
    struct Case {
        const char* what;
        std::vector<int> jumpable;
        std::vector<int> keys;
        screens::FramePointer pointer;
        const char* spoken;
    };
    const screens::FramePointer away{100, 100, false, false};
    const Case cases[] = {
        {"back is chosen at first", {}, {}, away, "戻る"},
        {"Left on a page that can be jumped back to", {3}, {key::Left}, away, "このページから再開"},
        {"Left on a page that cannot", {}, {key::Left}, away, "戻る"},
        {"the scroll bar's upper arrow", {}, {-1}, {760, 446, false, false}, "前のページ"},
        {"its lower arrow", {}, {-1}, {760, 533, false, false}, "次のページ"},
        {"its thumb", {}, {-1}, {765, 480, false, false}, "スクロールバー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        History history(c.jumpable);
        history.host.pointer = c.pointer;
        for (int k : c.keys) history.Frame(k);
        EXPECT_EQ(history.screen.SpokenFocus(history.host), c.spoken);
    }
    // Nothing while the buttons slide in.
    FakeHost host;
    host.pageCount = 5;
    screens::TextHistoryScreen sliding;
    ASSERT_TRUE(sliding.Enter(host, 2));
    EXPECT_EQ(sliding.SpokenFocus(host), "");
}

}  // namespace
