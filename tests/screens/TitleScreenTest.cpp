// The title's menu on its own, through a host of the test's making: which
// request each row makes, by keys or the mouse, and when. Its pictures,
// music and the fade's drawing are covered end to end
// (tests/e2e/TitleE2ETest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"

#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "screens/TitleScreen.h"

namespace {

namespace key = platform::key;

using screens_test::FakeHost;
using Requests = std::vector<std::string>;

// The row's centre on the screen: rows are 36 pixels apart from y 224.
screens::FramePointer OnRow(int row, bool click) {
    return {100, 224 + 36 * row + 12, click, false};
}

// A title showing its menu (the first frame draws the picture and enters
// the menu), then the frames: each a key (0 the decide key, -1 none).
struct Title {
    screens::TitleScreen screen;
    FakeHost host;

    Title() {
        host.pointer = {700, 100, false, false};  // over no row
        Frame(-1);
    }
    void Frame(int frameKey) {
        host.keys.clear();
        host.decide = frameKey == 0;
        if (frameKey > 0) host.keys.insert(frameKey);
        screen.Update(host, host, host, 16);
    }
};

TEST(TitleScreen, EachRowLeadsWhereItSays) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        Requests requests;
    };
    // The highlight starts on the first row; Down and Up wrap.
    const Case cases[] = {
        {"Down, decide: load", {key::Down, 0}, {"load"}},
        {"Up from the first row, decide: quit", {key::Up, 0}, {"quit"}},
        {"Up, Down wraps back to the first row, then Up twice",
         {key::Up, key::Down, key::Up, key::Up, 0},
         {"config"}},
        // The galleries and the sound mode open on the frame after the
        // choice, the title waiting again.
        {"CG gallery", {key::Down, key::Down, 0, -1}, {"cg"}},
        {"memories", {key::Down, key::Down, key::Down, 0, -1}, {"memories"}},
        {"sound mode", {key::Up, key::Up, key::Up, 0, -1}, {"sound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Title title;
        for (int k : c.keys) title.Frame(k);
        EXPECT_EQ(title.host.titleRequests, c.requests);
        EXPECT_LE(title.screen.State(), 21);
    }
}

TEST(TitleScreen, AClickChoosesTheRowUnderTheCursorOnly) {
    Title title;
    title.host.pointer = OnRow(5, true);
    title.Frame(-1);
    EXPECT_EQ(title.host.titleRequests, Requests{"config"});
    // Rows 7 and 8 lie below the items: a click there does nothing.
    Title below;
    below.host.pointer = OnRow(7, true);
    below.Frame(-1);
    EXPECT_TRUE(below.host.titleRequests.empty());
}

TEST(TitleScreen, ANewGameStartsOnceTheFadeIsOver) {
    Title title;
    title.Frame(0);  // the first row: a new game
    EXPECT_EQ(title.screen.State(), 22);
    // 0.512 a millisecond: past 256 on the 32nd frame of 16 ms.
    for (int frame = 1; frame < 32; ++frame) title.Frame(-1);
    EXPECT_TRUE(title.host.titleRequests.empty());
    title.Frame(-1);
    EXPECT_EQ(title.host.titleRequests, Requests{"new game SCP\\startup.scp"});
}

TEST(TitleScreen, HeldOrRefusedInputChoosesNothing) {
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not accepted");
        Title title;
        title.host.held = held;
        title.host.accepted = false;
        title.host.pointer = OnRow(1, true);
        title.Frame(0);
        title.Frame(key::Down);
        EXPECT_TRUE(title.host.titleRequests.empty());
        std::vector<input::ButtonRect> rects;
        title.screen.ButtonRects(&rects);
        EXPECT_EQ(rects.size(), 7u);  // the menu is shown all the same
    }
}

// Self-voicing names the lit item, which the pointer or the keys chose, by
// the words of what it leads to; the rows are pictures.
TEST(TitleScreen, SpokenFocusNamesTheLitItem) {
    struct Case {
        const char* what;
        std::vector<screens::FramePointer> pointers;  // a frame each, before the keys
        std::vector<int> keys;
        const char* spoken;
    };
    const screens::FramePointer away{700, 100, false, false};
    const Case cases[] = {
        {"the highlight starts on the first row", {}, {}, "はじめから"},
        {"Down: the load row", {}, {key::Down}, "つづきから"},
        {"Up from the first row wraps to quit", {}, {key::Up}, "終了"},
        {"the pointer on the fourth row", {OnRow(3, false)}, {}, "回想モード"},
        {"the pointer on the sixth row", {OnRow(5, false)}, {}, "設定"},
        {"the pointer moved off the menu keeps the row lit",
         {OnRow(4, false), away},
         {},
         "サウンドモード"},
        {"a key after the pointer moves on from its row",
         {OnRow(2, false)},
         {key::Down},
         "回想モード"},
        {"the pointer below the items lights nothing", {OnRow(8, false)}, {}, ""},
        {"the new game's fade takes no input", {}, {0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Title title;
        for (const screens::FramePointer& p : c.pointers) {
            title.host.pointer = p;
            title.Frame(-1);
        }
        for (int k : c.keys) title.Frame(k);
        EXPECT_EQ(title.screen.SpokenFocus(title.host), c.spoken);
    }
    // Before the menu shows, nothing is lit; the row's words come in the
    // translation shown.
    screens::TitleScreen fresh;
    FakeHost host;
    EXPECT_EQ(fresh.SpokenFocus(host), "");
    Title title;
    title.host.translations[{"engine", platform::Sjis("はじめから")}] = "New game";
    EXPECT_EQ(title.screen.SpokenFocus(title.host), "New game");
}

}  // namespace
