// The game pad on the input road: the pad lines of scripted input, what the
// buttons and the trigger stand for, the pointer's dead zone and
// acceleration, the buttons each screen offers the D-pad, and the record of
// a pad session reading back the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "game/ScreenModes.h"
#include "harness/InputRecorder.h"
#include "harness/InputRoute.h"
#include "harness/ScriptedInput.h"
#include "input/CInput.h"
#include "input/PadInput.h"
#include "platform/Sjis.h"

namespace {
using harness::InputEvent;
using Kind = InputEvent::Kind;
namespace pad = input::pad;

TEST(PadLines, GoodAndMalformed) {
    struct Good {
        const char* line;
        Kind kind;
        int button, axis, value;
        bool on;
    } good[] = {
        {"3 pad a", Kind::Pad, pad::A, -1, 0, false},
        {"3 pad DpLeft", Kind::Pad, pad::DpLeft, -1, 0, false},
        {"3 padhold start on", Kind::PadHold, pad::Start, -1, 0, true},
        {"3 padhold righttrigger off", Kind::PadHold, -1, pad::RightTrigger, 0, false},
        {"3 padaxis leftx -32768", Kind::PadAxis, -1, pad::LeftX, -32768, false},
        {"3 padaxis righttrigger 32767", Kind::PadAxis, -1, pad::RightTrigger, 32767, false},
    };
    for (const Good& c : good) {
        InputEvent e;
        bool isEvent = false;
        std::string reason;
        ASSERT_TRUE(harness::ParseInputLine(c.line, &e, &isEvent, &reason))
            << c.line << ": " << reason;
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.padButton, c.button) << c.line;
        EXPECT_EQ(e.padAxis, c.axis) << c.line;
        EXPECT_EQ(e.padValue, c.value) << c.line;
        EXPECT_EQ(e.on, c.on) << c.line;
    }
    for (const char* bad : {"3 pad", "3 pad z", "3 pad a b", "3 pad leftx", "3 padhold a",
                            "3 padhold a maybe", "3 padhold leftx on", "3 padaxis leftx",
                            "3 padaxis leftx 32768", "3 padaxis a 0", "3 padaxis lefty 1 2"}) {
        InputEvent e;
        bool isEvent = false;
        std::string reason;
        EXPECT_FALSE(harness::ParseInputLine(bad, &e, &isEvent, &reason)) << bad;
        EXPECT_NE(reason.find("pad"), std::string::npos) << bad << " gave: " << reason;
    }
}

struct Road {
    CInput input;
    harness::InputRoute route;
    Road() {
        input.Create();
        route.input = &input;
    }
    std::unique_ptr<harness::ScriptedInput> Load(const char* text) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_TRUE(harness::ParseInputScript(text, "t", &events, &error)) << error;
        return std::make_unique<harness::ScriptedInput>(std::move(events));
    }
    void Frame(harness::ScriptedInput& s, int frame) {
        s.BeginFrame(frame, route);
        input.PollKeyboard();
        input.PollMouse();
    }
};

TEST(PadRoad, ButtonsStandForTheirMouseButtonsAndKeys) {
    struct Case {
        const char* button;
        int mouseButton;  // -1: none
        int key;          // 0: none
    } cases[] = {
        {"a", 0, 0},         {"b", 1, 0}, {"back", 1, 0}, {"x", -1, 0x05},  // key 4: auto mode
        {"y", -1, 0x04},                                                    // key 3: skip mode
        {"start", -1, 0x0E},  // Back Space: the in-game menu
    };
    for (const Case& c : cases) {
        Road r;
        auto s = r.Load((std::string("1 pad ") + c.button + "\n").c_str());
        r.Frame(*s, 1);
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ(r.input.MouseButtonPressed(b), b == c.mouseButton) << c.button;
        if (c.key) {
            EXPECT_TRUE(r.input.KeyPressed(c.key)) << c.button;
        }
        r.Frame(*s, 2);
        EXPECT_FALSE(r.input.MouseButtonHeld(0) || r.input.MouseButtonHeld(1)) << c.button;
        if (c.key) {
            EXPECT_FALSE(r.input.KeyHeld(c.key)) << c.button;
        }
    }
}

TEST(PadRoad, TriggerHoldsTheSkipKeyShouldersTurnTheWheel) {
    Road r;
    auto s = r.Load(
        "1 padaxis righttrigger 20000\n2 padaxis righttrigger 10000\n3 padaxis righttrigger 5000\n"
        "4 padhold righttrigger on\n5 pad leftshoulder\n12 pad rightshoulder\n");
    const bool held[] = {true, true, false,
                         true};  // 10000 stays on: the trigger lets go below 8192
    for (int f = 1; f <= 4; ++f) {
        r.Frame(*s, f);
        EXPECT_EQ(r.input.KeyHeld(0x1D), held[f - 1]) << "frame " << f;
    }
    r.Frame(*s, 5);
    EXPECT_EQ(r.input.Wheel(), 1);
    for (int f = 6; f <= 12; ++f) r.Frame(*s, f);  // past the wheel's lock-out
    EXPECT_EQ(r.input.Wheel(), -1);
}

TEST(PadRoad, ReleaseAllLetsGoOfHeldButtonsAndTheTrigger) {
    Road r;
    auto s = r.Load("1 padhold a on\n1 padhold righttrigger on\n1 padaxis leftx 32767\n");
    r.Frame(*s, 1);
    ASSERT_TRUE(r.input.MouseButtonHeld(0));
    ASSERT_TRUE(r.input.KeyHeld(0x1D));
    r.route.PadReleaseAll();
    r.input.PollKeyboard();
    r.input.PollMouse();
    EXPECT_FALSE(r.input.MouseButtonHeld(0));
    EXPECT_FALSE(r.input.KeyHeld(0x1D));
    int x = 100, y = 100;
    EXPECT_FALSE(r.route.PadStep(&x, &y)) << "the stick is let go: the pointer stays";
    EXPECT_EQ(x, 100);
}

// Steps of frameMs each, from the top left (the first step starts the
// clock); the distance moved after each.
std::vector<int> Travel(input::PadPointer& p, int steps, int frameMs = 16) {
    std::vector<int> moved;
    int x = 0, y = 0;
    p.Step(&x, &y, 0);
    for (int f = 1; f <= steps; ++f) {
        p.Step(&x, &y, static_cast<std::uint32_t>(f * frameMs));
        moved.push_back(x + y);
    }
    return moved;
}

TEST(PadPointer, DeadZoneThenSpeedGrowsWithDeflectionAndHolding) {
    input::PadPointer still;
    still.SetAxis(pad::LeftX, input::PadPointer::kDeadZone);
    still.SetAxis(pad::LeftY, -input::PadPointer::kDeadZone);
    int x = 400, y = 300;
    EXPECT_FALSE(still.Step(&x, &y, 0));
    EXPECT_FALSE(still.Step(&x, &y, 16)) << "inside the dead zone the stick rests";
    EXPECT_EQ(x, 400);

    input::PadPointer slight, full;
    slight.SetAxis(pad::LeftX, 12000);
    full.SetAxis(pad::LeftX, 32767);
    const std::vector<int> slow = Travel(slight, 40), fast = Travel(full, 40);
    EXPECT_GT(slow[1], 0) << "just past the dead zone the pointer still moves";
    EXPECT_LT(slow[1], fast[1]);
    EXPECT_LT(slow.back(), fast.back());
    // Acceleration: the last frames move farther than the first ones.
    EXPECT_GT(fast[39] - fast[38], fast[1] - fast[0]);
    ASSERT_LT(fast.back(), 799) << "the edge would stop the pointer";
    EXPECT_LE(fast[39] - fast[38],
              input::PadPointer::kStickSpeed * input::PadPointer::kMaxAcceleration * 16 / 1000 + 1);
}

// The same hold covers the same distance at any frame rate, and at 60
// frames a second as far as it always has: the D-pad 85 pixels in 480 ms,
// the stick fully out 426, and one just outside its dead zone, which
// reaches full speed (four times 60 pixels a second) after 1.5 s, 441 in
// 2.4 s. A stall between two frames counts as kMaxStepMs only.
TEST(PadPointer, DistanceDependsOnTimeHeldNotOnTheFrameRate) {
    struct Hold {
        const char* what;
        int button, axisValue;  // the D-pad button, or the left stick's x
        int ms, distance;
    } holds[] = {
        {"D-pad", pad::DpRight, 0, 480, 85},
        {"stick fully out", -1, 32767, 480, 426},
        {"stick just outside the dead zone", -1, input::PadPointer::kDeadZone + 1, 2400, 441},
    };
    for (const Hold& h : holds) {
        for (int frameMs : {32, 16, 10, 8, 6}) {
            input::PadPointer p;
            if (h.button >= 0) p.SetDpad(h.button, true);
            p.SetAxis(pad::LeftX, h.axisValue);
            const std::vector<int> moved = Travel(p, h.ms / frameMs, frameMs);
            EXPECT_EQ(moved.back(), h.distance) << h.what << " at " << frameMs << " ms a frame";
        }
    }
    input::PadPointer p;
    p.SetDpad(pad::DpDown, true);
    int x = 400, y = 0;
    p.Step(&x, &y, 0);
    p.Step(&x, &y, 5000);
    input::PadPointer reference;
    reference.SetDpad(pad::DpDown, true);
    EXPECT_EQ(y, Travel(reference, 1, input::PadPointer::kMaxStepMs).back())
        << "five seconds without a frame move the pointer as one long frame";
}

TEST(PadPointer, DpadMovesEachWayStaysInsideAndStartsSlowAgain) {
    struct Case {
        int button, dx, dy;
    } cases[] = {
        {pad::DpUp, 0, -1}, {pad::DpDown, 0, 1}, {pad::DpLeft, -1, 0}, {pad::DpRight, 1, 0}};
    for (const Case& c : cases) {
        input::PadPointer p;
        p.SetDpad(c.button, true);
        int x = 400, y = 300;
        ASSERT_TRUE(p.Step(&x, &y, 0));
        ASSERT_TRUE(p.Step(&x, &y, 100));
        EXPECT_EQ(x - 400, c.dx * 13) << c.button;  // 120 px/s, 10 % more after 100 ms
        EXPECT_EQ(y - 300, c.dy * 13) << c.button;
        for (int f = 1; f < 1000; ++f) p.Step(&x, &y, static_cast<std::uint32_t>(100 + 16 * f));
        EXPECT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600) << c.button;
        EXPECT_TRUE(c.dx == 0 || x == (c.dx < 0 ? 0 : 799)) << c.button;
        EXPECT_TRUE(c.dy == 0 || y == (c.dy < 0 ? 0 : 599)) << c.button;
    }
    input::PadPointer p;
    p.SetDpad(pad::DpRight, true);
    int x = 0, y = 0;
    std::uint32_t now = 0;
    for (; now <= 1600; now += 16) p.Step(&x, &y, now);
    p.SetDpad(pad::DpRight, false);
    EXPECT_FALSE(p.Step(&x, &y, now));
    p.SetDpad(pad::DpRight, true);
    const int before = x;
    p.Step(&x, &y, now + 100);
    EXPECT_EQ(x - before, 13) << "a new press starts slow";
}

// Four buttons in a square, one nearer to the first but off to the side, and
// one below the lower left: the choice must weigh the sideways offset, not
// take the nearest centre.
const std::vector<input::ButtonRect> kSquare = {
    {100, 100, 100, 50},  // 0: centre (150, 125)
    {100, 300, 100, 50},  // 1: (150, 325)
    {400, 100, 100, 50},  // 2: (450, 125)
    {400, 300, 100, 50},  // 3: (450, 325)
    {265, 200, 50, 30},   // 4: (290, 215)
    {140, 500, 100, 50},  // 5: (190, 525)
    {600, 50, 0, 40},     // 6: empty, never chosen
};

TEST(PadJumpTarget, ChoosesTheNearestAheadWithASidewaysPenalty) {
    struct Case {
        int x, y, direction, expected;
    } cases[] = {
        {150, 125, pad::DpDown, 1},   // straight below beats the nearer one aside
        {150, 125, pad::DpRight, 2},  // the same to the right
        {150, 125, pad::DpUp, -1},    // nothing above
        {150, 125, pad::DpLeft, -1},  // nothing to the left
        {150, 325, pad::DpDown, 5},   // a little aside, but the only one ahead
        {150, 325, pad::DpUp, 0},    {450, 325, pad::DpLeft, 1},
        {290, 215, pad::DpRight, 2},  // from the small one, the upper right is nearer
        {190, 110, pad::DpRight, 2},  // anywhere inside a button counts as on it
        {600, 580, pad::DpLeft, 3},   // in none: the nearest overall, whatever the way
        {0, 0, pad::DpRight, 0},     {0, 0, pad::DpUp, 0},
        {150, 125, pad::A, -1},  // not a direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(input::PadJumpTarget(kSquare, c.x, c.y, c.direction), c.expected)
            << "from (" << c.x << ", " << c.y << ") way " << c.direction;
    EXPECT_EQ(input::PadJumpTarget({}, 10, 10, pad::DpDown), -1);
}

TEST(PadPointer, DpadJumpsBetweenButtonsOnPressThenRepeatsWhileHeld) {
    std::vector<input::ButtonRect> column;
    for (int k = 0; k < 8; ++k) column.push_back({100, 10 + 60 * k, 200, 40});
    // At any frame rate a hold jumps at once, then on the first frame at or
    // after 300 ms, 450, 600 ... after the press.
    for (int frameMs : {16, 8, 10, 33, 7}) {
        SCOPED_TRACE(testing::Message() << frameMs << " ms a frame");
        input::PadPointer p;
        int x = 200, y = 30;  // on row 0
        p.Step(&x, &y, 0, column);
        p.SetDpad(pad::DpDown, true);
        std::vector<int> jumps, expected;
        for (int t = frameMs; t < frameMs + 700; t += frameMs)
            if (p.Step(&x, &y, static_cast<std::uint32_t>(t), column)) jumps.push_back(t - frameMs);
        for (int due : {0, 300, 450, 600})
            expected.push_back((due + frameMs - 1) / frameMs * frameMs);
        EXPECT_EQ(jumps, expected);
        EXPECT_EQ(x, 200);
        EXPECT_EQ(y, 30 + 60 * 4) << "four jumps land on the centre of row 4";
    }

    input::PadPointer p;
    int x = 200, y = 30 + 60 * 4;
    std::uint32_t now = 0;
    p.Step(&x, &y, now, column);
    // A press jumps at once; up goes back a row.
    p.SetDpad(pad::DpUp, true);
    ASSERT_TRUE(p.Step(&x, &y, now += 16, column));
    EXPECT_EQ(y, 30 + 60 * 3);
    EXPECT_FALSE(p.Step(&x, &y, now += 16, column)) << "one jump per press before the repeat";
    // A stall longer than the repeat delay still gives one jump per step.
    EXPECT_TRUE(p.Step(&x, &y, now += 2000, column));
    EXPECT_FALSE(p.Step(&x, &y, now += 1, column));
    EXPECT_EQ(y, 30 + 60 * 2);
    // At the last row down goes nowhere and the pointer stays.
    p.SetDpad(pad::DpUp, false);
    p.Step(&x, &y, now += 16, column);
    x = 200, y = 30 + 60 * 7;
    p.SetDpad(pad::DpDown, true);
    EXPECT_FALSE(p.Step(&x, &y, now += 16, column));
    EXPECT_EQ(y, 30 + 60 * 7);

    // The stick moves freely over the buttons and wins over a held D-pad.
    p.SetAxis(pad::LeftY, -32767);
    ASSERT_TRUE(p.Step(&x, &y, now += 16, column));
    EXPECT_LT(y, 30 + 60 * 7);
    EXPECT_GT(y, 30 + 60 * 6) << "a stick step is a few pixels, not a jump";
}

// A game object with an input object in the story (never on the stack: it
// is megabytes large), for the buttons its screens offer the D-pad.
// The in-game menu opened: its buttons start sliding in.
void OpenMenu(CADV& adv) {
    GameScreenHost host(adv);
    adv.Menu.Open(host);
}

struct PadScreens {
    CInput input;
    std::unique_ptr<CADV> owned = std::make_unique<CADV>();
    CADV& adv = *owned;
    PadScreens() {
        input.Create();
        adv.Attach(nullptr, nullptr, &input);
        adv.SetWindowActive(true);
        adv.PointerInside = true;
        adv.ScreenMode = 2;
        adv.TextWindowOn = true;
    }
    std::vector<input::ButtonRect> Rects() const { return adv.ScreenButtonRects(); }
};

std::pair<int, int> Centre(const input::ButtonRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(ScreenButtonRects, StoryButtonsOnlyWhileTheyTakeClicks) {
    struct Case {
        const char* what;
        void (*set)(CADV&);
        std::size_t count;
    } cases[] = {
        {"a page in the window", [](CADV&) {}, 3},
        {"the window off", [](CADV& a) { a.TextWindowOn = false; }, 0},
        {"the window hidden by the player", [](CADV& a) { a.WindowHiddenByPlayer = true; }, 0},
        {"the window fading", [](CADV& a) { a.AdvState = 10; }, 0},
        {"a scene movie", [](CADV& a) { a.Movie.SetPlayingForTest(true); }, 0},
        {"the menu sliding in", [](CADV& a) { OpenMenu(a); }, 0},
        {"a choice: its two rows and the buttons",
         [](CADV& a) { a.AdvState = 5, a.Choice.count = 2; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PadScreens s;
        c.set(s.adv);
        const std::vector<input::ButtonRect> rects = s.Rects();
        ASSERT_EQ(rects.size(), c.count);
        // The story's own three come last; a click at each centre hits it.
        for (std::size_t i = c.count < 3 ? c.count : c.count - 3; i < c.count; ++i) {
            std::tie(s.adv.CursorX, s.adv.CursorY) = Centre(rects[i]);
            EXPECT_TRUE(s.adv.PointerOnStoryControl()) << "button " << i;
        }
    }
}

TEST(ScreenButtonRects, BattleChoiceOffersOnlyItsOpenAnswers) {
    PadScreens s;
    s.adv.TextWindowOn = false;
    s.adv.AdvState = 50;
    s.adv.Choice.count = 3;
    s.adv.Choice.battleValues = {0, -1, 1, 0};
    s.adv.ScriptVars[99] = 1;  // an answer is open from this value up
    std::vector<input::ButtonRect> rects = s.Rects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(Centre(rects[0]), std::make_pair(399, 220 + 2 * 32 + 16)) << "the third row";
    s.adv.ScriptVars[99] = 0;
    rects = s.Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(Centre(rects[0]).second, 220 + 16);
    OpenMenu(s.adv);
    EXPECT_TRUE(s.Rects().empty()) << "the menu, sliding, holds the input";
}

TEST(ScreenButtonRects, TextHistoryControlsAndAThumbThatKeepsItsPage) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
    PadScreens s;
    CADV& adv = s.adv;
    // Pages 0 and 1 shown with rollback on, 2 and 3 without.
    const std::string script =
        "@rollback_on\r\n@text,0 { あ }\r\n@text,0 { い }\r\n@rollback_off\r\n"
        "@text,0 { う }\r\n@text,0 { え }\r\n";
    ASSERT_TRUE(adv.Reader.OpenBytes("SCP\\pages.scp", platform::Sjis(script)));
    for (int page = 0; page < 4; ++page) {
        adv.AdvState = 0;
        adv.RunScript();
    }
    ASSERT_EQ(adv.History.Count(), 4);
    adv.EnterHistory();
    EXPECT_TRUE(s.Rects().empty()) << "not while the buttons slide in";
    GameScreenHost host(adv);
    adv.FrameMs = 16;  // the buttons slide in over frames of 16 ms
    for (int frame = 0; frame < 100 && adv.HistoryScreen.Sliding(); ++frame)
        game::StepsOfMode(5).update(adv);
    ASSERT_FALSE(adv.HistoryScreen.Sliding());
    for (int shown = 0; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        adv.HistoryScreen.Show(host, shown);
        const std::vector<input::ButtonRect> rects = s.Rects();
        // Jump (on pages with rollback), back, the two arrows, the thumb.
        ASSERT_EQ(rects.size(), shown < 2 ? 5u : 4u);
        // A held on the thumb takes hold of it without turning the page.
        std::tie(adv.CursorX, adv.CursorY) = Centre(rects.back());
        s.input.OnMouseButton(0, true);
        s.input.PollMouse();
        game::StepsOfMode(5).update(adv);
        EXPECT_EQ(adv.HistoryScreen.Shown(), shown);
        EXPECT_EQ(adv.ScreenMode, 5);
        s.input.OnMouseButton(0, false);
        s.input.PollMouse();
    }
    app::gLog.Clear();
}

TEST(PadRecord, PadSessionReadsBackAsTheSameInput) {
    testsupport::TempDir dir;
    auto record = [&](const char* text, const std::filesystem::path& out) {
        Road r;
        harness::InputRecorder recorder;
        std::string why;
        EXPECT_TRUE(recorder.Open(out, &why)) << why;
        r.route.recorder = &recorder;
        auto s = r.Load(text);
        for (int f = 1; f <= 4; ++f) r.Frame(*s, f);
        recorder.Close();
        return testsupport::ReadFile(out);
    };
    std::string first = record(
        "1 pad a\n2 padhold rightshoulder on\n3 padaxis lefty -20000\n4 padhold "
        "righttrigger on\n",
        dir / "a.txt");
    EXPECT_NE(first.find("1 padhold a on\n"), std::string::npos) << first;
    EXPECT_NE(first.find("2 padhold a off\n"), std::string::npos) << first;
    EXPECT_NE(first.find("3 padaxis lefty -20000\n"), std::string::npos) << first;
    EXPECT_NE(first.find("4 padaxis righttrigger 32767\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("key"), std::string::npos) << "the pad's keys are not written twice";
    EXPECT_EQ(record(first.c_str(), dir / "b.txt"), first);
}

}  // namespace
