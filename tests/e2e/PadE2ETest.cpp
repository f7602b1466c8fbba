// The game pad end to end: pad lines of --input drive the real engine as a
// pad would. The stick moves the pointer onto a choice and A decides it; the
// D-pad jumps between a choice's rows and the title's items;
// Start opens the in-game menu and B leaves it; A moves the story on; X, Y
// and the right trigger switch auto mode, skip mode and the skip key; the
// D-pad jumps to the open answers of a battle choice, the story's own
// buttons and the text history's controls, and A presses them; a mapping
// file with garbage lines is logged and the game goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryControlsGame.h"

namespace {

using namespace controls;

// Three choices: rows at y 202, 262 and 322 (28 high) between x 144 and
// 656; each target sets a memories flag whose log line tells the way.
const std::string kTargets =
    "a:\r\n@OMOIDE_FLAG_SET 1\r\n@wait 100000\r\n"
    "b:\r\n@OMOIDE_FLAG_SET 2\r\n@wait 100000\r\n"
    "c:\r\n@OMOIDE_FLAG_SET 3\r\n@wait 100000\r\n";
const std::string kSelect =
    "@select\r\n{\r\n一つ目,*a\r\n二つ目,*b\r\n三つ目,*c\r\n}\r\n" + kTargets;
// The same as a battle choice of ten seconds whose second answer is locked
// ($[99] is 0, its value -1): rows at y 220, 252 and 284 (32 high) between x
// 64 and 734.
const std::string kBattle =
    "@battle_select\r\n{\r\n一つ目,*a,0\r\n二つ目,*b,-1\r\n三つ目,*c,0\r\n},10,*b\r\n" + kTargets;

std::string FlagLine(int flag) {
    return "思い出フラグ[" + std::to_string(flag) + "]を設定しました。";
}

struct ChoiceRun {
    std::string err;
    std::vector<int> flags;
};

ChoiceRun PlayChoice(const std::string& input, const std::string& mappings = "",
                     const std::string& script = kSelect) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", script);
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

TEST(PadE2E, DpadJumpsBetweenTheOpenAnswersOfABattleChoice) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<int> flags;
    } cases[] = {
        {"down from the first passes the locked one",
         "2 move 400 236\n3 pad dpdown\n5 pad a\n",
         {3}},
        {"up from the last", "2 move 400 300\n3 pad dpup\n5 pad a\n", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChoiceRun run = PlayChoice(c.input, "", kBattle);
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

// The story's icon, auto and skip buttons (centres (768, 428), (720, 436)
// and (656, 436)): from the text the first press goes to the nearest, skip;
// right goes on to auto, then the icon; A presses the one the pointer is on.
TEST(PadE2E, DpadJumpsBetweenTheStoryButtonsAndAPressesOne) {
    const std::string toSkip = "2 move 400 200\n6 pad dpright\n",
                      toAuto = toSkip + "8 pad dpright\n";
    struct Case {
        const char* what;
        std::string input;
        int frame;
        int page;  // the page shown in `frame`, -1 the green picture after the pages
        bool menu;
    } cases[] = {
        {"skip", toSkip + "8 pad a\n", 30, -1, false},
        {"auto", toAuto + "10 pad a\n", 75, 1, false},
        {"the D-pad alone presses nothing", toAuto, 75, 0, false},
        // Opened in frame 12, standing by 40.
        {"the icon opens the menu", toAuto + "10 pad dpright\n12 pad a\n", 44, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsGame game(kPages);
        game.settings().skipUnread = 1;
        game.settings().autoSpeed = 0;
        game.Run(c.frame, {c.frame}, c.input);
        if (c.page < 0) {
            EXPECT_TRUE(Near(game.At(c.frame, 400, 100), kGreen)) << game.Err();
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(game.ShowsPage(c.frame, k), k == c.page) << k;
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Near(game.At(c.frame, MenuX(j), kMenuY), kMenuButton[j]), c.menu) << j;
    }
}

// The text history's controls, entered in frame 40 on page 2 of four (no
// rollback) or page 1 of three (rollback on), standing from frame 66: from
// where the last click left the pointer the first press goes to the nearest
// (the up arrow, or the jump button where there is one); down from the up
// arrow is the thumb, then the down arrow; left from there is back.
TEST(PadE2E, DpadJumpsBetweenTheTextHistoryControls) {
    const std::string fourPages = Page(0) + Page(1) + Page(2) + Page(3) + "@wait 100000\r\n";
    const std::string rollbackPages =
        "@rollback_on\r\n" + Page(0) + Page(1) + Page(2) + "@wait 100000\r\n";
    const std::string toThumb = "66 pad dpup\n68 pad dpdown\n";
    struct Case {
        const char* what;
        const std::string& body;
        std::string input;
        int shown;  // the page shown in frame 76
        bool left;  // the history was left
    } cases[] = {
        {"A on the up arrow pages back", fourPages, "66 pad dpup\n68 pad a\n", 1, false},
        {"A on the thumb keeps the page", fourPages, toThumb + "70 pad a\n", 2, false},
        {"A on back leaves", fourPages, toThumb + "70 pad dpdown\n72 pad dpleft\n74 pad a\n", 3,
         true},
        {"A on the jump goes back to the page", rollbackPages, "66 pad dpleft\n68 pad a\n", 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsGame game(c.body);
        const int pages = &c.body == &fourPages ? 4 : 3;
        std::string input = "40 key PageUp\n";
        for (int k = 1; k < pages; ++k) input += std::to_string(10 * k) + " click 400 300\n";
        game.Run(76, {76}, input + c.input);
        for (int k = 0; k < pages; ++k)
            EXPECT_EQ(game.ShowsPage(76, k), k == c.shown) << "page " << k << game.Err();
        EXPECT_EQ(game.Count("screen mode 5 -> 2"), c.left ? 1 : 0);
        EXPECT_EQ(game.Count("rollback to page 1"), &c.body == &rollbackPages ? 1 : 0);
    }
}

}  // namespace
