/*
 * Tests the harness's text input scripts, where each line reads "frame event arguments".
 * ParseInputLine turns one line into an InputEvent or a reason, and ParseInputScript and
 * LoadInputScript collect a whole text and prefix errors with its name and line. Player connects a
 * real CInput and game object through an InputRoute, and each Frame runs the script's BeginFrame
 * before the keyboard and mouse polls. The remaining tests cover window changes handed to the main
 * loop, click decisions through TestClick, a record-then-replay round trip through InputRecorder,
 * and the mapping between key names and game key codes in both directions.
 */
#include <gtest/gtest.h>
#include <memory>

#include <set>

#include "TestSupport.h"
#include "game/Adv.h"
#include "harness/InputRecorder.h"
#include "harness/InputRoute.h"
#include "harness/KeyNames.h"
#include "harness/ScriptedInput.h"
#include "input/CInput.h"

namespace {
using harness::InputEvent;
using Kind = InputEvent::Kind;

// Fields that an event kind does not use must stay zero or false. Key names ignore case and accept
// multiword names with or without spaces, so "Page Up" and "PageUp" both give 0xC9. Move accepts
// points off the screen, such as -20 or 700.
TEST(InputScript, GoodLines) {
    struct Case {
        const char* line;
        int frame;
        Kind kind;
        int key, x, y, button, amount;
        bool on;
    } cases[] = {
        {"1 key Return", 1, Kind::Key, 0x1C, 0, 0, 0, 0, false},
        {"7 keydown Left Ctrl", 7, Kind::KeyDown, 0x1D, 0, 0, 0, 0, false},
        {"7 keyup left ctrl", 7, Kind::KeyUp, 0x1D, 0, 0, 0, 0, false},
        {"3 key Page Up", 3, Kind::Key, 0xC9, 0, 0, 0, 0, false},
        {"3 key PageUp", 3, Kind::Key, 0xC9, 0, 0, 0, 0, false},
        {"3 key Keypad Enter", 3, Kind::Key, 0x9C, 0, 0, 0, 0, false},
        {"2 key 1", 2, Kind::Key, 0x02, 0, 0, 0, 0, false},
        {"\t2   key   S  \r", 2, Kind::Key, 0x1F, 0, 0, 0, 0, false},
        {"10 move 400 300", 10, Kind::Move, 0, 400, 300, 0, 0, false},
        {"10 move -20 700", 10, Kind::Move, 0, -20, 700, 0, 0, false},
        {"4 click 0 599", 4, Kind::Click, 0, 0, 599, 0, 0, false},
        {"4 rclick 799 0", 4, Kind::RightClick, 0, 799, 0, 0, 0, false},
        {"5 mousedown middle", 5, Kind::MouseDown, 0, 0, 0, 2, 0, false},
        {"5 mouseup right", 5, Kind::MouseUp, 0, 0, 0, 1, 0, false},
        {"6 wheel -3", 6, Kind::Wheel, 0, 0, 0, 0, -3, false},
        {"6 focus on", 6, Kind::Focus, 0, 0, 0, 0, 0, true},
        {"6 focus off", 6, Kind::Focus, 0, 0, 0, 0, 0, false},
        {"1000000000 quit", 1000000000, Kind::Quit, 0, 0, 0, 0, 0, false},
        {"8 expose", 8, Kind::Expose, 0, 0, 0, 0, 0, false},
        {"8 resize 640 480", 8, Kind::Resize, 0, 640, 480, 0, 0, false},
        {"8 resize 1 16384", 8, Kind::Resize, 0, 1, 16384, 0, 0, false},
    };
    // ASSERT ends the test at the first line that fails, so later cases are reported only once the
    // earlier ones parse.
    for (const Case& c : cases) {
        InputEvent e;
        bool isEvent = false;
        std::string reason;
        ASSERT_TRUE(harness::ParseInputLine(c.line, &e, &isEvent, &reason))
            << c.line << ": " << reason;
        ASSERT_TRUE(isEvent) << c.line;
        EXPECT_EQ(e.frame, c.frame) << c.line;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.key, c.key) << c.line;
        EXPECT_EQ(e.x, c.x) << c.line;
        EXPECT_EQ(e.y, c.y) << c.line;
        EXPECT_EQ(e.button, c.button) << c.line;
        EXPECT_EQ(e.amount, c.amount) << c.line;
        EXPECT_EQ(e.on, c.on) << c.line;
    }
    // Blank lines, whitespace-only lines and lines whose first non-blank character is # all
    // succeed but yield no event; isEvent starts true so that clearing it is visible.
    for (const char* quiet : {"", "   \r", "# a comment", "  # 5 key Return"}) {
        InputEvent e;
        bool isEvent = true;
        std::string reason;
        EXPECT_TRUE(harness::ParseInputLine(quiet, &e, &isEvent, &reason)) << quiet;
        EXPECT_FALSE(isEvent) << quiet;
    }
}

// Reasons are matched as substrings, so a reworded message must keep the quoted part. Frames must
// be whole numbers from 1 to 1000000000, and event names are case sensitive ("Key" is refused),
// unlike key names.
TEST(InputScript, MalformedLinesAreRefusedWithAReason) {
    struct Case {
        const char* line;
        const char* reasonPart;
    } cases[] = {
        {"0 key Return", "frame"},
        {"-1 key Return", "frame"},
        {"x key Return", "frame"},
        {"1x key Return", "frame"},
        {"1000000001 quit", "frame"},
        {"5", "event"},
        {"5 press Return", "unknown event 'press'"},
        {"5 key", "key name"},
        {"5 keydown NoSuchKey", "unknown key name 'NoSuchKey'"},
        {"5 key F24", "unknown key name"},  // SDL knows it; the game has no code for it
        {"5 move 10", "X Y"},
        {"5 move 10 y", "X Y"},
        {"5 click 1 2 3", "unexpected text"},
        {"5 rclick 100001 0", "X Y"},
        {"5 wheel 0", "wheel"},
        {"5 wheel", "wheel"},
        {"5 wheel 1.5", "wheel"},
        {"5 wheel 2 3", "wheel"},
        {"5 focus maybe", "focus takes on or off"},
        {"5 focus", "focus"},
        {"5 mousedown", "left, right or middle"},
        {"5 mouseup back", "left, right or middle"},
        {"5 quit now", "quit takes no value"},
        {"5 expose 1", "expose takes no value"},
        {"5 resize 640", "resize needs W H"},
        {"5 resize 0 480", "resize needs W H"},
        {"5 resize 640 16385", "resize needs W H"},
        {"5 resize -640 480", "resize needs W H"},
        {"5 resize 640 480 2", "resize needs W H"},
        {"5 Key Return", "unknown event"},
    };
    for (const Case& c : cases) {
        InputEvent e;
        bool isEvent = false;
        std::string reason;
        EXPECT_FALSE(harness::ParseInputLine(c.line, &e, &isEvent, &reason)) << c.line;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.line << " gave: " << reason;
    }
}

TEST(InputScript, ErrorNamesFileAndLine) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(
        harness::ParseInputScript("# start\n1 keydown S\n\n4 jump\n", "play.txt", &events, &error));
    EXPECT_EQ(error, "play.txt:4: unknown event 'jump'");

    testsupport::TempDir dir;
    // A missing file also fails, and the message names the path.
    EXPECT_FALSE(harness::LoadInputScript(dir / "missing.txt", &events, &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

// The player applied to a real input object and game object.
struct Player {
    CInput input;
    // The game object is megabytes large (the scene's tiles): never on the stack.
    std::unique_ptr<CADV> owned = std::make_unique<CADV>();
    // This reference is initialised from owned, which is declared just above it; members
    // initialise in declaration order, so swapping the two lines would dereference an empty
    // pointer.
    CADV& adv = *owned;
    harness::InputRoute route;
    int closes = 0;
    // Focus lines reach the game object through windowActive, and quit lines only increment
    // closes, so no real window is involved.
    Player() {
        input.Create();
        route.input = &input;
        route.windowActive = [this](bool active) { adv.SetWindowActive(active); };
        route.closeWindow = [this] { ++closes; };
    }
    // A parse error is reported as a non-fatal test failure, and a player is still returned.
    std::unique_ptr<harness::ScriptedInput> Load(const char* text) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_TRUE(harness::ParseInputScript(text, "t", &events, &error)) << error;
        return std::make_unique<harness::ScriptedInput>(std::move(events));
    }
    // One frame as the main loop runs it: script, then the polls.
    void Frame(harness::ScriptedInput& s, int frame) {
        // The script must run before the polls, because the polls read the key and button state
        // that BeginFrame has just set.
        s.BeginFrame(frame, route);
        input.PollKeyboard();
        input.PollMouse();
    }
};

// A key line presses for its own frame only, a keydown holds until its keyup, and a click moves
// the pointer and presses the left button for one frame.
TEST(InputScript, KeyAndClickLastOneFrameHeldKeysStay) {
    Player p;
    auto s = p.Load("2 key Return\n2 keydown S\n3 click 120 80\n5 keyup S\n");
    p.Frame(*s, 1);
    EXPECT_FALSE(p.input.KeyHeld(0x1C));
    EXPECT_EQ(s->PointerX(), 0) << "the scripted pointer starts at the top left";
    p.Frame(*s, 2);
    EXPECT_TRUE(p.input.KeyPressed(0x1C));
    EXPECT_TRUE(p.input.KeyHeld(0x1F));
    p.Frame(*s, 3);
    EXPECT_FALSE(p.input.KeyHeld(0x1C)) << "key is released the next frame";
    EXPECT_TRUE(p.input.MouseButtonPressed(0));
    EXPECT_EQ(s->PointerX(), 120);
    EXPECT_EQ(s->PointerY(), 80);
    p.Frame(*s, 4);
    EXPECT_FALSE(p.input.MouseButtonHeld(0));
    EXPECT_TRUE(p.input.KeyHeld(0x1F));
    p.Frame(*s, 5);
    EXPECT_FALSE(p.input.KeyHeld(0x1F));
}

// Events play in frame order whatever their line order, so the quit written first still closes the
// window only in frame 9, exactly once; LastFrame reports that frame.
TEST(InputScript, WheelFocusAndQuit) {
    Player p;
    p.adv.SetWindowActive(true);
    auto s = p.Load("9 quit\n1 wheel -1\n2 focus off\n4 focus on\n");  // any line order
    p.Frame(*s, 1);
    EXPECT_EQ(p.input.Wheel(), -1);
    p.Frame(*s, 2);
    EXPECT_FALSE(p.adv.WindowActive());
    p.Frame(*s, 3);
    p.Frame(*s, 4);
    EXPECT_TRUE(p.adv.WindowActive());
    for (int f = 5; f <= 8; ++f) p.Frame(*s, f);
    EXPECT_EQ(p.closes, 0);
    p.Frame(*s, 9);
    EXPECT_EQ(p.closes, 1);
    EXPECT_EQ(s->LastFrame(), 9);
}

// Expose and resize lines are handed to the main loop (which has the window
// make them) in the frame they name, in line order, and only once.
TEST(InputScript, WindowLinesAreHandedOverInTheirFrame) {
    using What = harness::ScriptedWindowChange::What;
    Player p;
    // Frame 3 has two window lines, and they must come out in line order: resize first, then
    // expose.
    auto s = p.Load("3 resize 640 480\n2 expose\n3 expose\n");
    p.Frame(*s, 1);
    EXPECT_TRUE(s->TakeWindowChanges().empty());
    p.Frame(*s, 2);
    std::vector<harness::ScriptedWindowChange> changes = s->TakeWindowChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].what, What::Expose);
    // TakeWindowChanges empties the list, so a second call in the same frame returns nothing.
    EXPECT_TRUE(s->TakeWindowChanges().empty());
    p.Frame(*s, 3);
    changes = s->TakeWindowChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].what, What::Resize);
    EXPECT_EQ(changes[0].width, 640);
    EXPECT_EQ(changes[0].height, 480);
    EXPECT_EQ(changes[1].what, What::Expose);
}

TEST(InputScript, ScriptedClicksAndKeysDecideAndCancelThroughTheClickTest) {
    // The script drives the real input object; the click flags and pointer
    // are latched as the dispatcher latches them, then the click test asks.
    Player p;
    // Only the input object is attached; the game object sees the scripted input through it.
    p.adv.Attach(nullptr, nullptr, &p.input);
    p.adv.SetWindowActive(true);
    auto s = p.Load(
        "1 click 100 100\n2 click 300 300\n3 key Space\n4 rclick 50 50\n5 key Escape\n"
        "6 key Backspace\n");
    // With the button rectangle spanning 80 to 200, the first click at (100, 100) falls inside and
    // the second at (300, 300) falls outside.
    const std::int32_t button[4] = {80, 80, 200, 200};
    const std::int32_t keysOnly[4] = {-1, -1, 200, 200};
    struct Step {
        // Kind 0 asks whether the player decided and kind 1 whether they cancelled, as the step
        // comments below show.
        int kind;
        const std::int32_t* rect;
        bool expect;
    } steps[] = {
        {0, button, true},    // 1: left click inside the button
        {0, button, false},   // 2: left click outside it
        {0, button, true},    // 3: Space decides wherever the pointer is
        {1, nullptr, true},   // 4: right click cancels anywhere
        {1, keysOnly, true},  // 5: Escape cancels
        {1, keysOnly, true},  // 6: Backspace cancels with a keyboard-only rectangle
    };
    for (int f = 1; f <= 6; ++f) {
        p.Frame(*s, f);
        p.adv.PointerInside = true;
        p.adv.CursorX = s->PointerX();
        p.adv.CursorY = s->PointerY();
        // Button 0 is the left button and button 1 the right, as the click and rclick steps rely
        // on.
        p.adv.LeftClick = p.input.MouseButtonPressed(0);
        p.adv.RightClick = p.input.MouseButtonPressed(1);
        const Step& step = steps[f - 1];
        EXPECT_EQ(p.adv.TestClick(step.kind, step.rect), step.expect) << "frame " << f;
    }
}

// Recording the script and then recording the replay of that recording must give the same text. A
// scripted key is recorded as a keydown in its frame and a keyup in the next, a click as a
// mousedown, and the pointer is logged after each frame's polls.
TEST(InputScript, RecordReadsBackAsTheSameInput) {
    testsupport::TempDir dir;
    const char* script =
        "1 keydown Left Alt\n2 key Return\n2 click 10 20\n3 rclick 799 599\n4 wheel 2\n"
        "5 mousedown middle\n6 mouseup middle\n6 focus off\n7 focus on\n7 move -3 650\n8 quit\n";
    auto record = [&](const char* text, const std::filesystem::path& out) {
        Player p;
        harness::InputRecorder recorder;
        std::string why;
        EXPECT_TRUE(recorder.Open(out, &why)) << why;
        p.route.recorder = &recorder;
        auto s = p.Load(text);
        // Frames 1 to 8 cover every line, including the quit in frame 8.
        for (int f = 1; f <= 8; ++f) {
            p.Frame(*s, f);
            recorder.Pointer(f, s->PointerX(), s->PointerY());
        }
        recorder.Close();
        return testsupport::ReadFile(out);
    };
    std::string first = record(script, dir / "a.txt");
    EXPECT_NE(first.find("1 keydown Left Alt\n"), std::string::npos) << first;
    EXPECT_NE(first.find("3 keyup Return\n"), std::string::npos) << first;
    EXPECT_NE(first.find("2 mousedown left\n"), std::string::npos) << first;
    EXPECT_NE(first.find("7 move -3 650\n"), std::string::npos) << first;
    EXPECT_NE(first.find("8 quit\n"), std::string::npos) << first;
    // The replayed recording must match the first recording byte for byte.
    EXPECT_EQ(record(first.c_str(), dir / "b.txt"), first);
}

// Codes 1 to 255 are tried, and each code that has a name must come back from that name unchanged.
TEST(KeyNames, EveryNamedKeyReadsBack) {
    std::set<int> named;
    for (int code = 1; code < 256; ++code) {
        const char* name = harness::KeyNameOfGameKey(code);
        if (!name) continue;
        EXPECT_EQ(harness::GameKeyFromName(name), code) << name;
        named.insert(code);
    }
    // Every key the game asks for can be scripted and recorded.
    for (int code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x0E, 0x0F, 0x11, 0x1C, 0x1D, 0x1F, 0x2A, 0x36,
                     0x38, 0x39, 0x49, 0x51, 0x9C, 0x9D, 0xB8, 0xC8, 0xC9, 0xCB, 0xCD, 0xD0, 0xD1})
        EXPECT_TRUE(named.count(code)) << std::hex << code;
    // Codes outside 1 to 255 have no name, and empty or blank names give code 0.
    EXPECT_EQ(harness::KeyNameOfGameKey(0), nullptr);
    EXPECT_EQ(harness::KeyNameOfGameKey(256), nullptr);
    EXPECT_EQ(harness::GameKeyFromName(""), 0);
    EXPECT_EQ(harness::GameKeyFromName("   "), 0);
}

}  // namespace
