// The story controls and the in-game menu on their own, through a host of
// the test's making: which keys and clicks open what, the menu's slide in
// and out, and the name plate and input it puts back. Their drawing is
// covered end to end (tests/e2e/MenuE2ETest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"

#include "platform/KeyCodes.h"
#include "screens/InGameMenu.h"

namespace {

namespace key = platform::key;

using screens_test::FakeHost;
using Requests = std::vector<std::string>;

constexpr int kBackSpace = 0x0E, kKey1 = 0x02, kKey2 = 0x03, kKey3 = 0x04, kKey4 = 0x05;
constexpr int kPageUp = 0xC9;
constexpr int kFrameMs = 16;

struct Story {
    screens::InGameMenu menu;
    FakeHost host;

    Story() { host.pointer = {100, 100, false, false}; }
    // One frame with the key pressed in it (0 the decide key, -1 none).
    void Frame(int frameKey) {
        host.keys.clear();
        host.decide = frameKey == 0;
        if (frameKey > 0) host.keys.insert(frameKey);
        menu.Run(host, host, host, kFrameMs);
    }
    // Frames until the menu stands still (its buttons are offered to the pad).
    int FramesToStill() {
        for (int frame = 1; frame <= 100; ++frame) {
            Frame(-1);
            std::vector<input::ButtonRect> rects;
            menu.MenuRects(&rects);
            if (!rects.empty()) return frame;
        }
        return -1;
    }
};

TEST(InGameMenu, HotKeysAndClicksOnTheControls) {
    struct Case {
        const char* what;
        int frameKey;
        screens::FramePointer pointer;
        void (*adjust)(FakeHost&);
        Requests requests;
        bool menuOpen;
    };
    const Case cases[] = {
        {"Back Space opens the menu", kBackSpace, {100, 100, false, false}, nullptr, {}, true},
        {"a click on the icon opens it", -1, {760, 420, true, false}, nullptr, {}, true},
        {"1 saves", kKey1, {100, 100, false, false}, nullptr, {"save"}, false},
        {"2 loads", kKey2, {100, 100, false, false}, nullptr, {"load"}, false},
        {"3 switches skip mode", kKey3, {100, 100, false, false}, nullptr, {"skip"}, false},
        {"4 switches auto mode", kKey4, {100, 100, false, false}, nullptr, {"auto"}, false},
        {"a click on the auto button", -1, {700, 430, true, false}, nullptr, {"auto"}, false},
        {"a click on the skip button", -1, {630, 430, true, false}, nullptr, {"skip"}, false},
        {"Page Up opens the history",
         kPageUp,
         {100, 100, false, false},
         nullptr,
         {"history"},
         false},
        {"no history without an earlier page",
         kPageUp,
         {100, 100, false, false},
         [](FakeHost& h) { h.historyAvailable = false; },
         {},
         false},
        {"nothing while the window is off",
         kBackSpace,
         {100, 100, false, false},
         [](FakeHost& h) { h.controlsShown = false; },
         {},
         false},
        {"nothing while the window fades",
         kKey1,
         {100, 100, false, false},
         [](FakeHost& h) { h.windowBusy = true; },
         {},
         false},
        {"nothing under a box",
         kBackSpace,
         {100, 100, false, false},
         [](FakeHost& h) { h.boxOpen = true; },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Story story;
        story.host.pointer = c.pointer;
        if (c.adjust) c.adjust(story.host);
        story.Frame(c.frameKey);
        EXPECT_EQ(story.host.storyRequests, c.requests);
        EXPECT_EQ(story.menu.IsOpen(), c.menuOpen);
        // A click on a control is the controls', not the text's.
        const bool onControl = c.pointer.leftClick && c.pointer.x > 600;
        EXPECT_EQ(story.menu.PointerOnControl(c.pointer.x, c.pointer.y), onControl && !c.menuOpen);
    }
}

TEST(InGameMenu, SlidesInChoosesAndSlidesOutPuttingTheNamePlateBack) {
    struct Case {
        const char* what;
        bool fullMenu;
        std::vector<int> keys;  // once the menu stands still
        Requests requests;
    };
    const Case cases[] = {
        {"Right from none: save", true, {key::Right, 0}, {"save"}},
        {"Left from none: title", true, {key::Left, 0}, {"title"}},
        {"Right twice: load", true, {key::Right, key::Right, 0}, {"load"}},
        {"a gallery script's menu starts at config", false, {key::Right, 0}, {"config"}},
        {"Left past the first button: none, the menu closes",
         false,
         {key::Right, key::Left, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Story story;
        story.menu.SetFullMenu(c.fullMenu);
        story.host.nameShown = true;
        story.Frame(kBackSpace);
        EXPECT_FALSE(story.host.nameShown);  // hidden under the menu
        // 5.12 pixels a ms from 2600 to 624 for the last button.
        EXPECT_EQ(story.FramesToStill(), 25);
        for (int k : c.keys) story.Frame(k);
        EXPECT_EQ(story.host.storyRequests, c.requests);
    }
    // Escape slides the menu out at 2.56 pixels a ms; then the name plate
    // comes back and what the player pressed meanwhile is dropped.
    Story story;
    story.host.nameShown = true;
    story.Frame(kBackSpace);
    story.FramesToStill();
    story.Frame(key::Escape);
    int frames = 0;
    while (story.menu.IsOpen() && frames < 100) {
        story.Frame(-1);
        ++frames;
    }
    EXPECT_EQ(frames, 14);
    EXPECT_TRUE(story.host.nameShown);
    EXPECT_EQ(story.host.inputDrops, 1);
}

// Self-voicing says the story's control under the pointer with its state,
// or the open menu's chosen button once the menu stands still.
TEST(InGameMenu, SpokenFocusSaysTheControlOrTheMenuButton) {
    struct Case {
        const char* what;
        screens::FramePointer pointer;
        void (*adjust)(FakeHost&);
        const char* spoken;
    };
    const Case cases[] = {
        {"the menu icon", {760, 420, false, false}, nullptr, "メニュー"},
        {"auto mode, off", {690, 430, false, false}, nullptr, "オート, オフ"},
        {"auto mode, on",
         {690, 430, false, false},
         [](FakeHost& h) { h.autoMode = true; },
         "オート, オン"},
        {"skip mode, on",
         {630, 430, false, false},
         [](FakeHost& h) { h.skipMode = true; },
         "スキップ, オン"},
        {"the text, no control", {100, 100, false, false}, nullptr, ""},
        {"the controls hidden",
         {760, 420, false, false},
         [](FakeHost& h) { h.controlsShown = false; },
         ""},
        {"a box open", {760, 420, false, false}, [](FakeHost& h) { h.boxOpen = true; }, ""},
        {"the window busy", {760, 420, false, false}, [](FakeHost& h) { h.windowBusy = true; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Story story;
        story.host.pointer = c.pointer;
        if (c.adjust) c.adjust(story.host);
        EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), c.spoken);
    }

    // The menu: nothing while it slides in or before a button is chosen,
    // then the chosen button, by the keys or the pointer.
    Story story;
    story.Frame(kBackSpace);
    EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), "");
    story.FramesToStill();
    EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), "");
    story.Frame(key::Right);
    EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), "セーブ");
    story.Frame(key::Left);
    story.Frame(key::Left);
    EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), "タイトルへ");
    story.host.pointer = {520, 420, false, false};  // the third button, 496 to 624
    story.Frame(-1);
    EXPECT_EQ(story.menu.SpokenFocus(story.host, story.host, story.host.pointer), "設定");
}

}  // namespace
