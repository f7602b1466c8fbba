// The remembered window's file: what is read back, what counts as damaged,
// and which displays a placement may be restored on.
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ParseWindowPlacement;
using platform::WindowPlacement;

TEST(WindowPlacementTest, WrittenPlacementReadsBack) {
    WindowPlacement p;
    p.display = 1;
    p.x = -1200;
    p.y = 40;
    p.width = 1024;
    p.height = 768;
    p.fullScreen = true;
    std::string why;
    const auto read = ParseWindowPlacement(platform::FormatWindowPlacement(p), &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->display, 1);
    EXPECT_EQ(read->x, -1200);
    EXPECT_EQ(read->y, 40);
    EXPECT_EQ(read->width, 1024);
    EXPECT_EQ(read->height, 768);
    EXPECT_TRUE(read->fullScreen);
}

TEST(WindowPlacementTest, AcceptsCommentsBlanksLineEndsAndUnknownKeys) {
    std::string why;
    const auto read = ParseWindowPlacement(
        "# note\r\n\r\n display = 0 \r\nx=10\r\ny=20\r\nwidth=800\r\nheight=600\r\nzoom=2\r\n",
        &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->x, 10);
    EXPECT_EQ(read->height, 600);
    EXPECT_FALSE(read->fullScreen);  // optional, off when missing
}

TEST(WindowPlacementTest, DamagedFilesAreRefusedWithTheProblem) {
    const std::string good = "display=0\nx=10\ny=20\nwidth=800\nheight=600\n";
    struct Case {
        std::string text;
        std::string problem;  // part of the reason given
    } cases[] = {
        {"\x89PNG\x01\x02garbage", "without \"=\""},
        {"display=0\nx=10\ny=20\nwidth=800\n", "height is missing"},
        {"", "display is missing"},
        {good + "width=-800\n", "twice"},
        {"display=0\nx=10\ny=20\nwidth=-800\nheight=600\n", "width: -800 is outside"},
        {"display=0\nx=10\ny=20\nwidth=0\nheight=600\n", "width: 0 is outside"},
        {"display=0\nx=99999999999999999999\ny=20\nwidth=800\nheight=600\n", "not a number"},
        {"display=0\nx=2147483647\ny=20\nwidth=800\nheight=600\n", "x: 2147483647 is outside"},
        {"display=0\nx=10\ny=20\nwidth=800\nheight=600px\n", "not a number"},
        {"display=0\nx=\ny=20\nwidth=800\nheight=600\n", "not a number"},
        {"display=64\nx=10\ny=20\nwidth=800\nheight=600\n", "display: 64 is outside"},
        {good + "fullscreen=2\n", "fullscreen: 2 is outside"},
        {good + std::string(5000, '#'), "longer than"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseWindowPlacement(c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.problem), std::string::npos) << c.text << " -> " << why;
    }
}

TEST(WindowPlacementTest, RestoredOnlyWhereTheDisplayStillShowsIt) {
    // A 1920 x 1080 primary display and a second one to its left.
    const std::vector<platform::Rect> displays = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    struct Case {
        int display, x, y, width, height;
        bool fits;
    } cases[] = {
        {0, 100, 100, 800, 600, true},
        {1, -1200, 50, 800, 600, true},
        {2, 100, 100, 800, 600, false},    // that display is gone
        {0, -500, 100, 800, 600, false},   // the corner is on another display
        {0, 100, 1080, 800, 600, false},   // below the display
        {0, 0, 0, 1920, 1080, true},       // exactly the display
        {1, -1280, 0, 1920, 1080, false},  // larger than its display
        // Nearly all off the display's right or bottom edge: out of reach.
        {0, 1900, 100, 800, 600, false},
        {0, 100, 1060, 800, 600, false},
        {0, 1820, 1040, 800, 600, true},  // 100 x 40 still show
    };
    for (const Case& c : cases) {
        WindowPlacement p;
        p.display = c.display;
        p.x = c.x;
        p.y = c.y;
        p.width = c.width;
        p.height = c.height;
        std::string why;
        EXPECT_EQ(platform::PlacementFits(p, displays, &why), c.fits)
            << c.display << " " << c.x << "," << c.y << " " << why;
        if (!c.fits) {
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_FALSE(platform::PlacementFits(WindowPlacement{}, {}, nullptr));
}

}  // namespace
