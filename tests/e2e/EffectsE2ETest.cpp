// The screen effects run by the real engine, headless on the virtual clock
// (16 ms frames): colour fades, the black wipe and page covers, the fade to
// black that scene commands run under, the quake and the raster wave, read
// from screenshots of known frames.
//
// Frame timing: frame 1 starts the story, frame 2 runs the first command,
// and each command that ends the turn takes one frame; an effect started in
// frame S is drawn in frame S for the first time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "GameFixture.h"
#include "save/SystemData.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0x000000,
                        kWhite = 0xFFFFFF, kGrey = 0x404040;

int Channel(std::uint32_t rgb, int shift) {
    return static_cast<int>(rgb >> shift & 0xFF);
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    for (int shift : {16, 8, 0})
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "colour 0x%06X, expected 0x%06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// 800 x 600, blue with a red band: rows [from, to) when across, else columns.
std::string BandPng(bool across, int from, int to) {
    std::vector<std::uint32_t> pixels(800u * 600u);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int at = across ? y : x;
            pixels[static_cast<std::size_t>(y * 800 + x)] =
                0xFF000000u | (at >= from && at < to ? kRed : kBlue);
        }
    return PngOf(800, 600, pixels);
}

// A test game: blue, red and banded backgrounds, a green figure, and the
// grey "SYSTEM\blank.png" that a wipe or page out leaves behind.
class EffectGame {
  public:
    explicit EffectGame(const std::string& script) {
        game_.AddText("system", "SCP\\startup.scp", script);
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0xFF000000u | kGrey));
        game_.AddBytes("bg", "BG\\red.png", SolidPng(800, 600, 0xFF000000u | kRed));
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("bg", "BG\\rows.png", BandPng(true, 100, 200));
        game_.AddBytes("bg", "BG\\columns.png", BandPng(false, 100, 200));
        game_.AddBytes("bg", "BG\\split.png", BandPng(false, 400, 800));
        game_.AddBytes("chr", "CHR\\green.png", FigurePng(kGreen));
    }

    void SetEffectSpeed(int speed) {
        save::SystemData data;
        data.effectSpeed = speed;
        ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), data, true));
    }

    void Run(int frames, const std::vector<int>& shots) {
        game_.Build();
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":shot" + std::to_string(f) + ".png");
        }
        result_ = game_.Run(args, 120);
        ASSERT_EQ(result_.exitCode, 0) << result_.err;
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ("shot" + std::to_string(f) + ".png"));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }

    std::uint32_t At(int frame, int x, int y) {
        auto it = shots_.find(frame);
        if (it == shots_.end()) {
            ADD_FAILURE() << "frame " << frame << " was not asked for";
            return 0xFFFFFFFFu;
        }
        return it->second.At(x, y);
    }
    const std::string& Err() const { return result_.err; }

  private:
    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
};

// The script of each colour case: a blue scene, the fade from frame 4, then
// the red picture once the script goes on.
std::string ColourScript(const std::string& fade) {
    return Lines({"@bg_load blue.png", "@bg_change 0", fade, "@bg_load red.png", "@bg_change 0"});
}

TEST(EffectsE2E, ColourFadesStartEndAndLast) {
    // 488 ms: the value passes 255 once the counter reaches 496 ms, after
    // frame 34; frame 35 draws the end and lets the script go on, so the red
    // picture is up in frame 37. Frame 19 is drawn with 240 ms counted
    // (value 125 of 255).
    struct Case {
        const char* fade;
        std::uint32_t start, middle, last, end, after;
    } cases[] = {
        {"@effect_white_in 488", kWhite, 0x8282FF, 0x0505FF, kBlue, kRed},
        {"@effect_white_out 488", kBlue, 0x7D7DFF, 0xFAFAFF, kWhite, kWhite},
        {"@effect_black_in 488", kBlack, 0x00007D, 0x0000FB, kBlue, kRed},
        {"@effect_black_out 488", kBlue, 0x000082, 0x000004, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        EffectGame game(ColourScript(c.fade));
        game.Run(37, {3, 4, 19, 34, 35, 37});
        EXPECT_TRUE(Near(game.At(3, 400, 300), kBlue));
        EXPECT_TRUE(Near(game.At(4, 400, 300), c.start));
        EXPECT_TRUE(Near(game.At(19, 400, 300), c.middle, 4));
        EXPECT_TRUE(Near(game.At(34, 400, 300), c.last, 4));
        EXPECT_TRUE(Near(game.At(35, 10, 590), c.end));
        EXPECT_TRUE(Near(game.At(37, 790, 10), c.after));
        // The script went on after the fade in every case.
        EXPECT_NE(game.Err().find("red.png (DISK"), std::string::npos) << game.Err();
    }
}

TEST(EffectsE2E, ColourFadeWithoutTimeEndsAtOnceAtItsColour) {
    struct Case {
        const char* fade;
        std::uint32_t shown;
    } cases[] = {
        {"@effect_white_out 0", kWhite},
        {"@effect_black_in -5", kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        EffectGame game(ColourScript(c.fade));
        game.Run(6, {4, 6});
        EXPECT_TRUE(Near(game.At(4, 400, 300), c.shown));
        // The script went on at once: red is loaded and swapped in by frame 6.
        EXPECT_TRUE(Near(game.At(6, 400, 300), c.shown == kWhite ? kWhite : kRed));
    }
}

TEST(EffectsE2E, SceneCommandsRunUnderTheBlackUntilTheFadeInUncoversThem) {
    // 168 ms: each fade ends in its twelfth frame.
    EffectGame game(Lines({
        "@bg_load blue.png",      // 2
        "@bg_change 0",           // 3
        "@effect_black_out 168",  // 4..15
        "@bg_load red.png",       // 16
        "@bg_change 100",         // 17: its wait does not hold the script
        "@chr_load A,green.png",  // 18
        "@chr_setpos A,1",        //
        "@chr_fade_in A,100",     // 19
        "@effect_black_in 168",   // 20..31, the script waits for it
        "@bg_load blue.png",      // 32
        "@bg_change 0",           // 33
    }));
    game.Run(34, {15, 17, 19, 20, 25, 31, 32, 33});
    for (int frame : {15, 17, 19, 20}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Near(game.At(frame, 400, 300), kBlack));
        EXPECT_TRUE(Near(game.At(frame, 700, 50), kBlack));
    }
    // Half way (value 121): the new scene shows through, the old blue does not.
    EXPECT_TRUE(Near(game.At(25, 700, 50), 0x790000, 4));
    EXPECT_TRUE(Near(game.At(25, 256, 300), 0x007900, 4));
    // Uncovered, and the script held until then.
    EXPECT_TRUE(Near(game.At(31, 700, 50), kRed));
    EXPECT_TRUE(Near(game.At(31, 256, 300), kGreen));
    EXPECT_TRUE(Near(game.At(32, 700, 50), kRed));
    EXPECT_TRUE(Near(game.At(33, 700, 50), kBlue));
}

// Column c, row r of the tile grid: its centre pixel.
int Centre(int tile) {
    return 16 * tile + 8;
}

TEST(EffectsE2E, WipeOutThenPageInGoTileByTileAndEndAsTheyShould) {
    // 604 ms moves the three-band values by 20 a frame, 908 ms the diagonal
    // ones likewise. The wipe out starts in frame 5 and ends in frame 43 (the
    // remaining time is below 0 after 38 frames): the scene is emptied to
    // the blank picture. The page in starts in frame 45 from the red picture.
    EffectGame game(Lines({
        "@bg_load blue.png",                  // 2
        "@bg_change 0",                       // 3
        "@chr_load A,green.png",              // 4
        "@chr_setpos A,1",                    //
        "@chr_swap_screen A", "@chr_show A",  //
        "@effect_wipe3_out 604",              // 5
        "@bg_load red.png",                   // 44
        "@effect_page_in 908",                // 45
    }));
    game.Run(104, {24, 42, 44, 64, 84, 102});
    // Frame 24: 20 steps; outer bands cover from the right, the middle band
    // from the left.
    for (int row : {0, 30}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Near(game.At(24, Centre(45), Centre(row)), kBlack));
        EXPECT_TRUE(Near(game.At(24, Centre(2), Centre(row)), kBlue));
    }
    EXPECT_TRUE(Near(game.At(24, Centre(2), Centre(18)), kBlack));
    EXPECT_TRUE(Near(game.At(24, Centre(45), Centre(18)), kBlue));
    EXPECT_TRUE(Near(game.At(24, Centre(8), Centre(18)), kBlack));  // over the figure
    EXPECT_TRUE(Near(game.At(24, Centre(8), Centre(30)), kGreen));
    // The corner alphas blend across a tile: in tile (20, 18) over the
    // figure the cover runs from about 200 on the left to 170 on the right.
    int previous = -1;
    for (int x = 16 * 20 + 1; x < 16 * 21 - 1; ++x) {
        const int green = Channel(game.At(24, x, 16 * 18 + 1), 8);
        EXPECT_GE(green, previous) << x;
        previous = green;
    }
    EXPECT_GE(previous - Channel(game.At(24, 16 * 20 + 1, 16 * 18 + 1), 8), 20);
    // All covered just before the end; then the blank picture and no figure.
    EXPECT_TRUE(Near(game.At(42, 400, 300), kBlack));
    EXPECT_TRUE(Near(game.At(44, 400, 300), kGrey));
    EXPECT_TRUE(Near(game.At(44, 200, 400), kGrey));
    // Frame 64: the page has fallen 400; the top-left tiles are clear, the
    // bottom-right ones still covered.
    EXPECT_TRUE(Near(game.At(64, Centre(3), Centre(3)), kRed));
    EXPECT_TRUE(Near(game.At(64, Centre(5), Centre(3)), kRed));
    EXPECT_TRUE(Near(game.At(64, Centre(45), Centre(30)), kBlack));
    EXPECT_TRUE(Near(game.At(64, Centre(30), Centre(30)), kBlack));
    // Frame 84: 800 fallen; only the far corner is still covered.
    EXPECT_TRUE(Near(game.At(84, Centre(20), Centre(20)), kRed));
    EXPECT_TRUE(Near(game.At(84, Centre(45), Centre(36)), kBlack));
    // The page ends after 57 frames: all red, the figure gone for good.
    EXPECT_TRUE(Near(game.At(102, 799, 599), kRed));
    EXPECT_TRUE(Near(game.At(102, 200, 400), kRed));
    EXPECT_TRUE(Near(game.At(102, 0, 0), kRed));
}

TEST(EffectsE2E, WipeInHoldsTheScriptAndPageOutEmptiesTheScene) {
    EffectGame game(Lines({
        "@bg_load blue.png",     // 2
        "@bg_change 0",          // 3
        "@bg_load red.png",      // 4
        "@effect_wipe3_in 604",  // 5: the red picture comes out, in 39 frames
        "@bg_load blue.png",     // 44
        "@bg_change 0",          // 45
        "@effect_page_out 0",    // 46: no time: covered and emptied at once
        "@wait 16",              // 47
    }));
    game.Run(48, {5, 24, 43, 44, 45, 46, 48});
    EXPECT_TRUE(Near(game.At(5, 400, 300), kBlack));
    // Frame 24 after 20 steps: the incoming bands clear where the outgoing
    // ones covered.
    EXPECT_TRUE(Near(game.At(24, Centre(45), Centre(0)), kRed));
    EXPECT_TRUE(Near(game.At(24, Centre(2), Centre(0)), kBlack));
    EXPECT_TRUE(Near(game.At(24, Centre(2), Centre(18)), kRed));
    EXPECT_TRUE(Near(game.At(43, 400, 300), kRed));
    EXPECT_TRUE(Near(game.At(44, 400, 300), kRed));
    EXPECT_TRUE(Near(game.At(45, 400, 300), kBlue));
    EXPECT_TRUE(Near(game.At(46, 400, 300), kBlack));
    EXPECT_TRUE(Near(game.At(48, 400, 300), kGrey));
}

TEST(EffectsE2E, FastEffectSpeedEndsAWipeHalfWay) {
    // At the fast speed the remaining time runs twice as fast, the tile
    // values do not: 604 ms end in frame 24 (19 frames) after 20 steps of
    // 20, with only the outer bands' right half and the middle band's left
    // half covered. A colour fade counts twice as fast too.
    EffectGame game(Lines({
        "@bg_load blue.png",      // 2
        "@bg_change 0",           // 3
        "@effect_black_in 488",   // 4: over in frame 20
        "@effect_wipe3_out 604",  // 21
    }));
    game.SetEffectSpeed(1);
    game.Run(42, {12, 19, 20, 21, 39, 40, 41});
    EXPECT_TRUE(Near(game.At(12, 400, 300), 0x000086, 4));  // 256 ms counted
    EXPECT_TRUE(Near(game.At(19, 400, 300), 0x0000FB, 4));
    EXPECT_TRUE(Near(game.At(20, 400, 300), kBlue));
    EXPECT_TRUE(Near(game.At(39, Centre(45), Centre(0)), kBlack));
    EXPECT_TRUE(Near(game.At(39, Centre(2), Centre(0)), kBlue));
    EXPECT_TRUE(Near(game.At(39, Centre(2), Centre(18)), kBlack));
    EXPECT_TRUE(Near(game.At(39, Centre(45), Centre(18)), kBlue));
    // Ended: the blank picture under the black cover kept from the fade in,
    // whose value is above 255: black.
    EXPECT_TRUE(Near(game.At(41, 400, 300), kBlack));
}

TEST(EffectsE2E, QuakeShiftsTheLayersAndCoversTheOpenedEdge) {
    // Offsets of a 1000 ms quake started in frame 5: 8, 7, 4, 4, -3 in
    // frames 5..9; the bars cover the edge the shift opened.
    struct Shot {
        int frame, offset;
    } shots[] = {{5, 8}, {6, 7}, {7, 4}, {9, -3}};
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "ver" : "hor");
        EffectGame game(Lines({
            vertical ? "@bg_load rows.png" : "@bg_load columns.png",
            "@bg_change 0",
            "@chr_load A,green.png",
            "@chr_setpos A,1",
            "@chr_swap_screen A",
            "@chr_show A",
            vertical ? "@effect_quake ver,1000" : "@effect_quake hor,1000",
            "@bg_load blue.png",
            "@bg_change 0",
        }));
        game.Run(71, {5, 6, 7, 9, 68, 71});
        for (const Shot& s : shots) {
            SCOPED_TRACE(s.frame);
            const int d = s.offset;
            // Moves along the quake's axis: the band's start and the figure's top or left.
            auto at = [&](int along, int other) {
                return vertical ? game.At(s.frame, other, along) : game.At(s.frame, along, other);
            };
            EXPECT_TRUE(Near(at(100 + d - 1, 500), kBlue));
            EXPECT_TRUE(Near(at(100 + d, 500), kRed));
            if (vertical) {
                EXPECT_TRUE(Near(game.At(s.frame, 256, 100 + d), kGreen));
                EXPECT_TRUE(Near(game.At(s.frame, 256, 99 + d), kBlue));
            } else {
                EXPECT_TRUE(Near(game.At(s.frame, 128 + d, 300), kGreen));
                EXPECT_TRUE(Near(game.At(s.frame, 127 + d, 300), kRed));
            }
            if (d > 0) {
                EXPECT_TRUE(Near(at(d - 1, 500), kBlack));
                EXPECT_TRUE(Near(at(d, 500), kBlue));
            } else {
                const int size = vertical ? 600 : 800;
                EXPECT_TRUE(Near(at(size + d, 500), kBlack));
                EXPECT_TRUE(Near(at(size + d - 1, 500), kBlue));
            }
        }
        // 1000 ms: frame 68 finds the quake over and draws the scene in place;
        // the script goes on.
        EXPECT_TRUE(Near(game.At(68, 0, 0), kBlue));
        EXPECT_TRUE(Near(game.At(68, 100, 100), kRed));
        EXPECT_TRUE(Near(game.At(71, 100, 100), kBlue));
    }
}

TEST(EffectsE2E, QuakeWithAnUnknownDirectionIsAnArgumentError) {
    EffectGame game(Lines({"@bg_load blue.png", "@bg_change 0", "@effect_quake side,1000",
                           "@bg_load red.png", "@bg_change 0"}));
    game.Run(6, {6});
    EXPECT_NE(game.Err().find("'@effect_quake side,1000'"), std::string::npos) << game.Err();
    EXPECT_TRUE(Near(game.At(6, 400, 300), kRed));
}

TEST(EffectsE2E, RasterShiftsEachTileRowByItsWave) {
    // f = 90 degrees per row, g = 1000: the amplitude grows by 1.6 pixels a
    // frame from frame 5. 376 ms: frame 10 is drawn with 296 ms left (the
    // phase) and 8 pixels of amplitude, so the top edge of row r moves by
    // 8 sin(90 r + 296): row 0 -7.19, row 1 3.51, row 2 7.19, row 7 -3.51,
    // row 8 -7.19. The split picture's edge at x = 400 is drawn near 405.1
    // at y = 24 and near 393.7 at y = 1; the figure's left edge at 128 near
    // 121.9 at y = 120.
    struct Case {
        const char* command;
        bool background, figure;
    } cases[] = {
        {"@bg_raster 90,1000,376,7", true, false},
        {"@chr_raster 90,1000,376,7", false, true},
        {"@all_raster 90,1000,376,7", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EffectGame game(Lines({"@bg_load split.png", "@bg_change 0", "@chr_load A,green.png",
                               "@chr_setpos A,1", "@chr_swap_screen A", "@chr_show A", c.command,
                               "@bg_load red.png", "@bg_change 0"}));
        game.Run(31, {5, 10, 29, 31});
        for (int frame : {5, 29}) {  // no amplitude yet; the raster over
            SCOPED_TRACE(frame);
            EXPECT_TRUE(Near(game.At(frame, 399, 24), kBlue));
            EXPECT_TRUE(Near(game.At(frame, 400, 24), kRed));
            EXPECT_TRUE(Near(game.At(frame, 127, 120), kBlue));
            EXPECT_TRUE(Near(game.At(frame, 128, 120), kGreen));
        }
        if (c.background) {
            EXPECT_TRUE(Near(game.At(10, 403, 24), kBlue));
            EXPECT_TRUE(Near(game.At(10, 407, 24), kRed));
            EXPECT_TRUE(Near(game.At(10, 391, 1), kBlue));
            EXPECT_TRUE(Near(game.At(10, 396, 1), kRed));
        } else {
            EXPECT_TRUE(Near(game.At(10, 399, 24), kBlue));
            EXPECT_TRUE(Near(game.At(10, 400, 24), kRed));
        }
        if (c.figure) {
            EXPECT_TRUE(Near(game.At(10, 119, 120), kBlue));
            EXPECT_TRUE(Near(game.At(10, 124, 120), kGreen));
        } else {
            EXPECT_TRUE(Near(game.At(10, 127, 120), kBlue));
            EXPECT_TRUE(Near(game.At(10, 128, 120), kGreen));
        }
        // The raster ends after 24 frames; the script goes on.
        EXPECT_TRUE(Near(game.At(31, 10, 24), kRed));
    }
}

}  // namespace
