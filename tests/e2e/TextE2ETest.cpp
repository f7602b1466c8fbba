// The story text run by the real engine, headless on the virtual clock:
// pages of full-width squares in the message window over a blue background,
// checked by pixels and log lines.
//
// Frame timing: frame 1 starts the story, frames 2 and 3 load and show the
// blue picture, frame 4 shows the window ("@textwindow_fast show" ends the
// turn), frame 5 runs the first command of the test's body.
// The window is opaque white drawn at alpha 204 over the blue picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "save/ReadTextData.h"
#include "save/SystemData.h"

namespace {

constexpr std::uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
// The window band over blue: white at alpha 204.
constexpr std::uint32_t kWindowOverBlue = 0xCCCCFF;
// A fully covered white glyph cell over it.
constexpr std::uint32_t kGlyphOverWindow = 0xF4F4F5;

std::string Hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", rgb);
    return text;
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 6) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour " << Hex(actual) << ", expected " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

// The centre of character cell `column` of line `line`: cells are 24 pixels
// apart from x 28, lines 32 apart from y 456 (window at 444).
int CellX(int column) {
    return 28 + 24 * column + 12;
}
int CellY(int line) {
    return 444 + 12 + 32 * line + 12;
}

// A test game: blue background, an opaque white message window, and a
// script that shows the window and then runs `body`.
class TextGame {
  public:
    explicit TextGame(const std::string& body, const std::string& speakers = "") {
        script_ = "@bg_load blue.png\r\n@bg_change 0\r\n" + speakers;
        script_ += "@textwindow_fast show\r\n" + body;
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kGreen));
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
    }
    GameFixture& game() { return game_; }
    save::SystemData& settings() { return settings_; }

    // Runs `frames` frames of 16 ms with a screenshot at each listed frame.
    void Run(int frames, const std::vector<int>& shots, const std::string& input = "") {
        // "@def_text" and "@bg_change" run before the window within frame 2.
        game_.AddText("system", "SCP\\startup.scp", script_);
        game_.Build();
        ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), settings_, true));
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":shot" + std::to_string(f) + ".png");
        }
        if (!input.empty()) {
            args.push_back("--input");
            args.push_back(game_.WriteFile("input.txt", input).string());
        }
        const testsupport::ProcessResult result = game_.Run(args, 120);
        err_ = result.err;
        ASSERT_EQ(result.exitCode, 0) << result.err;
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ("shot" + std::to_string(f) + ".png"));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }
    const Screenshot& Shot(int frame) { return shots_[frame]; }
    const std::string& Err() const { return err_; }

    // Whether the square of a cell shows: its centre is no longer the
    // window's colour.
    bool Shows(int frame, int column, int line = 0) {
        return !Near(Shot(frame).At(CellX(column), CellY(line)), kWindowOverBlue);
    }

  private:
    GameFixture game_;
    std::string script_;
    save::SystemData settings_;
    std::string err_;
    std::map<int, Screenshot> shots_;
};

// Page k of a test script: k full-width blanks, then a square, so that
// each page shows its square in its own column.
std::string Page(int k, const std::string& speaker = "0", const std::string& end = "}") {
    std::string line;
    for (int i = 0; i < k; ++i) line += "　";
    return "@text," + speaker + " { " + line + "■ " + end + "\r\n";
}

constexpr const char* kRedSpeaker = "@def_text { 0 アカ 0F00 on }\r\n";
constexpr const char* kThenGreen = "@bg_load green.png\r\n@bg_change 0\r\n";
constexpr int kP = 5;  // the frame of the first page

TEST(TextE2E, PagesRevealAtTheTextSpeed) {
    // The countdown is reloaded after each character and counted down by
    // the frame time until it is below 0: at speed 0 (250 ms) a character
    // every 17 frames, at 5 (15 ms) every 2, at 7 the whole page at once.
    struct Case {
        int speed;
        std::vector<std::pair<int, int>> shown;  // frame, characters shown
    } cases[] = {
        {0, {{kP + 16, 0}, {kP + 17, 1}, {kP + 33, 1}, {kP + 34, 2}, {kP + 51, 3}}},
        {5, {{kP + 1, 0}, {kP + 2, 1}, {kP + 3, 1}, {kP + 4, 2}, {kP + 6, 3}}},
        {7, {{kP, 0}, {kP + 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        TextGame game("@text,0 { ■■■ }\r\n", kRedSpeaker);
        game.settings().textSpeed = c.speed;
        std::vector<int> frames;
        for (const auto& [frame, count] : c.shown) frames.push_back(frame);
        game.Run(frames.back() + 1, frames);
        for (const auto& [frame, count] : c.shown) {
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(game.Shows(frame, column), column < count)
                    << "frame " << frame << ", column " << column;
        }
    }
}

TEST(TextE2E, WaitMarkerStopsTheRevealUntilAClick) {
    TextGame game("@text,0 { ■▽■ }\r\n" + std::string(kThenGreen), kRedSpeaker);
    game.settings().textSpeed = 7;
    game.Run(kP + 14, {kP + 1, kP + 4, kP + 5, kP + 9, kP + 13},
             "8 click 400 300\n" + std::to_string(kP + 8) + " click 400 300\n");
    // Stopped at the marker: the first square only, the marker a blank.
    EXPECT_TRUE(game.Shows(kP + 1, 0));
    EXPECT_FALSE(game.Shows(kP + 1, 1));
    EXPECT_FALSE(game.Shows(kP + 1, 2));
    // The click in frame 8 goes on with the page in the next frame.
    EXPECT_TRUE(game.Shows(kP + 4, 0));
    EXPECT_TRUE(game.Shows(kP + 4, 2));
    // The page is complete: it waits for the next click, then the script
    // goes on.
    EXPECT_TRUE(Near(game.Shot(kP + 9).At(400, 100), kBlue));
    EXPECT_TRUE(Near(game.Shot(kP + 13).At(400, 100), kGreen));
}

TEST(TextE2E, ATapWithinOneFrameMovesTheTextOn) {
    // Touchpad taps and synthetic clicks send the press and the release
    // together: both come before one poll, and the tap still counts.
    const char* const kTaps[] = {
        "mousedown left\n{F} mouseup left",
        "keydown Return\n{F} keyup Return",
        "keydown Space\n{F} keyup Space",
    };
    for (const char* tap : kTaps) {
        SCOPED_TRACE(tap);
        const std::string frame = std::to_string(kP + 3);
        std::string input = frame + " " + tap + "\n";
        input.replace(input.find("{F}"), 3, frame);
        TextGame game(Page(0) + kThenGreen, kRedSpeaker);
        game.settings().textSpeed = 7;
        game.Run(kP + 8, {kP + 2, kP + 8}, "2 move 400 300\n" + input);
        EXPECT_TRUE(Near(game.Shot(kP + 2).At(400, 100), kBlue));
        EXPECT_TRUE(Near(game.Shot(kP + 8).At(400, 100), kGreen));
    }
}

TEST(TextE2E, SpeakerColourAndNamePlate) {
    struct Case {
        const char* speakers;
        const char* page;
        std::uint32_t glyph;
        bool plate;
    } cases[] = {
        {"@def_text { 0 アカ 0F00 on }\r\n", "@text,0 { ■ }\r\n", kRed, true},
        {"@def_text { 2 ミドリ 00F0 off }\r\n", "@text,2 { ■ }\r\n", kGreen, false},
        // No on/off word: the colour holds, the plate is off.
        {"@def_text {\r\n 3 アカ 0F00\r\n}\r\n", "@text,3 { ■ }\r\n", kRed, false},
        // Out of range: entry 0 stands in, and the log says so.
        {"@def_text { 0 アオ 000F ON }\r\n", "@text,200 { ■ }\r\n", kBlue, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TextGame game(c.page, c.speakers);
        game.settings().textSpeed = 7;
        game.Run(kP + 2, {kP + 2});
        const Screenshot& shot = game.Shot(kP + 2);
        EXPECT_TRUE(Near(shot.At(CellX(0), CellY(0)), c.glyph));
        // The plate's left end (no name glyph there) above the window.
        EXPECT_TRUE(Near(shot.At(4, 420), c.plate ? kWindowOverBlue : kBlue));
        const bool rangeLogged =
            game.Err().find("キャラ名番号が(0-127)の範囲にありません") != std::string::npos;
        EXPECT_EQ(rangeLogged, std::string(c.page).find("200") != std::string::npos);
    }
}

TEST(TextE2E, TextStylesDrawShadowAndOutline) {
    // The square covers x 31..46, y 459..475 of the first cell. The drop
    // shadow lies 2 pixels right and down; the outline 1 pixel around.
    struct Case {
        int style;
        bool left, right, above, below;  // darkened beside the square
    } cases[] = {
        {0, false, false, false, false},
        {1, false, true, false, true},
        {2, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TextGame game("@text,0 { ■ }\r\n", kRedSpeaker);
        game.settings().textSpeed = 7;
        game.settings().textStyle = c.style;
        game.Run(kP + 2, {kP + 2});
        const Screenshot& shot = game.Shot(kP + 2);
        EXPECT_TRUE(Near(shot.At(CellX(0), CellY(0)), kRed));
        const int x = CellX(0), y = CellY(0);
        EXPECT_EQ(!Near(shot.At(29, y), kWindowOverBlue), c.left);
        EXPECT_EQ(!Near(shot.At(48, y), kWindowOverBlue), c.right);
        EXPECT_EQ(!Near(shot.At(x, 458), kWindowOverBlue), c.above);
        EXPECT_EQ(!Near(shot.At(x, 477), kWindowOverBlue), c.below);
    }
}

TEST(TextE2E, ClickShowsTheRestOfThePageThenGoesOn) {
    TextGame game("@text,0 { ■■■ }\r\n" + Page(1) + kThenGreen, kRedSpeaker);
    game.settings().textSpeed = 0;
    // A click two frames into the page, then one on the full page.
    game.Run(kP + 12, {kP + 2, kP + 5, kP + 6, kP + 11},
             std::to_string(kP + 2) + " click 400 300\n" + std::to_string(kP + 5) +
                 " key Return\n" + std::to_string(kP + 9) + " key Space\n");
    for (int column = 0; column < 3; ++column) EXPECT_TRUE(game.Shows(kP + 2, column));
    // Return in frame 10 ends the wait; the next page runs in frame 11 and
    // its first character comes 17 frames later, so the window is empty.
    EXPECT_TRUE(game.Shows(kP + 5, 0));
    EXPECT_FALSE(game.Shows(kP + 6, 0));
    EXPECT_FALSE(game.Shows(kP + 6, 1));
    // Space in frame 14 shows that page at once.
    EXPECT_TRUE(game.Shows(kP + 11, 1));
    EXPECT_TRUE(Near(game.Shot(kP + 11).At(400, 100), kBlue));
}

TEST(TextE2E, SkipKeyPassesEveryPage) {
    // Holding Ctrl: each page is shown at once and left in the next frame.
    const std::string pages = Page(0) + Page(1) + Page(2) + kThenGreen;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        TextGame game(pages, kRedSpeaker);
        game.settings().textSpeed = 0;
        game.Run(kP + 12, {kP + 12}, held ? "4 keydown Left Ctrl\n" : "");
        EXPECT_TRUE(Near(game.Shot(kP + 12).At(400, 100), held ? kGreen : kBlue));
    }
}

// Writes text.dat with the furthest line read of the test script.
void WriteReadMark(const TextGame& game, int line) {
    save::ReadTextData marks;
    marks.Record("SCP\\startup.scp", line);
    ASSERT_TRUE(
        marks.Write(save::ReadTextDataPath(const_cast<TextGame&>(game).game().dir().string())));
}

TEST(TextE2E, SkipModePassesReadPagesAndStopsAtUnreadOnes) {
    // Key 3 switches skip mode on in frame 6. The pages' lines are 5 to 7.
    struct Case {
        int furthestLine;  // 0: no text.dat
        bool skipUnread;
        int stopsAtPage;  // -1: passes all and reaches the green picture
    } cases[] = {
        {0, false, 0},     // nothing read: stays on the first page
        {6, false, 1},     // read up to the second page: stops there
        {100, false, -1},  // everything read
        {0, true, -1},     // the option skips unread text too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.furthestLine);
        SCOPED_TRACE(c.skipUnread);
        TextGame game(Page(0) + Page(1) + Page(2) + kThenGreen, kRedSpeaker);
        game.settings().textSpeed = 0;
        game.settings().skipUnread = c.skipUnread ? 1 : 0;
        if (c.furthestLine > 0) WriteReadMark(game, c.furthestLine);
        game.Run(kP + 20, {kP + 20}, std::to_string(kP + 1) + " key 3\n");
        const Screenshot& shot = game.Shot(kP + 20);
        EXPECT_TRUE(Near(shot.At(400, 100), c.stopsAtPage < 0 ? kGreen : kBlue));
        if (c.stopsAtPage < 0) continue;
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(game.Shows(kP + 20, page), page == c.stopsAtPage) << "page " << page;
    }
}

TEST(TextE2E, TheInputThatEndsSkipModeAlsoDoesWhatItDoes) {
    // Read up to the second page: skip mode (key 3 in frame 6) passes the
    // first page and stops at the second, still on. One input then turns it
    // off and, at once, a click or Return goes on to the third page, and a
    // right click or Escape hides the window.
    struct Case {
        const char* input;
        bool thirdPage;
        bool windowHidden;
    } cases[] = {
        {"click 400 300", true, false},
        {"key Return", true, false},
        {"rclick 400 300", false, true},
        {"key Escape", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TextGame game(Page(0) + Page(1) + Page(2) + "@wait 100000\r\n", kRedSpeaker);
        game.settings().textSpeed = 7;
        WriteReadMark(game, 6);
        game.Run(
            kP + 40, {kP + 19, kP + 40},
            std::to_string(kP + 1) + " key 3\n" + std::to_string(kP + 20) + " " + c.input + "\n");
        EXPECT_TRUE(game.Shows(kP + 19, 1)) << "skip mode stopped at the second page";
        if (c.windowHidden) {
            EXPECT_TRUE(Near(game.Shot(kP + 40).At(400, 560), kBlue));
        } else {
            EXPECT_EQ(game.Shows(kP + 40, 2), c.thirdPage);
        }
    }
}

TEST(TextE2E, HoldingCtrlTurnsSkipModeOffInAnyState) {
    // Everything is read and skip mode stays on at a choice (the player's
    // option). Ctrl held while the choice is open turns skip mode off: after
    // the choice the first page waits instead of being passed.
    TextGame game("@select\r\n{\r\n一つ目,*a\r\n}\r\n*a\r\n" + Page(0) + kThenGreen, kRedSpeaker);
    game.settings().textSpeed = 7;
    game.settings().keepSkipOnChoice = 1;
    WriteReadMark(game, 100);
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        std::string input = std::to_string(kP) + " key 3\n";
        if (ctrl) input += "10 keydown Left Ctrl\n12 keyup Left Ctrl\n";
        input += "16 key Return\n";
        game.Run(40, {40}, input);
        EXPECT_TRUE(Near(game.Shot(40).At(400, 100), ctrl ? kBlue : kGreen));
    }
}

TEST(TextE2E, AutoModeGoesOnAfterItsDelay) {
    // Auto speed 0 waits 1000 ms: the full page (frame 6) has waited 63
    // frames of 16 ms in frame 69, which ends the wait; the next page runs
    // in frame 70 and shows in 71.
    TextGame game(Page(0) + Page(1), kRedSpeaker);
    game.settings().textSpeed = 7;
    game.settings().autoSpeed = 0;
    game.Run(kP + 70, {kP + 64, kP + 66}, std::to_string(kP) + " key 4\n");
    EXPECT_TRUE(game.Shows(kP + 64, 0));
    EXPECT_FALSE(game.Shows(kP + 64, 1));
    EXPECT_FALSE(game.Shows(kP + 66, 0));
    EXPECT_TRUE(game.Shows(kP + 66, 1));
}

TEST(TextE2E, PlayerHidesTheWindowAndAClickShowsIt) {
    // Hidden in frame H: the window fades out by 32 a frame (gone after 8
    // frames); a click in H + 10 fades it in again (9 frames) without
    // advancing the page; the next click goes on.
    constexpr int H = kP + 3;
    for (const char* hide :
         {"rclick 400 300", "key Escape", "key Tab", "key Left Shift", "key Right Shift"}) {
        SCOPED_TRACE(hide);
        TextGame game(Page(0) + kThenGreen, kRedSpeaker);
        game.settings().textSpeed = 7;
        const std::string input = std::to_string(H) + " " + hide + "\n" + std::to_string(H + 10) +
                                  " click 400 300\n" + std::to_string(H + 22) + " key Return\n";
        game.Run(H + 26, {H + 4, H + 9, H + 20, H + 26}, input);
        // Half way: the window is fading.
        EXPECT_FALSE(Near(game.Shot(H + 4).At(400, 560), kWindowOverBlue));
        EXPECT_FALSE(Near(game.Shot(H + 4).At(400, 560), kBlue));
        EXPECT_TRUE(Near(game.Shot(H + 9).At(400, 560), kBlue));
        EXPECT_TRUE(Near(game.Shot(H + 9).At(CellX(0), CellY(0)), kBlue));
        EXPECT_TRUE(Near(game.Shot(H + 20).At(400, 560), kWindowOverBlue));
        EXPECT_TRUE(game.Shows(H + 20, 0));
        EXPECT_TRUE(Near(game.Shot(H + 20).At(400, 100), kBlue));
        EXPECT_TRUE(Near(game.Shot(H + 26).At(400, 100), kGreen));
    }
}

TEST(TextE2E, KeyWaitKeepsTheSceneUntilAClick) {
    // "@keywait" in frame 5 waits with the scene drawn (not a black screen)
    // until the click in frame 10; the script goes on in frame 11.
    TextGame game("@keywait\r\n" + std::string(kThenGreen));
    game.Run(kP + 9, {kP + 3, kP + 9}, std::to_string(kP + 5) + " click 400 300\n");
    EXPECT_TRUE(Near(game.Shot(kP + 3).At(400, 100), kBlue));
    EXPECT_TRUE(Near(game.Shot(kP + 3).At(400, 560), kWindowOverBlue));
    EXPECT_TRUE(Near(game.Shot(kP + 9).At(400, 100), kGreen));
}

TEST(TextE2E, MenuButtonIsNoPlaceToAdvance) {
    TextGame game(Page(0) + kThenGreen, kRedSpeaker);
    game.settings().textSpeed = 7;
    game.Run(kP + 8, {kP + 8}, std::to_string(kP + 3) + " click 768 428\n");
    EXPECT_TRUE(Near(game.Shot(kP + 8).At(400, 100), kBlue));
    EXPECT_TRUE(game.Shows(kP + 8, 0));
}

TEST(TextE2E, TileEffectShowsTheWindowBottomRowFirst) {
    // Frame 5 switches the window off, frame 6 starts the effect. Row r
    // waits 64 x (7 - r) ms plus up to 63, then grows in 8 frames: after
    // 300 ms the bottom row is whole and the top row has not begun.
    TextGame game("@textwindow_fast hide\r\n@textwindow_fx1 show\r\n" + std::string(kThenGreen));
    game.Run(kP + 50, {kP + 20, kP + 50});
    const Screenshot& mid = game.Shot(kP + 20);
    EXPECT_TRUE(Near(mid.At(400, 444 + 4), kBlue));
    EXPECT_TRUE(Near(mid.At(400, 444 + 124), 0xAAAAFF));
    // The effect has ended, the script went on, the window is on.
    EXPECT_TRUE(Near(game.Shot(kP + 50).At(400, 100), kGreen));
    EXPECT_TRUE(Near(game.Shot(kP + 50).At(400, 560), 0xCCFFCC));
}

TEST(TextE2E, TileEffectOnAWindowThatIsOffEndsAtOnce) {
    // The tiles advance only while the window is drawn: hiding a window
    // that is already off must not hold the story, whatever switched it off.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"@textwindow_fast hide\r\n", ""},
        {"@textwindow hide\r\n", ""},
        // The page cover switches the window off; the black goes with page_in.
        {"@effect_page_out 0\r\n", "@effect_page_in 0\r\n"},
    };
    for (const Case& c : cases) {
        for (const char* effect : {"@textwindow_fx1 hide\r\n", "@textwindow_fx2 hide\r\n"}) {
            SCOPED_TRACE(std::string(c.before) + effect);
            TextGame game(std::string(c.before) + effect + c.after + kThenGreen);
            game.Run(kP + 40, {kP + 40});
            // The script went on to the green picture; the window stays off.
            EXPECT_TRUE(Near(game.Shot(kP + 40).At(400, 100), kGreen));
            EXPECT_TRUE(Near(game.Shot(kP + 40).At(400, 560), kGreen));
        }
    }
}

// A glyph table bitmap whose glyph 0 (code 0x8740, "①") is opaque in its
// top half and empty in its bottom half. Stored bottom-up behind a "BM" file
// header, or top-down behind a file header of zeros (no mark, no pixel
// offset) with the compression field set, which the reader does not look at.
std::string GlyphTableFile(bool topDown) {
    std::string file(118 + 8192, '\0');
    if (!topDown) {
        file[0] = 'B';
        file[1] = 'M';
        file[10] = 118;
    } else {
        file[30] = 2;
    }
    file[14] = 40;
    file[18] = static_cast<char>(128);
    const auto height = static_cast<std::uint32_t>(topDown ? -128 : 128);
    for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<char>(height >> (8 * i));
    file[26] = 1;
    file[28] = 4;
    for (int row = 0; row < 16; ++row) {
        const int stored = topDown ? row : 127 - row;
        std::fill_n(file.begin() + 118 + stored * 64, 16, '\xFF');
    }
    return file;
}

TEST(TextE2E, FontLoadTakesAnyFourBitTableAndThePageShowsItsGlyph) {
    // The page's first cell (28, 448), 32 x 32, shows the table's glyph:
    // its top half covered, its bottom half the window's colour (below the
    // two rows of the glyph's shadow).
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down, no file header, compressed" : "bottom-up");
        TextGame game("@font_load table.bmp\r\n@text,0 { ① }\r\n");
        game.game().AddBytes("system", "textbox\\table.bmp", GlyphTableFile(topDown));
        game.settings().textSpeed = 7;
        game.Run(kP + 6, {kP + 6});
        ASSERT_NE(game.Err().find("@font_load. : table.bmp"), std::string::npos) << game.Err();
        const Screenshot& shot = game.Shot(kP + 6);
        for (int x : {32, 44, 56}) {
            EXPECT_TRUE(Near(shot.At(x, 452), kGlyphOverWindow)) << x;
            EXPECT_TRUE(Near(shot.At(x, 462), kGlyphOverWindow)) << x;
            EXPECT_TRUE(Near(shot.At(x, 470), kWindowOverBlue)) << x;
            EXPECT_TRUE(Near(shot.At(x, 478), kWindowOverBlue)) << x;
        }
    }
}

TEST(TextE2E, ReadMarksSurviveARestartAndStopSkipMode) {
    // First run: the player reads pages 1 and 2 (a click passes page 1) and
    // leaves. Second run: skip mode passes page 1 and stops at page 2, the
    // furthest page read.
    TextGame game(Page(0) + Page(1) + Page(2) + kThenGreen, kRedSpeaker);
    game.settings().textSpeed = 7;
    game.Run(kP + 10, {},
             std::to_string(kP + 3) + " click 400 300\n" + std::to_string(kP + 6) + " quit\n");
    save::ReadTextData marks;
    ASSERT_TRUE(marks.Read(save::ReadTextDataPath(game.game().dir().string())));
    EXPECT_EQ(marks.FurthestLine("SCP\\startup.scp"), 6);

    game.Run(kP + 20, {kP + 20}, std::to_string(kP + 1) + " key 3\n");
    EXPECT_FALSE(game.Shows(kP + 20, 0));
    EXPECT_TRUE(game.Shows(kP + 20, 1));
    EXPECT_FALSE(game.Shows(kP + 20, 2));
}

}  // namespace

namespace {

// The demo game as the build makes it, with effects off and Ctrl held
// (every page and wait passes at once) and Return pressed every 10 frames
// for the choices: the choice of four, the conditions, the load of the
// second script and the timed choice pass, the bad lines the demo shows on
// purpose are reported, and every picture the engine asks for is there.
TEST(TextE2E, DemoStoryPlaysThroughBothScripts) {
    testsupport::TempDir dir, runtime;
    std::filesystem::copy(ADVPLAY_DEMO_GAME, dir.path(), std::filesystem::copy_options::recursive);
    save::SystemData settings;
    settings.effectSpeed = 2;
    ASSERT_TRUE(save::WriteSystemData(dir.path().string(), settings, true));
    std::string input = "2 keydown Left Ctrl\n";
    for (int frame = 10; frame < 600; frame += 10) input += std::to_string(frame) + " key Return\n";
    const std::filesystem::path inputFile = dir.path() / "input.txt";
    {
        std::FILE* f = std::fopen(inputFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    const testsupport::ProcessResult result = testsupport::RunProcess(
        ADVPLAY_EXE,
        {"--game", dir.path().string(), "--headless", "--log-stderr", "--start", "--frame-ms", "16",
         "--frames", "600", "--input", inputFile.string()},
        dir.path(), {{"XDG_RUNTIME_DIR", runtime.path().string()}}, 300);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "@def_text: the name of entry 9 is longer than 15 bytes",
        "@text: line 1 has more than 30 characters",
        "JUMP : ラベル *sea",
        "式の結果(true)",
        "JUMP : ラベル *sea_talk",
        "Load Script [afternoon.scp]",
        "ローカル変数 : $[99] (0) -> (2)",
        "JUMP : ラベル *quiz_right",
    };
    const std::vector<std::string> lines = LogLines(result.err);
    std::size_t at = 0;
    for (const std::string& text : expected) {
        while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
        ASSERT_LT(at, lines.size()) << "\"" << text << "\" missing or out of order\n" << result.err;
    }
    for (const char* broken :
         {"not found", "nor found", "errror", "Load fail", "ERROR", "no such picture"})
        EXPECT_EQ(result.err.find(broken), std::string::npos) << broken;
}

}  // namespace
