// The configuration screen on its own, through a host of the test's making:
// what the keys of keyboard-only play store in the settings block, what
// they ask of the game beyond it (a display switch, the text style, writing
// system.dat), and where leaving goes. The mouse, the pictures and the live
// effect of each setting are covered end to end (tests/e2e/ConfigE2ETest.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "platform/KeyCodes.h"
#include "screens/ConfigScreen.h"

namespace {

namespace key = platform::key;
using screens_test::FakeHost;

constexpr int kTab = 0x0F;
constexpr int kDecide = 0;

// Opens the screen, then feeds one key a frame (kDecide for the decide key).
void Play(screens::ConfigScreen& screen, FakeHost& host, int returnMode,
          const std::vector<int>& frames) {
    screen.Open(host, returnMode, host.pointer);
    for (int frameKey : frames) {
        host.NextFrame(frameKey);
        screen.Input(host, host, host);
    }
}

TEST(ConfigScreen, ArrowKeysAndDecideStoreAndApplyTheFocusedSetting) {
    // The first arrow key only shows the focus on the first row; entering a
    // row focuses the button of its stored value.
    struct Case {
        const char* what;
        std::vector<int> frames;
        void (*check)(const FakeHost&);
    };
    const Case cases[] = {
        {"text speed one step up: row 1, from its stored 5",
         {key::Down, key::Down, key::Right, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.system.textSpeed, 6); }},
        {"Left stays at a row's first button",
         {key::Down, key::Down, key::Left, key::Left, key::Left, key::Left, key::Left, key::Left,
          key::Left, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.system.textSpeed, 0); }},
        {"the text style goes to the message window too",
         {key::Down, key::Down, key::Down, key::Right, kDecide},
         [](const FakeHost& h) {
             EXPECT_EQ(h.system.textStyle, 2);
             EXPECT_EQ(h.textStyle, 2);
         }},
        // Up from the first row reaches the back button, then the last row.
        {"the effect speed buttons store none, normal, fast as 2, 0, 1",
         {key::Up, key::Up, key::Up, key::Left, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.system.effectSpeed, 2); }},
        {"the shown display mode's button switches nothing",
         {key::Down, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.displaySwitches, 0); }},
        {"the other display mode's button asks for a switch",
         {key::Down, key::Right, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.displaySwitches, 1); }},
        {"Tab shows the volumes: the music's step",
         {kTab, key::Left, key::Left, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.system.musicVolume, 6); }},
        {"nothing is written before leaving",
         {key::Down, key::Down, key::Right, kDecide},
         [](const FakeHost& h) { EXPECT_EQ(h.saves, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::ConfigScreen screen;
        FakeHost host;
        Play(screen, host, 6, c.frames);
        c.check(host);
        EXPECT_EQ(host.returnedToMode, -1);
    }
}

TEST(ConfigScreen, LeavingWritesTheSettingsAndReturnsToTheOpener) {
    struct Case {
        const char* what;
        int opener;
        std::vector<int> frames;
        int returnsTo;
    };
    const Case cases[] = {
        {"Escape from the title", 6, {key::Escape}, 6},
        {"Escape from the story", 2, {key::Escape}, 2},
        {"an opener with no handlers goes to the title", 5, {key::Escape}, 6},
        // Up from the first row reaches the back button.
        {"the back button by the keys", 2, {key::Down, key::Up, kDecide}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::ConfigScreen screen;
        FakeHost host;
        Play(screen, host, c.opener, c.frames);
        EXPECT_EQ(host.returnedToMode, c.returnsTo);
        EXPECT_EQ(host.saves, 1);
    }
}

TEST(ConfigScreen, HeldOrRefusedInputChangesNothing) {
    for (bool held : {true, false}) {
        screens::ConfigScreen screen;
        FakeHost host;
        host.held = held;
        host.accepted = false;
        Play(screen, host, 6, {key::Down, key::Down, key::Right, kDecide, key::Escape});
        EXPECT_EQ(host.system.textSpeed, 5) << held;
        EXPECT_EQ(host.returnedToMode, -1) << held;
        EXPECT_EQ(host.saves, 0) << held;
    }
}

// Self-voicing says the hovered or focused button with its row's label and
// whether it holds the stored value, a tab with whether it is shown, or the
// back button; a click that stores the value changes what is said.
TEST(ConfigScreen, SpokenFocusSaysTheButtonAndWhetherItIsStored) {
    struct Frame {
        int key;  // kDecide, -1 none
        screens::FramePointer pointer;
    };
    const screens::FramePointer away{400, 300, false, false};
    const screens::FramePointer onSpeed3{220, 130, false, false},
        clickSpeed3{220, 130, true, false};
    const screens::FramePointer onTab1{730, 200, false, false}, clickTab1{730, 200, true, false};
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        const char* spoken;
        bool windowed = true;
    };
    const Case cases[] = {
        {"nothing under the pointer", {{-1, away}}, ""},
        {"the pointer on the text speed's third button",
         {{-1, onSpeed3}},
         "テキスト表示スピード, 3"},
        {"a click stores it",
         {{-1, clickSpeed3}, {-1, onSpeed3}},
         "テキスト表示スピード, 3, 選択中"},
        {"the first arrow key shows the focus on the display row",
         {{key::Down, away}},
         "ウィンドウモード/フルスクリーンの切り替え, ウィンドウモード, 選択中"},
        {"in full screen",
         {{key::Down, away}},
         "ウィンドウモード/フルスクリーンの切り替え, フルスクリーン, 選択中",
         false},
        {"the text speed's row, one button right of the stored one",
         {{key::Down, away}, {key::Down, away}, {key::Right, away}},
         "テキスト表示スピード, 7"},
        {"Up from the first row: the back button", {{key::Down, away}, {key::Up, away}}, "戻る"},
        {"the pointer on the back button", {{-1, {740, 540, false, false}}}, "戻る"},
        {"the pointer on the other tab", {{-1, onTab1}}, "音量設定"},
        {"a click shows it", {{-1, clickTab1}, {-1, onTab1}}, "音量設定, 選択中"},
        {"Tab: the music volume's stored step", {{kTab, away}}, "ＢＧＭ音量, 8, 選択中"},
        {"the music volume's first button",
         {{kTab, away}, {-1, {60, 66, false, false}}},
         "ＢＧＭ音量, ＯＦＦ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::ConfigScreen screen;
        FakeHost host;
        host.windowed = c.windowed;
        host.pointer = away;
        screen.Open(host, 6, host.pointer);
        for (const Frame& frame : c.frames) {
            host.NextFrame(frame.key);
            host.pointer = frame.pointer;
            screen.Input(host, host, host);
        }
        EXPECT_EQ(screen.SpokenFocus(host, host), c.spoken);
    }
}

}  // namespace
