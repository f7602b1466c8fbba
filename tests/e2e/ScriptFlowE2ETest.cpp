// Variables, conditions, jumps, script loads, the read-text marks and the
// gallery flags, run by the real engine on small test games.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "save/GalleryData.h"
#include "save/ReadTextData.h"
#include "save/SystemData.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A game whose backgrounds are solid red, blue and green.
void AddBackgrounds(GameFixture& game) {
    game.AddBytes("bg", "BG\\red.png", SolidPng(800, 600, 0xFF000000u | kRed));
    game.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
    game.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kGreen));
}

// Runs frames of 16 ms; input lines are optional, the screenshot (when
// asked) is taken at the last frame.
testsupport::ProcessResult RunGame(GameFixture& game, int frames, const std::string& input = "",
                                   bool shot = false) {
    std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
    if (!input.empty()) {
        args.push_back("--input");
        args.push_back(game.WriteFile("input.txt", input).string());
    }
    if (shot) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frames) + ":shot.png");
    }
    return game.Run(args, 120);
}

std::uint32_t CentrePixel(const GameFixture& game) {
    return ReadScreenshot(game.dir() / "shot.png").At(400, 300);
}

// The log lines that contain text.
std::vector<std::string> Matching(const std::string& err, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : LogLines(err))
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

TEST(ScriptFlowE2E, VariablesAndConditionsPickTheBranchAcrossANestedBrace) {
    GameFixture game;
    AddBackgrounds(game);
    // The outer condition holds; the inner one does not and its skip stops
    // at its own "}", so the outer "if" part goes on and its "else" part is
    // skipped. The system variable lands in system.dat.
    game.AddText("system", "SCP\\startup.scp",
                 Lines({"$[1]++ $[1]++", "$SYS[2] = 9", "if( $[1] == 2 ){", "  @bg_load blue.png",
                        "  if( $[1] > 5 ){", "    @bg_load red.png", "  }", "  @bg_change 0",
                        "}else{", "  @bg_load green.png", "  @bg_change 0", "}"}));
    game.Build();
    const auto r = RunGame(game, 20, "", true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(CentrePixel(game), kBlue);
    EXPECT_EQ(Matching(r.err, "ローカル変数 : $[1]").size(), 2u) << r.err;
    EXPECT_EQ(Matching(r.err, "式の結果(true)").size(), 1u);
    EXPECT_EQ(Matching(r.err, "式の結果(false)").size(), 1u);
    EXPECT_TRUE(Matching(r.err, "red.png").empty());
    EXPECT_TRUE(Matching(r.err, "green.png").empty());
    save::SystemData system;
    ASSERT_TRUE(save::ReadSystemData(game.dir().string(), &system, nullptr));
    EXPECT_EQ(system.sysVars[2], 9);
}

TEST(ScriptFlowE2E, JumpsForwardAndBackThenLoadAnotherScript) {
    GameFixture game;
    AddBackgrounds(game);
    game.AddText("system", "SCP\\startup.scp",
                 Lines({"@jump *forward", "@bg_load red.png", "back:", "@load second",
                        "forward:", "@jump *back"}));
    game.AddText("system", "SCP\\second.scp", Lines({"@bg_load green.png", "@bg_change 0"}));
    game.Build();
    const auto r = RunGame(game, 12, "", true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(CentrePixel(game), kGreen);
    const std::vector<std::string> order = {"JUMP : ラベル *forward", "JUMP : ラベル *back",
                                            "Load Script [second.scp]",
                                            "@bg_load. channel1 : green.png"};
    std::vector<std::string> lines = LogLines(r.err);
    auto at = lines.begin();
    for (const std::string& text : order) {
        at = std::find_if(at, lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
        ASSERT_NE(at, lines.end()) << text << " missing or out of order\n" << r.err;
    }
    EXPECT_TRUE(Matching(r.err, "red.png").empty());
}

TEST(ScriptFlowE2E, ReadMarksAreSavedAtTheTitleAndAtCloseAndReadAtTheNextStart) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp",
                 Lines({"@rollback_on", "@rollback_on", "@rollback_on", "@load second"}));
    // The return to the title saves the marks; Return on the title starts
    // a new game (after its 500 ms fade), which goes round once more before
    // the window is closed.
    game.AddText("system", "SCP\\second.scp", Lines({"@rollback_on", "@QUIT_TO_OP"}));
    game.Build();
    const auto first = RunGame(game, 200, "10 key Return\n80 quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_GE(Matching(first.err, "Load Script [second.scp]").size(), 2u) << first.err;

    save::ReadTextData marks;
    ASSERT_TRUE(marks.Read(save::ReadTextDataPath(game.dir().string())));
    EXPECT_EQ(marks.FurthestLine("SCP\\startup.scp"), 4);
    EXPECT_EQ(marks.FurthestLine("SCP\\second.scp"), 2);

    // A mark of another script, then a run closed before any script runs:
    // what it saves can only come from reading the file at start-up.
    marks.Record("SCP\\other.scp", 42);
    ASSERT_TRUE(marks.Write(save::ReadTextDataPath(game.dir().string())));
    const auto second = RunGame(game, 200, "1 quit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    save::ReadTextData again;
    ASSERT_TRUE(again.Read(save::ReadTextDataPath(game.dir().string())));
    EXPECT_EQ(again.Marks(), marks.Marks());
}

TEST(ScriptFlowE2E, GalleryPictureShownIsFlaggedInDataDatAndTestedNextRun) {
    GameFixture game;
    AddBackgrounds(game);
    game.AddText("system", "CONFIG\\CGMODE.TXT", "ev01,ev02\r\nev03\r\n");
    game.AddBytes("bg", "BG\\EV02.png", SolidPng(800, 600, 0xFF000000u | kRed));
    game.AddText("system", "SCP\\startup.scp",
                 Lines({"#if ev02", "@exit", "#endif", "@bg_load EV02.png"}));
    game.Build();

    const auto first = RunGame(game, 8);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(Matching(first.err, "CGモード 全CG数 3枚/サムネイル枚数 2枚").size(), 1u)
        << first.err;
    EXPECT_TRUE(Matching(first.err, "Starting QUIZ MODE").empty());
    save::GalleryData flags;
    ASSERT_TRUE(save::ReadGalleryData(game.dir().string(), &flags));
    save::GalleryData expected;
    expected.cg[1] = 1;
    EXPECT_EQ(flags, expected);

    // The flag read at the next start opens the block.
    const auto second = RunGame(game, 8);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Matching(second.err, "Starting QUIZ MODE").size(), 1u) << second.err;
}

}  // namespace
