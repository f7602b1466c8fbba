// The story controls and the in-game menu end to end: the icon, the auto
// and skip buttons, the menu sliding in and out, its four buttons by mouse
// and keys, and the title question over it. Read from screenshots of the
// real engine on the virtual clock.
//
// Layout read here: the icon at (752, 412) 32 x 32, the auto button at
// (688, 428) and the skip button at (624, 428), 64 x 16; menu button j at
// rest at (240 + 128j, 412), 128 x 32; the question's yes at (256, 332) and
// no at (416, 332). The quit question of the title is tested with the title.
// The menu of config and title only needs a gallery script: the gallery
// tests cover it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StoryControlsGame.h"

namespace {

using namespace controls;

const std::string kPages = Page(0) + Page(1) + Page(2) + "@bg_load green.png\r\n@bg_change 0\r\n";
// The window's name plate over the blue picture (white at alpha 204).
constexpr std::uint32_t kPlate = 0xCCCCFF;

int MenuX(int j) {
    return 240 + 128 * j + 64;
}
// Above the auto and skip buttons, which the last two buttons pass over.
constexpr int kMenuY = 420;

TEST(MenuE2E, ControlsShowOverTheStoryInTheirStates) {
    ControlsGame game(kPages);
    // Frame 7: nothing hovered; frame 9: the cursor on the icon.
    game.Run(9, {7, 9}, "8 move 768 428\n");
    EXPECT_TRUE(Near(game.At(7, 768, 428), Over(kIcon, 128, kBlue)));
    EXPECT_TRUE(Near(game.At(7, 720, 436), Over(kAutoOff, 170, kBlue)));
    EXPECT_TRUE(Near(game.At(7, 656, 436), Over(kSkipOff, 170, kBlue)));
    EXPECT_TRUE(Near(game.At(9, 768, 428), kIconLit)) << "hovered: its own form, opaque";
}

TEST(MenuE2E, MenuSlidesInHidesTheNamePlateAndSlidesOut) {
    // Opened in frame 8; every button has arrived by frame 34. Closed in
    // frame 40; every button has left by frame 54. A click in 60 then moves
    // the story on.
    struct Case {
        const char* open;
        const char* close;
    } cases[] = {
        {"click 768 428", "key Escape"},
        {"key Backspace", "rclick 400 300"},
        {"key Backspace", "key Backspace"},
        {"click 768 428", "key Return"},  // nothing chosen: a decision on none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.close);
        ControlsGame game(kPages);
        game.Run(64, {7, 12, 36, 58, 64},
                 std::string("8 ") + c.open + "\n40 " + c.close + "\n60 click 400 300\n");
        EXPECT_TRUE(Near(game.At(7, 100, 420), kPlate)) << "the plate before";
        EXPECT_TRUE(Near(game.At(12, MenuX(3), kMenuY), kBlue)) << "the last button is on its way";
        for (int j = 0; j < 4; ++j)
            EXPECT_TRUE(Near(game.At(36, MenuX(j), kMenuY), kMenuButton[j])) << "button " << j;
        EXPECT_TRUE(Near(game.At(36, 100, 420), kBlue)) << "no plate under the menu";
        EXPECT_TRUE(game.ShowsPage(36, 0));
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(Near(game.At(58, MenuX(j), kMenuY), kBlue));
        EXPECT_TRUE(Near(game.At(58, 100, 420), kPlate)) << "the plate is back";
        EXPECT_TRUE(game.ShowsPage(58, 0)) << "closing neither hid the window nor went on";
        EXPECT_FALSE(game.ShowsPage(58, 1));
        EXPECT_TRUE(game.ShowsPage(64, 1)) << "the story takes clicks again";
    }
}

TEST(MenuE2E, ButtonsByMouseAndKeys) {
    // The menu opens in frame 8 and stands from frame 34.
    struct Case {
        const char* what;
        std::string input;  // from frame 36
        int frame, x, y;
        std::uint32_t expected;
    } cases[] = {
        {"hover", "36 move 432 420\n", 37, MenuX(1), kMenuY, kMenuButtonLit[1]},
        {"hover keeps the others plain", "36 move 432 420\n", 37, MenuX(2), kMenuY, kMenuButton[2]},
        {"Right wraps through none", "36 key Right\n38 key Right\n", 39, MenuX(1), kMenuY,
         kMenuButtonLit[1]},
        {"Left from none is title", "36 key Left\n", 37, MenuX(3), kMenuY, kMenuButtonLit[3]},
        {"save", "36 click 304 428\n", 40, 700, 50, kSaveBg},
        {"load by keys", "36 key Right\n38 key Right\n40 key Return\n", 42, 700, 50, kLoadBg},
        {"config", "36 click 560 428\n", 40, 795, 300, kConfigBg},
        {"title asks on no", "36 click 688 428\n", 40, 480, 348, kNoLit},
        // The save screen goes back to the story with the menu still open.
        {"back from save", "36 click 304 428\n40 key Escape\n", 44, MenuX(1), kMenuY,
         kMenuButton[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsGame game(kPages);
        game.Run(c.frame, {c.frame}, "8 key Backspace\n" + c.input);
        EXPECT_TRUE(Near(game.At(c.frame, c.x, c.y), c.expected)) << game.Err();
    }
}

TEST(MenuE2E, TitleQuestionOverTheMenu) {
    // The question opens in frame 37 on "no". Frames 40 and 41 try the
    // story and the menu below it; the answer comes in frame 44.
    struct Case {
        const char* answer;
        bool toTitle;
    } cases[] = {
        {"44 key Escape\n", false},    {"44 key Return\n", false},
        {"44 click 480 348\n", false}, {"44 rclick 400 150\n", false},
        {"44 click 320 348\n", true},  {"43 key Left\n44 key Return\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ControlsGame game(kPages);
        game.Run(50, {42, 50},
                 std::string("8 key Backspace\n36 key Left\n37 key Return\n40 click 400 150\n"
                             "41 key Backspace\n") +
                     c.answer);
        EXPECT_TRUE(Near(game.At(42, 480, 348), kNoLit)) << "the box is open on no";
        // The question, in white, at the top of its line area (y 268 to 300).
        const RowSpan question = WhiteTextRows(game.Shot(42), 240, 236, 560, 332);
        EXPECT_GE(question.first, 268);
        EXPECT_LE(question.last, 285) << "the question sits at the top of its area";
        EXPECT_TRUE(Near(game.At(42, MenuX(0), kMenuY), kMenuButton[0])) << "the menu stays";
        EXPECT_TRUE(game.ShowsPage(42, 0));
        if (c.toTitle) {
            EXPECT_TRUE(Near(game.At(50, 400, 100), kTitleColour)) << game.Err();
            EXPECT_TRUE(std::filesystem::exists(game.game().dir() / "text.dat"));
            continue;
        }
        EXPECT_TRUE(Near(game.At(50, 400, 250), kBlue)) << "the box is closed";
        EXPECT_TRUE(Near(game.At(50, MenuX(0), kMenuY), kMenuButton[0])) << "the menu is open";
        EXPECT_TRUE(game.ShowsPage(50, 0)) << "nothing reached the story";
        EXPECT_FALSE(game.ShowsPage(50, 1));
    }
}

TEST(MenuE2E, AutoAndSkipButtonsDriveTheStory) {
    struct Case {
        const char* what;
        std::string input;
        bool skipUnread;
        int frame;
        int page;  // the page shown in `frame`, -1 the green picture
        std::uint32_t autoForm, skipForm;
    } cases[] = {
        // Auto (1000 ms) moves the page on without a click; the click on
        // the button did not.
        {"auto", "8 click 720 436\n9 move 400 200\n", false, 60, 0, Over(kAutoOn, 170, kBlue),
         Over(kSkipOff, 170, kBlue)},
        {"auto goes on", "8 click 720 436\n9 move 400 200\n", false, 75, 1,
         Over(kAutoOn, 170, kBlue), Over(kSkipOff, 170, kBlue)},
        // Skip mode passes every page when unread text may be skipped, and
        // switches auto mode off.
        {"skip", "6 key 4\n8 click 656 436\n9 move 400 200\n", true, 30, -1,
         Over(kAutoOff, 170, kGreen), Over(kSkipOn, 170, kGreen)},
        // The second click on the skip button switches it off again, and
        // neither click moves the unread page on.
        {"skip on and off", "8 click 656 436\n12 click 656 436\n13 move 400 200\n", false, 20, 0,
         Over(kAutoOff, 170, kBlue), Over(kSkipOff, 170, kBlue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsGame game(kPages);
        game.settings().skipUnread = c.skipUnread ? 1 : 0;
        game.settings().autoSpeed = 0;
        game.Run(c.frame, {c.frame}, c.input);
        if (c.page < 0) {
            EXPECT_TRUE(Near(game.At(c.frame, 400, 100), kGreen)) << game.Err();
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(game.ShowsPage(c.frame, k), k == c.page) << k;
        }
        EXPECT_TRUE(Near(game.At(c.frame, 720, 436), c.autoForm)) << "auto";
        EXPECT_TRUE(Near(game.At(c.frame, 656, 436), c.skipForm)) << "skip";
    }
}

TEST(MenuE2E, ControlsRestWhileTheWindowIsOff) {
    // Without the window the controls are not drawn and their keys do
    // nothing: Back Space opens no menu.
    ControlsGame game("@textwindow_fast hide\r\n@wait 5000\r\n");
    game.Run(40, {40}, "8 key Backspace\n10 key 1\n");
    EXPECT_TRUE(Near(game.At(40, 768, 428), kBlue));
    EXPECT_TRUE(Near(game.At(40, MenuX(0), kMenuY), kBlue));
    EXPECT_TRUE(Near(game.At(40, 700, 50), kBlue)) << "no save screen";
}

}  // namespace
