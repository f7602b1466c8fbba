// The save/load screen on its own, through a host of the test's making. The
// save folder of the test holds no slot, so every cell is empty: the table
// checks which slot the keys and clicks choose and where the screen goes,
// and that an empty slot is never loaded. The slots' files, thumbnails, the
// overwrite question and loading a real save are covered end to end
// (tests/e2e/SaveLoadE2ETest.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"

#include "platform/KeyCodes.h"
#include "screens/SaveLoadScreen.h"

namespace {

namespace key = platform::key;

using screens_test::FakeHost;

// A frame: a key pressed in it (0 the decide key, -1 none) and where the
// pointer is, with a left or right click.
struct Frame {
    int key = -1;
    screens::FramePointer pointer{0, 0, false, false};
};

constexpr screens::FramePointer Click(int x, int y) {
    return {x, y, true, false};
}

void Play(screens::SaveLoadScreen& screen, FakeHost& host, const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
        host.keys.clear();
        host.decide = frame.key == 0;
        if (frame.key > 0) host.keys.insert(frame.key);
        host.pointer = frame.pointer;
        screen.Input(host, host, host, host);
        screen.Update(host, host, host, 16);
    }
}

TEST(SaveLoadScreen, SavingTakesTheChosenCellsSlotOrLeaves) {
    struct Case {
        const char* what;
        int returnMode;
        std::vector<Frame> frames;
        std::vector<int> saved;
        int returnedTo;
    };
    const Case cases[] = {
        {"a click on the third cell of the first page", 2, {{-1, Click(60, 300)}}, {2}, -1},
        {"a click on the right cell of the second page",
         2,
         {{-1, Click(620, 520)}, {-1, Click(420, 150)}},
         {6},
         -1},
        {"Page Down twice, Down and the decide key",
         2,
         {{key::PageDown}, {key::PageDown}, {key::Down}, {0}},
         {12},
         -1},
        {"Up from the first cell wraps to the bottom row",
         2,
         {{key::Down}, {key::Up}, {key::Up}, {0}},
         {4},
         -1},
        {"a cell of the fifth page holds no slot",
         2,
         {{-1, Click(712, 520)}, {-1, Click(60, 150)}},
         {},
         -1},
        {"Escape goes back to the story", 2, {{key::Escape}}, {}, 2},
        {"the back button goes back to the title", 6, {{-1, Click(740, 540)}}, {}, 6},
        {"a right click goes back", 2, {{-1, {400, 300, false, true}}}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::SaveLoadScreen screen;
        FakeHost host;
        screen.Open(host, c.returnMode, true);
        Play(screen, host, c.frames);
        EXPECT_EQ(host.savedSlots, c.saved);
        EXPECT_EQ(host.returnedToMode, c.returnedTo);
        // Saved from the story, the thumbnail shows the story drawn again.
        for (bool redrawn : host.storyRedrawn) EXPECT_EQ(redrawn, c.returnMode == 2);
    }
}

TEST(SaveLoadScreen, AnEmptySlotIsNeverLoadedAndTheScreenStays) {
    screens::SaveLoadScreen screen;
    FakeHost host;
    screen.Open(host, 6, false);
    Play(screen, host, {{-1, Click(60, 150)}, {0}});
    EXPECT_TRUE(host.loadedSlots.empty());
    EXPECT_TRUE(host.savedSlots.empty());
    EXPECT_EQ(host.returnedToMode, -1);
}

TEST(SaveLoadScreen, HeldInputChangesNothing) {
    screens::SaveLoadScreen screen;
    FakeHost host;
    screen.Open(host, 2, true);
    host.held = true;
    Play(screen, host, {{-1, Click(60, 150)}, {key::Escape}, {0}});
    EXPECT_TRUE(host.savedSlots.empty());
    EXPECT_EQ(host.returnedToMode, -1);
}

}  // namespace
