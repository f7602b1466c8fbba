// The sound mode screen on its own, through a host of the test's making: no
// game object, window or device. What the screen asks of the game is only
// the frame's input and the way back to the title, so its key and pointer
// handling can be read here directly; drawing and playing are covered end
// to end (tests/e2e/SoundModeE2ETest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "TestSupport.h"

#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "screens/SoundModeScreen.h"

namespace {

namespace key = platform::key;

using screens_test::FakeHost;

// Feeds the frames one by one: each is a key pressed in it, or 0 for the
// decide key.
int TitleReturnsAfter(const std::vector<int>& frames, void (*adjust)(FakeHost&) = nullptr) {
    screens::SoundModeScreen screen;
    FakeHost host;
    for (int frameKey : frames) {
        host.NextFrame(frameKey);
        if (adjust) adjust(host);
        screen.Input(host, host);
    }
    return host.titleReturns;
}

TEST(SoundModeScreen, LeavesByCancelOrTheBackButtonOnlyWhenInputIsAccepted) {
    struct Case {
        const char* what;
        std::vector<int> frames;
        void (*adjust)(FakeHost&);
        int returns;
    };
    const Case cases[] = {
        {"Escape", {key::Escape}, nullptr, 1},
        {"Escape while a confirmation holds the input",
         {key::Escape},
         [](FakeHost& h) { h.held = true; },
         0},
        {"Escape while the window is not active",
         {key::Escape},
         [](FakeHost& h) { h.accepted = false; },
         0},
        {"a right click in the window",
         {key::Up},
         [](FakeHost& h) { h.pointer.rightClick = true; },
         1},
        {"a right click outside the window",
         {key::Up},
         [](FakeHost& h) {
             h.pointer = {900, 300, false, true};
         },
         0},
        // The keys walk previous, play, stop, next and back, wrapping.
        {"Left from the first button reaches back", {key::Left, 0}, nullptr, 1},
        {"Right four times reaches back",
         {key::Right, key::Right, key::Right, key::Right, 0},
         nullptr,
         1},
        {"Right five times wraps to previous",
         {key::Right, key::Right, key::Right, key::Right, key::Right, 0},
         nullptr,
         0},
        {"decide on the first button steps, it does not leave", {0}, nullptr, 0},
        {"a click on the back button",
         {key::Up},
         [](FakeHost& h) {
             h.pointer = {740, 540, true, false};
         },
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleReturnsAfter(c.frames, c.adjust), c.returns) << c.what;
}

TEST(SoundModeScreen, ArrowKeysLeadUntilTheCursorMoves) {
    // Right from the back button's hover (the cursor on it) moves to the
    // previous button, and the cursor resting on the back button does not
    // take the hover back; once the cursor moves onto it again, it does.
    screens::SoundModeScreen screen;
    FakeHost host;
    host.pointer = {740, 540, false, false};
    screen.Input(host, host);  // hovers back
    host.keys = {key::Right};
    screen.Input(host, host);  // the keys choose previous
    host.keys.clear();
    host.decide = true;
    screen.Input(host, host);  // the cursor rests: previous is decided
    EXPECT_EQ(host.titleReturns, 0);
    host.pointer = {741, 540, false, false};
    host.decide = true;
    screen.Input(host, host);  // the cursor moved: back is hovered and decided
    EXPECT_EQ(host.titleReturns, 1);
}

// Self-voicing says the selected track's title as the list shows it and the
// hovered player button, or the back button.
TEST(SoundModeScreen, SpokenFocusSaysTheSelectedTrackAndTheHoveredButton) {
    testsupport::TempDir dir;
    PackWriter writer;
    std::string error;
    const std::string list = platform::Sjis("海辺の夕暮れ,seaside.ogg\r\nおわりに,ending.ogg\r\n");
    ASSERT_TRUE(writer.Add("CONFIG\\SOUNDMODE.TXT", {list.begin(), list.end()}, &error)) << error;
    ASSERT_TRUE(writer.WriteFile(dir.path() / "system.pkd", &error)) << error;
    PackArchive pack;
    ASSERT_TRUE(pack.Open((dir.path() / "system.pkd").string()));

    struct Case {
        const char* what;
        std::vector<int> keys;
        screens::FramePointer pointer;
        const char* spoken;
    };
    const screens::FramePointer away{400, 300, false, false};
    const Case cases[] = {
        {"the first track and the previous button", {}, away, "海辺の夕暮れ, 前の曲"},
        {"Down selects the next track", {key::Down}, away, "おわりに, 前の曲"},
        {"Right hovers play", {key::Right}, away, "海辺の夕暮れ, 再生"},
        {"Left from the first button reaches back", {key::Left}, away, "戻る"},
        {"the pointer on stop", {}, {420, 540, false, false}, "海辺の夕暮れ, 停止"},
        {"the pointer on next", {}, {500, 540, false, false}, "海辺の夕暮れ, 次の曲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::SoundModeScreen screen;
        screen.ReadTracks(&pack);
        FakeHost host;
        host.pointer = c.pointer;
        screen.Input(host, host);
        for (int k : c.keys) {
            host.NextFrame(k);
            screen.Input(host, host);
        }
        EXPECT_EQ(screen.SpokenFocus(host), c.spoken);
    }
    // The title in the translation the list is drawn in; without a list,
    // the button alone.
    screens::SoundModeScreen screen;
    screen.ReadTracks(&pack);
    FakeHost host;
    host.translations[{"sound mode", platform::Sjis("海辺の夕暮れ")}] = "Dusk by the Sea";
    EXPECT_EQ(screen.SpokenFocus(host), "Dusk by the Sea, 前の曲");
    screens::SoundModeScreen empty;
    EXPECT_EQ(empty.SpokenFocus(host), "前の曲");
}

}  // namespace
