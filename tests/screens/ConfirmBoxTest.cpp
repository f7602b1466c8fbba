// The confirmation box on its own: how the player chooses and decides, and
// that only a yes acts, by ending the story for the title or quitting.
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "platform/KeyCodes.h"
#include "screens/ConfirmBox.h"

namespace {

namespace key = platform::key;
using Question = screens::ConfirmBox::Question;
using screens_test::FakeHost;

constexpr int kDecide = 0;
const screens::FramePointer kOnYes{300, 340, false, false}, kOnNo{460, 340, false, false};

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
        if (!box.IsOpen()) break;
        host.NextFrame(frameKey);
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
             h.active = false;
         },
         {true, 0, 0}},
    };
    for (const Case& c : cases) {
        const Outcome got = Answer(c.question, c.frames, c.adjust);
        EXPECT_EQ(got.open, c.expected.open) << c.what;
        EXPECT_EQ(got.storiesEnded, c.expected.storiesEnded) << c.what;
        EXPECT_EQ(got.quits, c.expected.quits) << c.what;
    }
}

}  // namespace
