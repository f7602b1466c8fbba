// The save/load screen on its own, through a host of the test's making. The
// save folder of the test holds no slot, so every cell is empty: the table
// checks which slot the keys and clicks choose and where the screen goes,
// and that an empty slot is never loaded. The slots' files, thumbnails, the
// overwrite question and loading a real save are covered end to end
// (tests/e2e/SaveLoadE2ETest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "TestSupport.h"

#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "resource/Dib.h"
#include "save/SaveSlots.h"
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

// The input of the frames only: the hover and the overwrite question are
// set there, and drawing the question needs a device.
void Hover(screens::SaveLoadScreen& screen, FakeHost& host, const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
        host.NextFrame(frame.key);
        host.pointer = frame.pointer;
        screen.Input(host, host, host, host);
    }
}

// Self-voicing says the screen's name and the hovered item as drawn: a cell
// with its slot and listing or the no-data text, a page button, the back
// button, the toggle by its tooltip, and the overwrite question's buttons.
TEST(SaveLoadScreen, SpokenNameAndFocusFollowTheHoveredItem) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
    // Slot 1, the first page's second cell, holds a save with a comment.
    text::SceneSnapshot record;
    text::CopyField(&record.scriptName, "SCP\\day1.scp");
    text::CopyField(&record.comment, platform::Sjis("海辺"));
    CDIB thumbnail;
    thumbnail.CreateCanvas(160, 120);
    std::string why;
    ASSERT_TRUE(save::WriteSlot(1, record, thumbnail, &why)) << why;
    // "2024/05/05(日)\n12:34:56\n\n海辺": its date and time, said apart.
    const std::string listing = platform::Utf8(save::ListSlot(1).date);
    const std::string dateAndTime =
        listing.substr(0, listing.find('\n')) + ", " +
        listing.substr(listing.find('\n') + 1, listing.find("\n\n") - listing.find('\n') - 1);
    const std::string savedCell = "スロット 2, " + dateAndTime + ", 海辺";

    struct Case {
        const char* what;
        bool saving;
        std::vector<Frame> frames;
        std::string name;
        std::string focus;
    };
    const screens::FramePointer onCell1{420, 150, false, false};
    const Case cases[] = {
        {"the first cell is hovered at first", true, {}, "セーブ画面", "スロット 1, -- NO DATA --"},
        {"the pointer on a saved cell", false, {{-1, onCell1}}, "ロード画面", savedCell},
        {"Down from the saved cell",
         false,
         {{-1, onCell1}, {key::Down, onCell1}},
         "ロード画面",
         "スロット 4, -- NO DATA --"},
        {"a page button", true, {{-1, {620, 520, false, false}}}, "セーブ画面", "ページ 2"},
        {"the page shown",
         true,
         {{-1, {585, 520, false, false}}},
         "セーブ画面",
         "ページ 1, 選択中"},
        {"a cell of the second page",
         true,
         {{-1, Click(620, 520)}, {-1, {60, 150, false, false}}},
         "セーブ画面",
         "スロット 6, -- NO DATA --"},
        {"the back button", true, {{-1, {740, 540, false, false}}}, "セーブ画面", "戻る"},
        {"the toggle says its state",
         true,
         {{-1, {60, 570, false, false}}},
         "セーブ画面",
         "セーブ時に上書き確認をします。"},
        {"the toggle clicked",
         true,
         {{-1, Click(60, 570)}, {-1, {60, 570, false, false}}},
         "セーブ画面",
         "セーブ時に上書き確認を行いません。"},
        {"a click on the saved cell asks first, on no",
         true,
         {{-1, Click(420, 150)}},
         "上書きセーブしますか？",
         "いいえ"},
        {"Left chooses yes",
         true,
         {{-1, Click(420, 150)}, {key::Left}},
         "上書きセーブしますか？",
         "はい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::SaveLoadScreen screen;
        FakeHost host;
        screen.Open(host, 2, c.saving);
        Hover(screen, host, c.frames);
        EXPECT_EQ(screen.SpokenName(host, host.system), c.name);
        EXPECT_EQ(screen.SpokenFocus(host, host.system), c.focus);
        EXPECT_TRUE(host.savedSlots.empty());
    }
    // The listing is said in the translation shown, as the cell draws it.
    screens::SaveLoadScreen screen;
    FakeHost host;
    host.translations[{"save comment", platform::Sjis("海辺")}] = "By the sea";
    host.translations[{"engine", platform::Sjis("スロット")}] = "Slot";
    screen.Open(host, 6, false);
    Hover(screen, host, {{-1, onCell1}});
    EXPECT_EQ(screen.SpokenFocus(host, host.system), "Slot 2, " + dateAndTime + ", By the sea");
}

}  // namespace
