// The choices of the story run by the real engine, headless on the virtual
// clock: a choice is picked by the pointer or the keys, or by the battle
// choice's timer, and the story goes on at the target.
//
// Frame timing: frame 1 starts the story, frame 2 runs the choice command,
// whose handler runs from that frame on; a decision in frame N lets the
// target's first command run in frame N + 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Each target label sets a numbered memories flag, whose log line tells
// which way the story went, then waits for good.
std::string Target(const std::string& label, int flag) {
    return label + ":\r\n@OMOIDE_FLAG_SET " + std::to_string(flag) + "\r\n@wait 100000\r\n";
}

std::string FlagLine(int flag) {
    return "思い出フラグ[" + std::to_string(flag) + "]を設定しました。";
}

struct PlayResult {
    std::string err;
    Screenshot shot;
};

// Runs `frames` frames of 16 ms with the scripted input and a screenshot of
// frame `shotFrame` (0: none).
PlayResult Play(const std::string& script, int frames, const std::string& input, int shotFrame = 0,
                const std::string& other = "") {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", script);
    if (!other.empty()) game.AddText("system", "SCP\\other.scp", other);
    game.AddBytes("bg", "BG\\grey.png", SolidPng(800, 600, 0xFF404040u));
    game.Build();
    std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames),
                                     "--log-stderr"};
    if (!input.empty()) {
        args.push_back("--input");
        args.push_back(game.WriteFile("input.txt", input).string());
    }
    if (shotFrame > 0) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(shotFrame) + ":shot.png");
    }
    const testsupport::ProcessResult result = game.Run(args, 120);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    PlayResult run{result.err, {}};
    if (shotFrame > 0) run.shot = ReadScreenshot(game.dir() / "shot.png");
    return run;
}

// The flags whose lines the log shows.
std::vector<int> FlagsSet(const std::string& err) {
    std::vector<int> flags;
    for (const std::string& line : LogLines(err))
        for (int flag = 1; flag <= 4; ++flag)
            if (line.find(FlagLine(flag)) != std::string::npos) flags.push_back(flag);
    return flags;
}

// Three choices: rows at y 202, 262 and 322 (28 high) between x 144 and 656.
const std::string kSelect =
    Lines({"@select", "{", "一つ目,*a", "飾りだけの行", "二つ目,*b", "三つ目,*c", "}"}) +
    Target("a", 1) + Target("b", 2) + Target("c", 3);

TEST(ChoiceE2E, PointerAndKeysPickAChoice) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<int> flags;
    } cases[] = {
        {"click on the second row", "4 click 400 276\n", {2}},
        {"Up from the first row wraps to the last", "3 key Up\n5 key Return\n", {3}},
        {"Down from the last row wraps to the first",
         "3 key Down\n5 key Down\n7 key Down\n9 key Space\n",
         {1}},
        {"a click beside the rows or between them decides nothing",
         "4 click 100 276\n6 click 400 245\n8 click 700 216\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult run = Play(kSelect, 14, c.input);
        EXPECT_EQ(FlagsSet(run.err), c.flags) << run.err;
    }
}

TEST(ChoiceE2E, SelectedRowIsFilledAndHoverFollowsThePointer) {
    // Down moves the selection to the second row; the pointer over the third
    // row then takes it there.
    const PlayResult keys = Play(kSelect, 6, "3 key Down\n", 6);
    ASSERT_FALSE(keys.shot.Empty());
    auto blue = [](std::uint32_t rgb) { return (rgb & 0xFF) > 90 && (rgb >> 16) < 20; };
    EXPECT_FALSE(blue(keys.shot.At(150, 216)));
    EXPECT_TRUE(blue(keys.shot.At(150, 276)));
    EXPECT_FALSE(blue(keys.shot.At(150, 336)));
    const PlayResult hover = Play(kSelect, 6, "3 move 600 336\n", 6);
    ASSERT_FALSE(hover.shot.Empty());
    EXPECT_FALSE(blue(hover.shot.At(150, 276)));
    EXPECT_TRUE(blue(hover.shot.At(150, 336)));
}

TEST(ChoiceE2E, TargetsJumpToLabelsOrLoadScripts) {
    const std::string script = Lines({"@select", "{", "別の台本,other", "無いラベル,*nowhere", "}",
                                      "@OMOIDE_FLAG_SET 4", "@wait 100000"});
    const std::string other = Target("start", 1);
    const PlayResult loaded = Play(script, 8, "4 click 400 246\n", 0, other);
    EXPECT_NE(loaded.err.find("Load Script [other]"), std::string::npos) << loaded.err;
    EXPECT_EQ(FlagsSet(loaded.err), std::vector<int>{1});
    // A missing label is reported and the story goes on after the block.
    const PlayResult missing = Play(script, 8, "4 click 400 306\n", 0, other);
    EXPECT_NE(missing.err.find("ERROR : ラベル *nowhere"), std::string::npos) << missing.err;
    EXPECT_EQ(FlagsSet(missing.err), std::vector<int>{4});
}

// Two answers, the second locked ($[99] is 0 and its value -1), and one
// second to answer: rows at y 220 and 252 between x 64 and 734.
const std::string kBattle =
    Lines({"@battle_select", "{", "開いた答え,*a,0", "閉じた答え,*b,-1", "},1,*late"}) +
    Target("a", 1) + Target("b", 2) + Target("late", 3);

TEST(ChoiceE2E, BattleChoiceTakesOpenAnswersOrTimesOut) {
    struct Case {
        const char* what;
        std::string input;
        int frames;
        std::vector<int> flags;
    } cases[] = {
        {"a click on the open answer", "4 click 400 236\n", 10, {1}},
        {"a decide key on the selected open answer", "4 key Return\n", 10, {1}},
        // 16 ms a frame from frame 2: the timer passes 1000 ms in frame 64.
        {"no answer: the timeout target", "", 63, {}},
        {"no answer: the timeout target", "", 66, {3}},
        {"the locked answer is neither hovered nor taken",
         "4 click 400 268\n6 key Down\n8 key Return\n10 move 400 268\n12 key Space\n",
         66,
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.frames) + " frames");
        const PlayResult run = Play(kBattle, c.frames, c.input);
        EXPECT_EQ(FlagsSet(run.err), c.flags) << run.err;
    }
}

TEST(ChoiceE2E, BrokenChoiceBlocksAreReported) {
    struct Case {
        std::string script;
        const char* message;
    } cases[] = {
        {Lines({"@select", "}"}), "not found { in @select"},
        {Lines({"@battle_select", "a,*a,1"}), "not found { in @battle_select"},
        {Lines({"@select", "{", "a,*a"}), "not found } in @select"},
        {Lines({"@battle_select", "{", "a,*a,1"}), "not found } in @battle_select"},
        {Lines({"@select", "{", "1,*a", "2,*a", "3,*a", "4,*a", "5,*a", "}"}),
         "only four choices are shown, dropped: 5,*a"},
        {Lines({"@battle_select", "{", "a,*a", "},5,*a"}), "'@battle_select a,*a' :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const PlayResult run = Play(c.script + Target("a", 1), 8, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
