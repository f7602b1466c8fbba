// The confirmation box on its own: how the player chooses and decides, and
// that only a yes acts, by ending the story for the title or quitting.
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "screens/ConfirmBox.h"

namespace {

namespace key = platform::key;
using Question = screens::ConfirmBox::Question;
using screens_test::FakeHost;

// Key 0 is the decide key to FakeHost::NextFrame, not a key code, so a frame given kDecide presses
// decide once and holds no key.
constexpr int kDecide = 0;
// Pointer spots inside the yes and no buttons with nothing clicked; a case copies one and sets
// leftClick itself when it wants a click.
const screens::FramePointer kOnYes{300, 340, false, false}, kOnNo{460, 340, false, false};

// What one run left behind: whether the box is still open, and how often it asked the host to end
// the story or to quit.
struct Outcome {
    bool open;
    int storiesEnded;
    int quits;
};

// Asks the question, then runs the box for each frame while it is open.
Outcome Answer(Question question, const std::vector<int>& frames,
               void (*adjust)(FakeHost&) = nullptr) {
    screens::ConfirmBox box;
    FakeHost host;
    host.pointer = {0, 0, false, false};  // away from both buttons
    box.Ask(question);
    for (int frameKey : frames) {
        // A run stops at the first frame that finds the box closed, so keys listed after a closing
        // frame, such as the decide after Escape, never reach Run.
        if (!box.IsOpen()) break;
        host.NextFrame(frameKey);
        // The adjustment runs after NextFrame on every frame, so the pointer, the right button or
        // the window state it sets holds for each frame of the case.
        if (adjust) adjust(host);
        box.Run(host, host, host);
    }
    return {box.IsOpen(), host.storiesEnded, host.quits};
}

TEST(ConfirmBox, OnlyAYesActsAndTheQuestionSaysWhat) {
    struct Case {
        const char* what;
        Question question;
        std::vector<int> frames;
        void (*adjust)(FakeHost&);
        Outcome expected;
    };
    // The box opens on no, so a yes takes Left or a click on yes. The click cases press Up, which
    // the "nothing decided" case shows neither moves the choice nor closes the box.
    const Case cases[] = {
        {"it opens on no: decide closes it and does nothing",
         Question::Quit,
         {kDecide},
         nullptr,
         {false, 0, 0}},
        {"Left, then decide, quits", Question::Quit, {key::Left, kDecide}, nullptr, {false, 0, 1}},
        {"Left, then decide, ends the story for the title",
         Question::Title,
         {key::Left, kDecide},
         nullptr,
         {false, 1, 0}},
        {"Right takes the choice back to no",
         Question::Quit,
         {key::Left, key::Right, kDecide},
         nullptr,
         {false, 0, 0}},
        {"Escape closes it without acting",
         Question::Quit,
         {key::Left, key::Escape, kDecide},
         nullptr,
         {false, 0, 0}},
        {"the right button held closes it without acting",
         Question::Title,
         {key::Left},
         [](FakeHost& h) { h.rightHeld = true; },
         {false, 0, 0}},
        {"nothing decided keeps it open",
         Question::Quit,
         {key::Left, key::Up},
         nullptr,
         {true, 0, 0}},
        {"a click on yes quits",
         Question::Quit,
         {key::Up},
         [](FakeHost& h) {
             h.pointer = kOnYes;
             h.pointer.leftClick = true;
         },
         {false, 0, 1}},
        {"a click on no closes it",
         Question::Quit,
         {key::Up},
         [](FakeHost& h) {
             h.pointer = kOnNo;
             h.pointer.leftClick = true;
         },
         {false, 0, 0}},
        {"a click while the window is not active does nothing",
         Question::Quit,
         {key::Up},
         [](FakeHost& h) {
             h.pointer = kOnYes;
             h.pointer.leftClick = true;
             // With the window inactive the click on yes is ignored, and the box stays open.
             h.active = false;
         },
         {true, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh box and host inside Answer, so counts start at zero.
        const Outcome got = Answer(c.question, c.frames, c.adjust);
        EXPECT_EQ(got.open, c.expected.open) << c.what;
        EXPECT_EQ(got.storiesEnded, c.expected.storiesEnded) << c.what;
        EXPECT_EQ(got.quits, c.expected.quits) << c.what;
    }
}

// Self-voicing says the question as drawn and the chosen button, which the
// pointer and the arrow keys move.
TEST(ConfirmBox, SpokenQuestionAndFocusFollowTheChoice) {
    struct Case {
        const char* what;
        Question question;
        std::vector<int> frames;
        screens::FramePointer pointer;
        const char* spokenQuestion;
        const char* spokenFocus;
    };
    // At the origin the pointer is off both buttons, so only the keys move the choice.
    const screens::FramePointer away{0, 0, false, false};
    // A frame of -1 presses no key and no decide, only letting Run see the pointer.
    const Case cases[] = {
        {"it opens on no", Question::Quit, {}, away, "本当に終了しますか？", "いいえ"},
        {"Left chooses yes", Question::Title, {key::Left}, away, "タイトルに戻りますか？", "はい"},
        {"Left, then Right",
         Question::Quit,
         {key::Left, key::Right},
         away,
         "本当に終了しますか？",
         "いいえ"},
        {"the pointer on yes", Question::Quit, {-1}, kOnYes, "本当に終了しますか？", "はい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens::ConfirmBox box;
        FakeHost host;
        host.pointer = c.pointer;
        box.Ask(c.question);
        for (int frameKey : c.frames) {
            host.NextFrame(frameKey);
            box.Run(host, host, host);
        }
        // None of these frames decides or escapes, so the box must still be open before what it
        // says is checked.
        ASSERT_TRUE(box.IsOpen());
        EXPECT_EQ(box.SpokenQuestion(host), c.spokenQuestion);
        EXPECT_EQ(box.SpokenFocus(host), c.spokenFocus);
    }
    screens::ConfirmBox box;
    FakeHost host;
    // Translated looks texts up by context "engine" and their Shift-JIS original. With no entry it
    // finds nothing, and the first loop shows the Japanese then spoken as it stands.
    host.translations[{"engine", platform::Sjis("本当に終了しますか？")}] = "Quit?";
    host.translations[{"engine", platform::Sjis("いいえ")}] = "No";
    // Without any Run the choice is still no, which the translated focus reflects.
    box.Ask(Question::Quit);
    EXPECT_EQ(box.SpokenQuestion(host), "Quit?");
    EXPECT_EQ(box.SpokenFocus(host), "No");
}

}  // namespace
