// The game pad end to end: pad lines of --input drive the real engine as a
// pad would. The stick moves the pointer onto a choice and A decides it; the
// D-pad jumps between a choice's rows and the title's items;
// Start opens the in-game menu and B leaves it; A moves the story on; X, Y
// and the right trigger switch auto mode, skip mode and the skip key; a
// mapping file with garbage lines is logged and the game goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryControlsGame.h"

namespace {

using namespace controls;

// Three choices: rows at y 202, 262 and 322 (28 high) between x 144 and
// 656; each target sets a memories flag whose log line tells the way.
const std::string kSelect =
    "@select\r\n{\r\n一つ目,*a\r\n二つ目,*b\r\n三つ目,*c\r\n}\r\n"
    "a:\r\n@OMOIDE_FLAG_SET 1\r\n@wait 100000\r\n"
    "b:\r\n@OMOIDE_FLAG_SET 2\r\n@wait 100000\r\n"
    "c:\r\n@OMOIDE_FLAG_SET 3\r\n@wait 100000\r\n";

std::string FlagLine(int flag) {
    return "思い出フラグ[" + std::to_string(flag) + "]を設定しました。";
}

struct ChoiceRun {
    std::string err;
    std::vector<int> flags;
};

ChoiceRun PlayChoice(const std::string& input, const std::string& mappings = "") {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kSelect);
    game.AddBytes("bg", "BG\\grey.png", SolidPng(800, 600, 0xFF404040u));
    game.Build();
    if (!mappings.empty()) game.WriteFile("gamecontrollerdb.txt", mappings);
    const testsupport::ProcessResult result =
        game.Run({"--frame-ms", "16", "--frames", "30", "--log-stderr", "--input",
                  game.WriteFile("input.txt", input).string()},
                 120);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    ChoiceRun run{result.err, {}};
    for (const std::string& line : LogLines(result.err))
        for (int flag = 1; flag <= 3; ++flag)
            if (line.find(FlagLine(flag)) != std::string::npos) run.flags.push_back(flag);
    return run;
}

TEST(PadE2E, StickMovesThePointerOntoAChoiceAndADecides) {
    // From y 100 the stick held fully down for 14 frames (3 to 16) brings
    // the pointer, speeding up, into the second row.
    const std::string toSecondRow = "2 move 400 100\n3 padaxis lefty 32767\n17 padaxis lefty 0\n";
    struct Case {
        const char* what;
        std::string input;
        std::vector<int> flags;
    } cases[] = {
        {"A on the second row", toSecondRow + "19 pad a\n", {2}},
        {"A where the stick has not moved the pointer", "2 move 400 100\n19 pad a\n", {}},
        {"B does not decide", toSecondRow + "19 pad b\n", {}},
        // On a choice the D-pad jumps from row to row: a press from the first
        // row lands on the second; a hold shorter than the repeat delay
        // jumps once; a longer one (3 to 22) jumps again at frame 21.
        {"the D-pad jumps a row", "2 move 400 216\n3 pad dpdown\n19 pad a\n", {2}},
        {"a short hold jumps once",
         "2 move 400 216\n3 padhold dpdown on\n15 padhold dpdown off\n19 pad a\n",
         {2}},
        {"a long hold repeats",
         "2 move 400 216\n3 padhold dpdown on\n23 padhold dpdown off\n25 pad a\n",
         {3}},
        {"from beside the rows the first press goes to the nearest",
         "2 move 700 500\n3 pad dpup\n19 pad a\n",
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChoiceRun run = PlayChoice(c.input);
        EXPECT_EQ(run.flags, c.flags) << run.err;
    }
}

// The title's menu (items 36 pixels apart from y 224) without pictures: the
// D-pad jumps between the items and A opens the one jumped to; item 1 opens
// the save/load screen to load, item 0 starts a new game.
TEST(PadE2E, DpadJumpsBetweenTheTitleItemsAndAOpensOne) {
    struct Case {
        const char* what;
        std::string input;
        bool opensLoad;
    } cases[] = {
        {"down from item 0", "2 move 100 240\n3 pad dpdown\n5 pad a\n", true},
        {"off the menu the first press goes to the nearest item",
         "2 move 600 100\n3 pad dpdown\n5 pad dpdown\n7 pad a\n", true},
        {"no jump: A on item 0", "2 move 100 240\n5 pad a\n", false},
        {"up from item 1 goes back", "2 move 100 276\n3 pad dpup\n5 pad a\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture game;
        game.AddText("system", "SCP\\startup.scp", "@wait 100000\r\n");
        game.Build();
        const testsupport::ProcessResult result =
            game.RunFromOpening({"--frame-ms", "16", "--frames", "12", "--log-stderr", "--input",
                                 game.WriteFile("input.txt", c.input).string()},
                                120);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        int opened = 0;
        for (const std::string& line : LogLines(result.err))
            if (line.find("screen mode 6 -> 3") != std::string::npos) ++opened;
        EXPECT_EQ(opened, c.opensLoad ? 1 : 0) << result.err;
    }
}

TEST(PadE2E, GarbageMappingFileIsLoggedAndTheGameGoesOn) {
    const ChoiceRun run = PlayChoice("4 move 400 276\n5 pad a\n",
                                     "not a mapping\n"
                                     "03000000de280000ff11000001000000,Test Pad,a:b0,b:b1,\n"
                                     "03000000de280000ff11000001000000,Broken,a\n");
    EXPECT_EQ(run.flags, std::vector<int>{2}) << run.err;
    EXPECT_NE(run.err.find("gamecontrollerdb.txt:1: a mapping starts with a GUID"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("gamecontrollerdb.txt:3: 'a' is not FIELD:VALUE"), std::string::npos)
        << run.err;
}

const std::string kPages = Page(0) + Page(1) + Page(2) + "@bg_load green.png\r\n@bg_change 0\r\n";

int MenuX(int j) {
    return 240 + 128 * j + 64;
}
constexpr int kMenuY = 420;

TEST(PadE2E, StartOpensTheMenuBLeavesItAAdvances) {
    // Opened in frame 8, standing by 36; left in 40, gone by 58; A in 60
    // moves the story to the second page.
    ControlsGame game(kPages);
    game.Run(64, {7, 36, 58, 64}, "2 move 400 300\n8 pad start\n40 pad b\n60 pad a\n");
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(Near(game.At(7, MenuX(j), kMenuY), kBlue)) << "button " << j;
        EXPECT_TRUE(Near(game.At(36, MenuX(j), kMenuY), kMenuButton[j])) << "button " << j;
        EXPECT_TRUE(Near(game.At(58, MenuX(j), kMenuY), kBlue)) << "button " << j;
    }
    EXPECT_TRUE(game.ShowsPage(58, 0)) << "B closed the menu without hiding the window";
    EXPECT_FALSE(game.ShowsPage(58, 1));
    EXPECT_TRUE(game.ShowsPage(64, 1)) << "A moved the story on";
}

TEST(PadE2E, XYAndTheTriggerDriveAutoSkipAndTheSkipKey) {
    struct Case {
        const char* what;
        std::string input;
        int frame;
        int page;  // the page shown in `frame`, -1 the green picture after the pages
    } cases[] = {
        {"X: auto mode", "6 pad x\n", 75, 1},
        {"Y: skip mode", "6 pad y\n", 30, -1},
        {"the right trigger held is the skip key", "6 padaxis righttrigger 30000\n", 30, -1},
        {"a trigger barely pressed is not", "6 padaxis righttrigger 4000\n", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsGame game(kPages);
        game.settings().skipUnread = 1;
        game.settings().autoSpeed = 0;
        game.Run(c.frame, {c.frame}, "2 move 400 200\n" + c.input);
        if (c.page < 0) {
            EXPECT_TRUE(Near(game.At(c.frame, 400, 100), kGreen)) << game.Err();
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(game.ShowsPage(c.frame, k), k == c.page) << k;
        }
    }
}

}  // namespace
