// The story scene run by the real engine, headless on the virtual clock:
// small games of solid-colour pictures whose screenshots show where each
// layer is at a known frame.
//
// Frame timing of every script here: frame 1 starts the story ("--start"
// skips the opening and the title), frame 2 runs the first command, and every command
// that ends the turn takes one frame; a transition started in frame S is
// drawn in frame S for the first time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "GameFixture.h"
#include "save/SystemData.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00,
                        kBlack = 0x000000;
constexpr int kPositionX[5] = {-86, 0, 144, 288, 376};

int Channel(std::uint32_t rgb, int shift) {
    return static_cast<int>(rgb >> shift & 0xFF);
}

std::string Hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", rgb);
    return text;
}

// Every channel within tolerance of the expected colour.
::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour " << Hex(actual) << ", expected " << Hex(expected);
    return ::testing::AssertionSuccess();
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A test game with two background colours and three figures.
class StoryGame {
  public:
    explicit StoryGame(const std::string& script) {
        game_.AddText("system", "SCP\\startup.scp", script);
        game_.AddBytes("bg", "BG\\red.png", SolidPng(800, 600, 0xFF000000u | kRed));
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kGreen));
        game_.AddBytes("chr", "CHR\\green.png", FigurePng(kGreen));
        game_.AddBytes("chr", "CHR\\yellow.png", FigurePng(kYellow));
        // A narrower figure: a change to it must leave nothing of the wider one.
        game_.AddBytes("chr", "CHR\\narrow.png", FigurePng(kYellow, 192, 320));
    }
    GameFixture& game() { return game_; }

    void SetEffectSpeed(int speed) {
        save::SystemData data;
        data.effectSpeed = speed;
        ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), data, true));
    }

    // Runs `frames` frames of 16 ms with a screenshot at each listed frame.
    void Run(int frames, std::initializer_list<int> shots, const std::string& input = "") {
        game_.Build();
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + ShotName(f));
        }
        if (!input.empty()) {
            args.push_back("--input");
            args.push_back(game_.WriteFile("input.txt", input).string());
        }
        result_ = game_.Run(args, 120);
        ASSERT_EQ(result_.exitCode, 0) << result_.err;
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ShotName(f));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }

    // The screenshot of a frame the run was asked for.
    const Screenshot& Shot(int frame) {
        auto it = shots_.find(frame);
        if (it != shots_.end()) return it->second;
        ADD_FAILURE() << "frame " << frame << " was not asked for";
        return shots_[frame];
    }
    const std::string& Err() const { return result_.err; }

  private:
    static std::string ShotName(int frame) { return "shot" + std::to_string(frame) + ".png"; }

    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
};

// The log lines in order: true when each expected text is found in a later
// line than the one before.
::testing::AssertionResult InOrder(const std::string& err, const std::vector<std::string>& texts) {
    std::vector<std::string> lines = LogLines(err);
    size_t at = 0;
    for (const std::string& text : texts) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "\"" << text << "\" missing or out of order";
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST(StoryE2E, StartUpBuildsTheLayersAndReportsMissingSystemPictures) {
    struct Case {
        bool systex;
        bool script;
    } cases[] = {{false, true}, {true, true}, {true, false}};
    for (const Case& c : cases) {
        StoryGame story(Lines({"@bg_load blue.png", "@bg_change 0"}));
        if (c.systex)
            for (int i = 1; i <= 3; ++i)
                story.game().AddBytes("system", "SYSTEM\\systex" + std::to_string(i) + ".png",
                                      SolidPng(256, 256, 0xFF808080u));
        if (!c.script) story.game().AddText("system", "SCP\\startup.scp", "");
        story.Run(6, {6});
        EXPECT_TRUE(InOrder(story.Err(), {"Calling gDirectX9.Initialize()", "BG_INIT ", "CHR_INIT ",
                                          "Enter mainloop"}));
        const bool reported = story.Err().find("SYSTEM\\systex2.png") != std::string::npos;
        EXPECT_EQ(reported, !c.systex) << story.Err();
        if (c.script) {
            EXPECT_TRUE(Near(story.Shot(6).At(400, 300), kBlue));
        } else {
            // An empty script entry is a missing one: logged, the story stays empty.
            EXPECT_NE(story.Err().find("ERROR: Load fail [SCP\\startup.scp]"), std::string::npos)
                << story.Err();
            EXPECT_TRUE(Near(story.Shot(6).At(400, 300), kBlack));
        }
    }
}

TEST(StoryE2E, BackgroundSwapsAndCrossFades) {
    StoryGame story(Lines({
        "@bg_load blue.png",  // 2
        "@bg_change 0",       // 3: swap at once
        "@bg_load red.png",   // 4
        "@bg_change 1",       // 5: swap at once
        "@bg_load blue.png",  // 6: the back channel still holds it
        "@bg_change 1000",    // 7: cross-fade, 1000 ms
    }));
    story.Run(75, {3, 5, 7, 38, 69, 72});
    EXPECT_TRUE(Near(story.Shot(3).At(10, 10), kBlue));
    EXPECT_TRUE(Near(story.Shot(5).At(10, 10), kRed));
    EXPECT_TRUE(Near(story.Shot(7).At(10, 10), kRed));
    // Frame 38 is drawn with 504 ms left: the blue picture at alpha 127.
    EXPECT_TRUE(Near(story.Shot(38).At(400, 300), 0x80007F, 4));
    EXPECT_TRUE(Near(story.Shot(69).At(400, 300), 0x0300FC, 4));
    EXPECT_TRUE(Near(story.Shot(72).At(799, 599), kBlue));
    EXPECT_NE(story.Err().find("@bg_load PNG load cache."), std::string::npos);
}

TEST(StoryE2E, BackgroundScrollsInEachDirection) {
    // 800 ms across and 600 ms down make one pixel per millisecond: the new
    // picture has come p = 16k pixels in k frames after the start (frame 5).
    struct Case {
        const char* direction;
        int newX, newY;  // first pixel of the new picture at frame 25 (p = 320)
        int oldX, oldY;  // its neighbour still in the old one
    } cases[] = {
        {"left", 480, 300, 479, 300},
        {"right", 319, 300, 320, 300},
        {"up", 400, 280, 400, 279},
        {"down", 400, 319, 400, 320},
    };
    for (const Case& c : cases) {
        const bool across = c.direction[0] == 'l' || c.direction[0] == 'r';
        StoryGame story(Lines({
            "@bg_load red.png",
            "@bg_change 0",
            "@bg_load blue.png",
            std::string("@bg_scroll ") + c.direction + (across ? ",800" : ",600"),
            "@bg_sync",  // after the scroll: no scroll runs, the script goes on
            "@bg_load green.png",
            "@bg_change 0",
        }));
        // 800 or 600 px at 16 per frame: the last step is drawn at frame 55
        // or 43 (600 = 37.5 steps) and the scroll ends there; "@bg_sync"
        // then lets the script go on at once, so green is up two frames later.
        const int end = across ? 55 : 43;
        story.Run(end + 3, {5, 25, end + 1, end + 3});
        SCOPED_TRACE(c.direction);
        EXPECT_TRUE(Near(story.Shot(5).At(400, 300), kRed));
        EXPECT_TRUE(Near(story.Shot(25).At(c.newX, c.newY), kBlue));
        EXPECT_TRUE(Near(story.Shot(25).At(c.oldX, c.oldY), kRed));
        EXPECT_TRUE(Near(story.Shot(end + 1).At(0, 0), kBlue));
        EXPECT_TRUE(Near(story.Shot(end + 1).At(799, 599), kBlue));
        EXPECT_TRUE(Near(story.Shot(end + 3).At(400, 300), kGreen));
    }
}

// The figure pictures are opaque over columns 128..383 from row 100 down.
// Checks that the figure of that colour has its edges where the picture's
// top-left corner at (x, y) puts them, on a blue background.
void ExpectFigureAt(const Screenshot& shot, int x, int y, std::uint32_t colour, int left = 128,
                    int right = 384) {
    const int row = std::clamp(y + 350, 0, 599), column = x + (left + right) / 2;
    auto check = [&](int px, int py, std::uint32_t want) {
        if (px < 0 || py < 0 || px >= 800 || py >= 600) return;
        EXPECT_TRUE(Near(shot.At(px, py), want)) << "at " << px << "," << py;
    };
    check(x + left, row, colour);
    check(x + left - 1, row, kBlue);
    check(x + right - 1, row, colour);
    check(x + right, row, kBlue);
    check(column, y + 100, colour);
    check(column, y + 99, kBlue);
    check(column, y + 599, colour);
    check(column, y + 600, kBlue);
}

TEST(StoryE2E, CharactersSlideInFromEveryDirectionToEveryPosition) {
    struct Case {
        const char* from;
        int position, speed;
        int k;           // frames after the start of the check in between
        int midX, midY;  // the picture's corner then
        int framesToEnd;
    } cases[] = {
        // distance 656, (656 / 41) x 10 = 160 ms; after 80 ms half way
        {"left", 2, 41, 5, -184, 0, 10},
        // distance 424, 80 ms; after 32 ms 169 px in
        {"right", 4, 53, 2, 631, 0, 5},
        // from 600 down to 0 in 100 ms; after 48 ms 288 px up
        {"top", 0, 60, 3, -86, 312, 7},
        // from -608 to 0 in 160 ms
        {"bottom", 1, 38, 5, 0, -304, 10},
        {"left", 3, 50, 5, -112, 0, 10},
    };
    for (const Case& c : cases) {
        StoryGame story(Lines({
            "@bg_load blue.png",
            "@bg_change 0",
            "@chr_load A,green.png",
            std::string("@chr_slide_in A,") + c.from + "," + std::to_string(c.position) + "," +
                std::to_string(c.speed),
        }));
        const int end = 5 + c.framesToEnd + 1;
        story.Run(end, {5 + c.k, end});
        SCOPED_TRACE(std::string(c.from) + " to " + std::to_string(c.position));
        ExpectFigureAt(story.Shot(5 + c.k), c.midX, c.midY, kGreen);
        ExpectFigureAt(story.Shot(end), kPositionX[c.position], 0, kGreen);
    }
}

// A slot put on screen by the commands that continue the turn: the figure is
// at position 2 from frame 5, when the tested command starts.
std::string FigureOnScreen(int position = 2) {
    return Lines({"@bg_load blue.png", "@bg_change 0", "@chr_load A,green.png",
                  "@chr_setpos A," + std::to_string(position), "@chr_swap_screen A",
                  "@chr_show A"});
}

TEST(StoryE2E, CharactersSlideOutToEveryDirection) {
    // Speed 41 from position 2 (x 144): 656 px across in 160 ms, 608 px
    // up or down in (608 / 41) x 10 = 140 ms; five frames (80 ms) in:
    struct Case {
        const char* to;
        int midX, midY;
    } cases[] = {
        {"left", 144 - 328, 0},
        {"right", 144 + 328, 0},
        {"top", 144, -(80 * 608 / 140)},
        {"bottom", 144, 80 * 608 / 140},
    };
    for (const Case& c : cases) {
        StoryGame story(FigureOnScreen() +
                        Lines({std::string("@chr_slide_out A,") + c.to + ",41"}));
        story.Run(30, {5, 10, 30});
        SCOPED_TRACE(c.to);
        ExpectFigureAt(story.Shot(5), 144, 0, kGreen);
        ExpectFigureAt(story.Shot(10), c.midX, c.midY, kGreen);
        EXPECT_TRUE(Near(story.Shot(30).At(400, 400), kBlue));
    }
}

TEST(StoryE2E, CharactersMoveAndChangeAndFade) {
    {
        // From position 1 to 3: 288 px at speed 36, 80 ms. The move starts
        // at the frame clock, which the input phase of frame 5 still holds
        // from frame 4: frame 7 is 48 ms in.
        StoryGame story(FigureOnScreen(1) + Lines({"@chr_move A,3,36"}));
        story.Run(12, {7, 12});
        ExpectFigureAt(story.Shot(7), 48 * 288 / 80, 0, kGreen);
        ExpectFigureAt(story.Shot(12), 288, 0, kGreen);
    }
    {
        // The narrow yellow figure fades in over the green one for 400 ms,
        // then the green one fades out beneath it for 200 ms.
        StoryGame story(FigureOnScreen() + Lines({"@chr_load A,narrow.png", "@chr_change A,400"}));
        story.Run(50, {18, 50});
        // Frame 18: 12 frames in, drawn with 208 ms left, alpha 122.
        EXPECT_TRUE(Near(story.Shot(18).At(400, 400), 0x7AFF00, 4));
        EXPECT_TRUE(Near(story.Shot(18).At(280, 400), kGreen));
        ExpectFigureAt(story.Shot(50), 144, 0, kYellow, 192, 320);
    }
    struct FadeCase {
        const char* script;
        int mid;
        std::uint32_t midColour, endColour;
    } fades[] = {
        // Loaded into the back channel, faded in: 192 ms of 400 at frame 16.
        {"@bg_load blue.png\r\n@bg_change 0\r\n@chr_load A,green.png\r\n@chr_setpos A,2\r\n"
         "@chr_fade_in A,400\r\n",
         16, 0x007A85, kGreen},
        {"@chr_fade_out A,400\r\n", 16, 0x00857A, kBlue},
    };
    for (const FadeCase& f : fades) {
        const bool in = std::string(f.script).find("fade_in") != std::string::npos;
        StoryGame story(in ? f.script : FigureOnScreen() + f.script);
        story.Run(40, {f.mid, 40});
        SCOPED_TRACE(f.script);
        EXPECT_TRUE(Near(story.Shot(f.mid).At(400, 400), f.midColour, 4));
        EXPECT_TRUE(Near(story.Shot(40).At(400, 400), f.endColour));
    }
}

TEST(StoryE2E, TurnNarrowsTheFigureWithItsShadowAndShowsTheNewPicture) {
    // "@chr_turn A,1000" from frame 6: the counter is 16 (k + 1) at frame
    // 6 + k, the width factor |cos(pi counter / 1000)|; the figure's columns
    // 8..23 span 400 -/+ 128 w around the slot's centre.
    for (const bool shadow : {true, false}) {
        StoryGame story(
            FigureOnScreen() +
            Lines({"@chr_load A,yellow.png",
                   std::string("@chr_shadow A,") + (shadow ? "on" : "off"), "@chr_turn A,1000"}));
        story.Run(75, {26, 46, 75});
        SCOPED_TRACE(shadow ? "shadow on" : "shadow off");
        const double w = std::fabs(std::cos(3.141592 * 336 / 1000));
        const int left = static_cast<int>(400 - 128 * w), right = static_cast<int>(400 + 128 * w);
        const Screenshot& mid = story.Shot(26);
        EXPECT_TRUE(Near(mid.At(left + 3, 300), kGreen));
        EXPECT_TRUE(Near(mid.At(left - 3, 300), kBlue));
        EXPECT_TRUE(Near(mid.At(right - 3, 300), kGreen));
        // The shadow lies 8 w to the right of the figure and darkens.
        const std::uint32_t beside = mid.At(right + 2, 300);
        if (shadow)
            EXPECT_LT(Channel(beside, 0), 200) << Hex(beside);
        else
            EXPECT_TRUE(Near(beside, kBlue));
        // Past the half the new picture shows, narrowed again.
        EXPECT_TRUE(Near(story.Shot(46).At(400, 300), kYellow));
        EXPECT_TRUE(Near(story.Shot(46).At(290, 300), kBlue));
        ExpectFigureAt(story.Shot(75), 144, 0, kYellow);
    }
}

TEST(StoryE2E, CombinedSlotsTurnAndFadeTogether) {
    const std::string setup =
        Lines({"@bg_load blue.png", "@bg_change 0", "@chr_load A,green.png",
               "@chr_load C,yellow.png", "@chr_setpos A,0", "@chr_setpos C,4", "@chr_swap_screen A",
               "@chr_swap_screen C", "@chr_show A", "@chr_show C"});
    {
        StoryGame story(setup + Lines({"@chr_load A,yellow.png", "@chr_load C,green.png",
                                       "@chr_turn AC,1000"}));
        story.Run(75, {27, 75});
        // Both narrowed at once: their outer columns show the background.
        EXPECT_TRUE(Near(story.Shot(27).At(kPositionX[0] + 140, 300), kBlue));
        EXPECT_TRUE(Near(story.Shot(27).At(kPositionX[4] + 370, 300), kBlue));
        ExpectFigureAt(story.Shot(75), kPositionX[0], 0, kYellow);
        ExpectFigureAt(story.Shot(75), kPositionX[4], 0, kGreen);
    }
    {
        StoryGame story(setup + Lines({"@chr_fade_out AC,400"}));
        story.Run(40, {40});
        EXPECT_TRUE(Near(story.Shot(40).At(kPositionX[0] + 256, 300), kBlue));
        EXPECT_TRUE(Near(story.Shot(40).At(kPositionX[4] + 256, 300), kBlue));
    }
}

TEST(StoryE2E, EffectSpeedAndTheSkipKeyShortenTransitions) {
    // The cross-fade of frame 7 onward, 1000 ms, seen at frame 23.
    struct Case {
        int effectSpeed;
        bool ctrl;
        std::uint32_t at23;
    } cases[] = {
        {0, false, 0xBE0041},  // 744 ms left: blue at alpha 65
        {1, false, 0x7C0083},  // doubled: 488 ms left
        {2, false, kBlue},     // over on the frame after the start
        {0, true, kBlue},      // the skip key does the same
    };
    for (const Case& c : cases) {
        StoryGame story(Lines({"@bg_load blue.png", "@bg_change 0", "@bg_load red.png",
                               "@bg_change 0", "@bg_load blue.png", "@bg_change 1000"}));
        story.SetEffectSpeed(c.effectSpeed);
        story.Run(23, {23}, c.ctrl ? "1 keydown Left Ctrl\n" : "");
        SCOPED_TRACE(::testing::Message() << "speed " << c.effectSpeed << " ctrl " << c.ctrl);
        EXPECT_TRUE(Near(story.Shot(23).At(400, 300), c.at23, 4));
    }
}

TEST(StoryE2E, WaitHoldsTheScriptUnlessTheSkipKeyIsHeld) {
    const std::string script = Lines(
        {"@bg_load red.png", "@bg_change 0", "@wait 1000", "@bg_load blue.png", "@bg_change 0"});
    {
        // From frame 4 the count reaches 1000 ms in frame 66; the picture
        // changes two frames later.
        StoryGame story(script);
        story.Run(70, {10, 66, 70});
        EXPECT_TRUE(Near(story.Shot(10).At(400, 300), kRed));
        EXPECT_TRUE(Near(story.Shot(66).At(400, 300), kRed));
        EXPECT_TRUE(Near(story.Shot(70).At(400, 300), kBlue));
    }
    {
        StoryGame story(script);
        story.Run(10, {10}, "1 keydown Left Ctrl\n");
        EXPECT_TRUE(Near(story.Shot(10).At(400, 300), kBlue));
    }
}

TEST(StoryE2E, EndingFadesOutOnEscapeOrRightClick) {
    struct Case {
        const char* script;
        const char* input;
        std::uint32_t at11, at15;
    } cases[] = {
        // 4 x 16 alpha per frame from frame 10: 128 at frame 11; past 300 at
        // frame 14 the game returns to the title, which is black in a game
        // without a title picture.
        {"@ending_start\r\n", "10 key Escape\n", 0x7F0000, kBlack},
        {"@ending_start\r\n", "10 rclick 400 300\n", 0x7F0000, kBlack},
        {"", "10 key Escape\n", kRed, kRed},  // outside the ending Escape does nothing here
    };
    for (const Case& c : cases) {
        StoryGame story(Lines({"@bg_load red.png", "@bg_change 0"}) + c.script);
        story.Run(15, {9, 11, 15}, c.input);
        SCOPED_TRACE(c.input);
        EXPECT_TRUE(Near(story.Shot(9).At(400, 300), kRed));
        EXPECT_TRUE(Near(story.Shot(11).At(400, 300), c.at11, 4));
        EXPECT_TRUE(Near(story.Shot(15).At(400, 300), c.at15));
    }
}

TEST(StoryE2E, CacheHitsAndFailedLoadsAreLoggedAndTheStoryGoesOn) {
    StoryGame story(Lines({"@bg_load blue.png", "@bg_load blue.png", "@chr_load A,green.png",
                           "@chr_load A,green.png", "@bg_load missing.png",
                           "@chr_load B,nobody.png", "@bg_change 0"}));
    story.Run(12, {12});
    EXPECT_TRUE(InOrder(story.Err(),
                        {
                            "@bg_load. channel1 : blue.png",
                            "@bg_load PNG load cache.",
                            "@chr_load. no(0) channel(1) : green.png",
                            "@chr_load PNG load cache.",
                            "指定されたファイル BG\\missing.png のロードに失敗",
                            "@bg_load failed. channel1 : missing.png",
                            "PNG Load failed. -> CHR\\nobody.png",
                            "@chr_load failed. no(1) channel(1) : nobody.png",
                        }))
        << story.Err();
    EXPECT_TRUE(Near(story.Shot(12).At(400, 300), kBlue));
}

TEST(StoryE2E, ContinuingCommandsRunInOrderUpToTheOneThatEndsTheTurn) {
    StoryGame story(Lines({"@bg_load blue.png", "@bg_change 0", "@OMOIDE_FLAG_SET 1",
                           "@no_such_command", "@chr_setpos A,2", "@chr_show A", "@chr_hide B",
                           "@chr_shadow A,off", "@shadow on", "@OMOIDE_FLAG_SET 2",
                           "@chr_load A,green.png", "@OMOIDE_FLAG_SET 3", "@chr_swap_screen A"}));
    story.Run(8, {8});
    EXPECT_TRUE(InOrder(
        story.Err(),
        {"思い出フラグ[1]を設定しました。", "そのような命令はありません。(@no_such_command)",
         "思い出フラグ[2]を設定しました。", "@chr_load. no(0) channel(1) : green.png",
         "思い出フラグ[3]を設定しました。"}))
        << story.Err();
    ExpectFigureAt(story.Shot(8), 144, 0, kGreen);
}

}  // namespace
