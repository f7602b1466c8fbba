// A test game for the story controls, the in-game menu and the text
// history: solid backgrounds, an opaque white message window, and system
// pictures whose pieces are solid colours, so that a screenshot tells which
// piece is drawn where.
//
// Frame timing with "--start": frame 2 runs the script's first commands,
// the window comes on in frame 4 and the first page in frame 5; at text
// speed 7 it is whole in frame 6.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "save/SystemData.h"

namespace controls {

constexpr std::uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;
constexpr std::uint32_t kTitleColour = 0x802020, kSaveBg = 0xC08000, kLoadBg = 0x008080;
constexpr std::uint32_t kConfigBg = 0x603090;

// Pieces of system picture 1.
constexpr std::uint32_t kMenuButton[4] = {0x400000, 0x800000, 0xC00000, 0xFF0000};
constexpr std::uint32_t kMenuButtonLit[4] = {0x004000, 0x008000, 0x00C000, 0x00FF00};
constexpr std::uint32_t kIcon = 0xFF00FF, kIconLit = 0xFFFFFF;
constexpr std::uint32_t kAutoOff = 0xFF0000, kAutoOn = 0x00FF00;
constexpr std::uint32_t kSkipOff = 0xFF8000, kSkipOn = 0x00FF80;
constexpr std::uint32_t kBack = 0x404040, kBackLit = 0xFFFF00;
constexpr std::uint32_t kJump = 0x8000FF, kJumpLit = 0x00FFFF;
constexpr std::uint32_t kArrow = 0xFFFFFF, kThumb = 0xFFFFFF;
// The yes and no buttons of system picture 3.
constexpr std::uint32_t kYes = 0x404040, kYesLit = 0x40FF40, kNo = 0x606060, kNoLit = 0xFF4040;

inline std::string Hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", rgb);
    return text;
}

inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected,
                                       int tolerance = 6) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour " << Hex(actual) << ", expected " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

// rgb drawn at alpha over the opaque colour below.
inline std::uint32_t Over(std::uint32_t rgb, int alpha, std::uint32_t below) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(rgb >> shift & 0xFF),
                  b = static_cast<int>(below >> shift & 0xFF);
        out |= static_cast<std::uint32_t>((a * alpha + b * (255 - alpha)) / 255) << shift;
    }
    return out;
}

inline void FillRect(std::vector<std::uint32_t>& pixels, int x0, int y0, int w, int h,
                     std::uint32_t rgb) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] =
                0xFF000000u | rgb;
}

// System picture 1 with every piece of the controls, the menu and the
// history in its own colour.
inline std::string ControlsSheet() {
    std::vector<std::uint32_t> p(256u * 256u, 0);
    FillRect(p, 64, 0, 64, 16, kBack);
    FillRect(p, 64, 16, 64, 16, kBackLit);
    FillRect(p, 128, 0, 128, 16, kJump);
    FillRect(p, 128, 16, 128, 16, kJumpLit);
    for (int j = 0; j < 4; ++j) {
        FillRect(p, 0, 32 + 32 * j, 128, 32, kMenuButton[j]);
        FillRect(p, 128, 32 + 32 * j, 128, 32, kMenuButtonLit[j]);
    }
    FillRect(p, 32, 160, 64, 16, kAutoOff);
    FillRect(p, 32, 176, 64, 16, kAutoOn);
    FillRect(p, 96, 160, 64, 16, kSkipOff);
    FillRect(p, 96, 176, 64, 16, kSkipOn);
    FillRect(p, 192, 160, 32, 32, kIcon);
    FillRect(p, 224, 160, 32, 32, kIconLit);
    FillRect(p, 224, 192, 16, 16, kArrow);
    FillRect(p, 240, 192, 16, 16, kThumb);
    return PngOf(256, 256, p);
}

inline std::string YesNoSheet() {
    std::vector<std::uint32_t> p(256u * 256u, 0);
    FillRect(p, 0, 0, 128, 32, kYes);
    FillRect(p, 128, 0, 128, 32, kYesLit);
    FillRect(p, 0, 32, 128, 32, kNo);
    FillRect(p, 128, 32, 128, 32, kNoLit);
    return PngOf(256, 256, p);
}

// Page k: k full-width blanks, then a square, so that each page shows its
// square in its own column of the first line.
inline std::string Page(int k) {
    std::string line;
    for (int i = 0; i < k; ++i) line += "　";
    return "@text,0 { " + line + "■ }\r\n";
}
// The centre of character cell `column` of the first line.
inline int CellX(int column) {
    return 28 + 24 * column + 12;
}
constexpr int kCellY = 444 + 24;

class ControlsGame {
  public:
    // The script: a blue background, a speaker whose name plate shows, the
    // window, then `body`.
    explicit ControlsGame(const std::string& body) {
        script_ =
            "@bg_load blue.png\r\n@bg_change 0\r\n@def_text { 0 アカ FFFF on }\r\n"
            "@textwindow_fast show\r\n" +
            body;
        for (const auto& [name, rgb] : std::map<std::string, std::uint32_t>{
                 {"blue", kBlue}, {"green", kGreen}, {"red", kRed}})
            game_.AddBytes("bg", "BG\\" + name + ".png", SolidPng(800, 600, 0xFF000000u | rgb));
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "SYSTEM\\systex1.png", ControlsSheet());
        game_.AddBytes("system", "SYSTEM\\systex3.png", YesNoSheet());
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png",
                       SolidPng(800, 600, 0xFF000000u | kTitleColour));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        game_.AddBytes("system", "CONFIG\\save.png", SolidPng(800, 600, 0xFF000000u | kSaveBg));
        game_.AddBytes("system", "CONFIG\\load.png", SolidPng(800, 600, 0xFF000000u | kLoadBg));
        game_.AddBytes("system", "CONFIG\\OPTION.png", SolidPng(800, 600, 0xFF000000u | kConfigBg));
        settings_.textSpeed = 7;
    }
    GameFixture& game() { return game_; }
    save::SystemData& settings() { return settings_; }

    // Runs `frames` frames of 16 ms with a screenshot at each listed frame.
    void Run(int frames, const std::vector<int>& shots, const std::string& input) {
        game_.AddText("system", "SCP\\startup.scp", script_);
        game_.Build();
        ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), settings_, true));
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":shot" + std::to_string(f) + ".png");
        }
        args.push_back("--input");
        args.push_back(game_.WriteFile("input.txt", input).string());
        const testsupport::ProcessResult result = game_.Run(args, 120);
        err_ = result.err;
        ASSERT_EQ(result.exitCode, 0) << result.err;
        shots_.clear();
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ("shot" + std::to_string(f) + ".png"));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }
    std::uint32_t At(int frame, int x, int y) { return shots_[frame].At(x, y); }
    const Screenshot& Shot(int frame) { return shots_[frame]; }
    // Whether page k's square shows in the window: its cell differs from
    // the window's empty band beside it.
    bool ShowsPage(int frame, int k) {
        return !Near(At(frame, CellX(k), kCellY), At(frame, 700, kCellY));
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(err_))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::string& Err() const { return err_; }

  private:
    GameFixture game_;
    std::string script_;
    save::SystemData settings_;
    std::string err_;
    std::map<int, Screenshot> shots_;
};

}  // namespace controls
