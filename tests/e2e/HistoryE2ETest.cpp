// The text history end to end: entered from the story, paged by keys, the
// wheel, the scroll bar's arrows and its thumb, left with the current page
// restored, and the jump back to a page shown while rollback was on. Read
// from screenshots and the log of the real engine on the virtual clock.
//
// Layout read here: the jump button at (576, 572) 128 x 16, the back button
// at (704, 572) 64 x 16, the arrows at (760, 446) and (760, 533), the thumb
// at (760, 462 + 55 x shown / (count - 2)), 16 x 16 each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryControlsGame.h"

namespace {

using namespace controls;

// Four pages, each passed by a click 10 frames after the one before; the
// last (page 3) is on screen from frame 32.
const std::string kFourPages = Page(0) + Page(1) + Page(2) + Page(3) + "@wait 100000\r\n";
const char* kClicks = "10 click 400 300\n20 click 400 300\n30 click 400 300\n";
// Entered in frame 40; the buttons stand and take input from frame 66.
constexpr int kIn = 40, kReady = 66;

int ThumbTop(int shown, int count) {
    return 462 + 55 * shown / (count - 2);
}

std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + " " + event + "\n";
}

TEST(HistoryE2E, PagesBackAndForthByKeysWheelArrowsAndThumb) {
    struct Step {
        const char* event;
        int shown;
    } steps[] = {
        {"key PageUp", 1}, {"wheel 1", 0},       {"key Keypad 9", 0},  {"key PageDown", 1},
        {"wheel -1", 2},   {"click 768 454", 1}, {"click 768 541", 2}, {"click 768 541", 2},
        {"key Up", 1},     {"key Keypad 3", 2},  {"key Down", 2},
    };
    // One step every 7 frames (the wheel rests 5 frames after a turn).
    std::string input = std::string(kClicks) + At(kIn, "key PageUp");
    std::vector<int> shots = {kIn + 1, kReady - 1};
    int frame = kReady;
    for (const Step& s : steps) {
        input += At(frame, s.event);
        shots.push_back(frame + 1);
        frame += 7;
    }
    // Keypad 3 on the newest entry leaves.
    input += At(frame, "key Keypad 3");
    shots.push_back(frame + 1);
    ControlsGame game(kFourPages);
    game.Run(frame + 1, shots, input);
    EXPECT_TRUE(game.ShowsPage(kIn + 1, 2)) << "opens on the page before the current one";
    EXPECT_FALSE(game.ShowsPage(kIn + 1, 3));
    EXPECT_TRUE(Near(game.At(kReady - 1, 768, ThumbTop(2, 4) + 8), kThumb));
    frame = kReady;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(game.ShowsPage(frame + 1, k), k == s.shown) << "page " << k;
        EXPECT_TRUE(Near(game.At(frame + 1, 768, ThumbTop(s.shown, 4) + 8), kThumb))
            << "the thumb follows";
        frame += 7;
    }
    EXPECT_TRUE(Near(game.At(frame + 1, 736, 580), kBlue)) << "left: no back button";
    EXPECT_TRUE(game.ShowsPage(frame + 1, 3));
}

TEST(HistoryE2E, ThumbDragChoosesThePage) {
    // s = 63 / 3 = 21: entry (y - 478) / 21.
    ControlsGame game(kFourPages);
    game.Run(kReady + 12, {kReady + 3, kReady + 8, kReady + 12},
             std::string(kClicks) + At(kIn, "key PageUp") + At(kReady, "move 768 480") +
                 At(kReady + 1, "mousedown left") + At(kReady + 5, "move 768 500") +
                 At(kReady + 9, "mouseup left") + At(kReady + 10, "move 768 525"));
    EXPECT_TRUE(game.ShowsPage(kReady + 3, 0));
    EXPECT_TRUE(game.ShowsPage(kReady + 8, 1));
    EXPECT_TRUE(game.ShowsPage(kReady + 12, 1)) << "released: the cursor alone moves nothing";
}

TEST(HistoryE2E, LeavingRestoresTheCurrentPageExactly) {
    struct Case {
        const char* leave;
    } cases[] = {{"key PageDown"},
                 {"key Escape"},
                 {"rclick 400 300"},
                 {"click 736 580"},
                 {"key Right\n67 key Return"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        ControlsGame game(kFourPages);
        game.Run(kReady + 4, {kIn - 1, kReady + 4},
                 std::string(kClicks) + At(kIn, "key PageUp") + At(kReady, c.leave) +
                     At(kReady + 2, "move 300 100"));
        // The text and the name plate, pixel for pixel (the wait mark, which
        // turns, stands after the text).
        const Screenshot& before = game.Shot(kIn - 1);
        const Screenshot& after = game.Shot(kReady + 4);
        int differing = 0;
        for (int y = 396; y < 600; ++y)
            for (int x = 0; x < 120; ++x) differing += before.At(x, y) != after.At(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(game.ShowsPage(kReady + 4, 3));
        EXPECT_TRUE(Near(game.At(kReady + 4, 736, 580), game.At(kIn - 1, 736, 580)))
            << "the back button is gone";
    }
}

TEST(HistoryE2E, TwoEntriesOpenOnTheFirstWithoutAThumb) {
    for (int pages : {2, 3}) {
        SCOPED_TRACE(pages);
        std::string body, clicks;
        for (int k = 0; k < pages; ++k) body += Page(k);
        for (int k = 1; k < pages; ++k) clicks += At(10 * k, "click 400 300");
        ControlsGame game(body + "@wait 100000\r\n");
        game.Run(kReady, {kReady}, clicks + At(kIn, "wheel 1"));
        EXPECT_TRUE(game.ShowsPage(kReady, pages - 2));
        int thumbRows = 0;
        for (int y = 462; y < 533; ++y) thumbRows += Near(game.At(kReady, 768, y), kThumb);
        EXPECT_EQ(thumbRows, pages == 3 ? 16 : 0);
    }
}

TEST(HistoryE2E, JumpBackRestoresThePageAndItsPicture) {
    // Page 0 over blue, page 1 over green, page 2 over red, all with
    // rollback on. The history opens on page 1; the jump goes back to it.
    const std::string body = "@rollback_on\r\n" + Page(0) +
                             "@bg_load green.png\r\n@bg_change 0\r\n" + Page(1) +
                             "@bg_load red.png\r\n@bg_change 0\r\n" + Page(2) + "@wait 100000\r\n";
    struct Case {
        const char* jump;
    } cases[] = {{"click 640 580"}, {"key Left\n67 key Return"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        ControlsGame game(body);
        game.Run(kReady + 12, {18, kReady - 1, kReady + 12},
                 "10 click 400 300\n20 click 400 300\n" + At(kIn, "key PageUp") +
                     At(kReady, c.jump) + At(kReady + 3, "move 300 100"));
        EXPECT_TRUE(Near(game.At(kReady - 1, 640, 580), kJump)) << "a jumpable page";
        EXPECT_EQ(game.Count("rollback to page 1"), 1) << game.Err();
        // The story stands as it stood on page 1 when it was first shown:
        // the picture, the text, the window.
        const Screenshot& first = game.Shot(18);
        const Screenshot& back = game.Shot(kReady + 12);
        EXPECT_TRUE(Near(back.At(400, 100), kGreen));
        int differing = 0;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 600; x += 2) differing += first.At(x, y) != back.At(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(game.ShowsPage(kReady + 12, 1));
    }
}

TEST(HistoryE2E, JumpButtonOnlyOnPagesShownWithRollbackOn) {
    // Page 0 without rollback, page 1 with it, pages 2 and 3 without.
    const std::string body = Page(0) + "@rollback_on\r\n" + Page(1) + "@rollback_off\r\n" +
                             Page(2) + Page(3) + "@wait 100000\r\n";
    ControlsGame game(body);
    // Left finds no jump button on page 0, so Return presses back.
    game.Run(kReady + 12, {kReady, kReady + 5, kReady + 7, kReady + 11},
             std::string(kClicks) + At(kIn, "key PageUp") + At(kReady + 1, "key PageUp") +
                 At(kReady + 6, "key PageUp") + At(kReady + 8, "key Left") +
                 At(kReady + 9, "key Return"));
    EXPECT_TRUE(Near(game.At(kReady, 640, 580), kBlue)) << "page 2: no jump";
    EXPECT_TRUE(Near(game.At(kReady + 5, 640, 580), kJump)) << "page 1: jump";
    EXPECT_TRUE(Near(game.At(kReady + 7, 640, 580), kBlue)) << "page 0: no jump";
    EXPECT_TRUE(game.ShowsPage(kReady + 7, 0));
    EXPECT_EQ(game.Count("rollback to page"), 0) << "Left and Return on page 0 jump nowhere";
    EXPECT_TRUE(game.ShowsPage(kReady + 11, 3)) << "back in the story";
}

}  // namespace
