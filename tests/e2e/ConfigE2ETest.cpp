// The configuration screen run by the real engine, headless on the virtual
// clock (16 ms frames): opened from the title, read from screenshots, the
// system.dat it writes and the dumped mix.
//
// Timing without an opening file: frame 1 enters the title, frame 2 shows
// its menu; a click on the config row in frame 3 opens the screen, whose
// first turn is frame 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SoundSynth.h"
#include "save/SystemData.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kTitleColour = 0x802020;
constexpr std::uint32_t kOptionColour = 0x204060;
constexpr std::uint32_t kBlue = 0x0000FF;
// A button showing the stored value, and any other.
constexpr std::uint32_t kLit = 0xFFB060, kUnlit = 0x8F8F8F;
// The back button of the dialog picture, plain and hovered.
constexpr std::uint32_t kBack = 0x30C0C0, kBackLit = 0xC0C030;
// The dashed selection frame.
constexpr std::uint32_t kSelection = 0xCC3300;
// The message window over blue: white at alpha 204.
constexpr std::uint32_t kWindowOverBlue = 0xCCCCFF;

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

// The buttons of a row: first left edge, count, width, step.
struct Shape {
    int x0, count, width, step;
};
Shape ShapeOf(int tab, int row) {
    if (tab == 1) return {56, 9, 40, 71};
    if (row == 1 || row == 3) return {56, 8, 48, 80};
    if (row == 2 || row == 7) return {216, 3, 128, 160};
    return {376, 2, 128, 160};
}
int ButtonLeft(int tab, int row, int button) {
    const Shape s = ShapeOf(tab, row);
    return s.x0 + button * s.step;
}
// A point of a button's reacting area (its upper 16 pixels).
std::string At(int tab, int row, int button, int dy = 8) {
    const Shape s = ShapeOf(tab, row);
    return std::to_string(ButtonLeft(tab, row, button) + s.width / 2) + " " +
           std::to_string(64 * (row + 1) + dy);
}
std::string Click(int frame, int tab, int row, int button, int dy = 8) {
    return std::to_string(frame) + " click " + At(tab, row, button, dy) + "\n";
}
std::string Line(int frame, const std::string& event) {
    return std::to_string(frame) + " " + event + "\n";
}
// Tab k's reacting area and the back button.
std::string TabAt(int tab) {
    return "736 " + std::to_string(100 + 128 * tab);
}
constexpr const char* kBackAt = "760 560";
// The title's config row: opens the screen (first turn in frame 4).
const std::string kOpen = "3 click 100 " + std::to_string(224 + 36 * 5 + 24) + "\n";

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The dialog picture: the back button (192, 64) and its hovered form
// (192, 128), 64 x 64 each; everything else transparent.
std::string DialogPng() {
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int y = 64; y < 192; ++y)
        for (int x = 192; x < 256; ++x)
            pixels[static_cast<size_t>(y) * 256 + x] = 0xFF000000u | (y < 128 ? kBack : kBackLit);
    return PngOf(256, 256, pixels);
}

// A title with its menu, the configuration screen's pictures, and a story
// that shows the message window over blue and then one red square.
class ConfigGame {
  public:
    explicit ConfigGame(bool pictures = true) {
        game_.AddText("system", "SCP\\startup.scp",
                      "@bg_load blue.png\r\n@bg_change 0\r\n@def_text { 0 アカ 0F00 on }\r\n"
                      "@textwindow_fast show\r\n@text,0 { ■ }\r\n");
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png",
                       SolidPng(800, 600, 0xFF000000u | kTitleColour));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        for (int i = 0; i < 7; ++i)
            game_.AddBytes("system", "SYSTEM\\TITLE\\" + std::to_string(i) + ".png",
                           SolidPng(256, 48, 0));
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        if (pictures) {
            game_.AddBytes("system", "CONFIG\\OPTION.png",
                           SolidPng(800, 600, 0xFF000000u | kOptionColour));
            game_.AddBytes("system", "SYSTEM\\dialog_base1.png", DialogPng());
        }
    }
    GameFixture& game() { return game_; }
    save::SystemData& settings() { return settings_; }
    void AddFile(const std::string& path, const std::string& bytes) {
        fs::create_directories((game_.dir() / path).parent_path());
        testsupport::WriteFile(game_.dir() / path, bytes);
    }

    // Writes system.dat from settings() unless told to keep the one there,
    // then runs from the title with screenshots of the listed frames.
    void Run(int frames, std::initializer_list<int> shots, const std::string& input,
             std::vector<std::string> args = {}, bool writeSettings = true) {
        game_.Build();
        if (writeSettings) {
            ASSERT_TRUE(save::WriteSystemData(game_.dir().string(), settings_, true));
        }
        args.insert(args.end(), {"--frame-ms", "16", "--frames", std::to_string(frames)});
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + ShotName(f));
        }
        args.push_back("--input");
        args.push_back(game_.WriteFile("input.txt", input).string());
        result_ = game_.RunFromOpening(args, 120);
        ASSERT_EQ(result_.exitCode, 0) << result_.err;
        shots_.clear();
        for (int f : shots) {
            shots_[f] = ReadScreenshot(game_.dir() / ShotName(f));
            ASSERT_FALSE(shots_[f].Empty()) << "no screenshot of frame " << f;
        }
    }

    std::uint32_t Pixel(int frame, int x, int y) { return shots_[frame].At(x, y); }
    bool OnConfig(int frame) { return Near(Pixel(frame, 780, 20), kOptionColour); }
    bool OnTitle(int frame) { return Near(Pixel(frame, 780, 20), kTitleColour); }
    // The colour of a button's panel, left of its label.
    std::uint32_t ButtonColour(int frame, int tab, int row, int button) {
        return Pixel(frame, ButtonLeft(tab, row, button) + 2, 64 * row + 63);
    }
    // Which button of a row is lit; -1 for none, -2 for more than one.
    int LitButton(int frame, int tab, int row) {
        int lit = -1;
        for (int j = 0; j < ShapeOf(tab, row).count; ++j) {
            const std::uint32_t c = ButtonColour(frame, tab, row, j);
            if (Near(c, kLit)) {
                lit = lit == -1 ? j : -2;
            } else {
                EXPECT_TRUE(Near(c, kUnlit)) << "row " << row << " button " << j;
            }
        }
        return lit;
    }
    save::SystemData Written() {
        const std::string bytes = testsupport::ReadFile(save::SystemDataPath(game_.dir().string()));
        EXPECT_EQ(bytes.size(), save::SystemData::kFileSize);
        if (bytes.size() < save::SystemData::kFileSize) return {};
        return save::SystemData::Deserialize(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(result_.err))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::string& Err() const { return result_.err; }

  private:
    static std::string ShotName(int frame) { return "shot" + std::to_string(frame) + ".png"; }

    GameFixture game_;
    save::SystemData settings_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
};

// Every setting but the display, clicked on both tabs, is written when the
// screen is left and shown again by the next run.
TEST(ConfigE2E, ClickedSettingsAreWrittenAndShownAgainAfterARestart) {
    ConfigGame game;
    const std::string input = kOpen + Click(6, 0, 1, 2) + Click(8, 0, 2, 0) + Click(10, 0, 3, 7) +
                              Click(12, 0, 4, 1) + Click(14, 0, 5, 1) + Click(16, 0, 6, 1) +
                              Click(18, 0, 7, 0) + Line(20, "click " + TabAt(1)) +
                              Click(22, 1, 0, 3) + Click(24, 1, 1, 0) + Click(26, 1, 2, 5) +
                              Line(28, "rclick 400 300");
    game.Run(32, {5, 27, 32}, input);
    EXPECT_TRUE(game.OnConfig(5));
    EXPECT_TRUE(game.OnTitle(32)) << "a right click goes back to the title";
    const save::SystemData d = game.Written();
    EXPECT_EQ(d.textSpeed, 2);
    EXPECT_EQ(d.textStyle, 0);
    EXPECT_EQ(d.autoSpeed, 7);
    EXPECT_EQ(d.skipUnread, 1);
    EXPECT_EQ(d.keepAutoOnChoice, 1);
    EXPECT_EQ(d.keepSkipOnChoice, 1);
    EXPECT_EQ(d.effectSpeed, 2) << "the left effect button is none";
    EXPECT_EQ(d.musicVolume, 3);
    EXPECT_EQ(d.seVolume, 0);
    EXPECT_EQ(d.voiceVolume, 5);
    EXPECT_EQ(d.musicEnabled, 1) << "OFF is a volume step, not the switch";
    EXPECT_EQ(d.seEnabled, 1);
    // Tab 1 as it was before the right click.
    EXPECT_EQ(game.LitButton(27, 1, 0), 3);
    EXPECT_EQ(game.LitButton(27, 1, 1), 0);
    EXPECT_EQ(game.LitButton(27, 1, 2), 5);

    // A second run reads them back: the screen opens on the tab it showed
    // last in this run only, so tab 0 comes first.
    game.Run(10, {6, 10}, kOpen + Line(8, "click " + TabAt(1)), {}, false);
    const int expected0[8] = {0, 2, 0, 7, 1, 1, 1, 0};
    for (int row = 0; row < 8; ++row) EXPECT_EQ(game.LitButton(6, 0, row), expected0[row]) << row;
    const int expected1[3] = {3, 0, 5};
    for (int row = 0; row < 3; ++row) EXPECT_EQ(game.LitButton(10, 1, row), expected1[row]) << row;
}

TEST(ConfigE2E, EffectSpeedButtonsStoreTwoZeroOne) {
    const int stored[3] = {2, 0, 1};
    for (int button = 0; button < 3; ++button) {
        SCOPED_TRACE(button);
        ConfigGame game;
        // Start from a value no button gives back by accident.
        game.settings().effectSpeed = stored[(button + 1) % 3];
        game.Run(12, {7}, kOpen + Click(6, 0, 7, button) + Line(9, "key Escape"));
        EXPECT_EQ(game.LitButton(7, 0, 7), button);
        EXPECT_EQ(game.Written().effectSpeed, stored[button]);
    }
}

TEST(ConfigE2E, LeavingByRightClickEscapeOrBackWritesSystemDat) {
    const char* const leaves[] = {"rclick 400 300", "key Escape", "click 760 560"};
    for (const char* leave : leaves) {
        SCOPED_TRACE(leave);
        ConfigGame game;
        game.Run(14, {7, 12}, kOpen + Click(6, 0, 1, 0) + Line(8, leave));
        EXPECT_TRUE(game.OnConfig(7));
        EXPECT_TRUE(game.OnTitle(12));
        EXPECT_EQ(game.Written().textSpeed, 0);
    }
}

// Each button's label lies on its button: centred across the button and
// set at the top of its 32-pixel label area, where the panel (y 61 to 82 of
// the row's 64) and the reacting upper half are, not centred in the whole
// area and half below the panel.
TEST(ConfigE2E, ButtonLabelsLieOnTheirButtons) {
    ConfigGame game;
    game.Run(8, {6, 8}, kOpen + Line(7, "click " + TabAt(1)));
    for (int tab = 0; tab < 2; ++tab) {
        const int frame = tab == 0 ? 6 : 8;
        for (int row = 0; row < (tab == 0 ? 8 : 3); ++row) {
            const int lit = game.LitButton(frame, tab, row);
            const Shape shape = ShapeOf(tab, row);
            for (int j = 0; j < shape.count; ++j) {
                SCOPED_TRACE(std::to_string(tab) + " " + std::to_string(row) + " " +
                             std::to_string(j));
                // Ink: pixels unlike the panel on it, and unlike the screen's
                // own panel (at x 40 of the same line) below it, down to the
                // next row's separator.
                const int left = ButtonLeft(tab, row, j);
                int ink = 0, lowest = 0, leftmost = 800, rightmost = 0;
                for (int y = 62 + 64 * row; y < 92 + 64 * row; ++y) {
                    const bool onPanel = y <= 82 + 64 * row;
                    const std::uint32_t plain =
                        onPanel ? (j == lit ? kLit : kUnlit) : game.Pixel(frame, 40, y);
                    for (int x = left + 1; x < left + shape.width - 1; ++x) {
                        if (Near(game.Pixel(frame, x, y), plain, 40)) continue;
                        ++ink;
                        lowest = std::max(lowest, y);
                        leftmost = std::min(leftmost, x);
                        rightmost = std::max(rightmost, x);
                    }
                }
                EXPECT_GT(ink, 8) << "the label is drawn";
                EXPECT_LE(lowest, 82 + 64 * row) << "the label hangs below its button";
                // Centred across: as much room on each side, give or take.
                EXPECT_LE(std::abs((leftmost - left) - (left + shape.width - 1 - rightmost)), 4);
            }
        }
    }
}

// Only the upper 16 pixels of a button's 32-pixel area react; the cursor is
// an 8 x 8 box from its point. Text speed starts at 5.
TEST(ConfigE2E, OnlyTheUpperHalfOfAButtonReacts) {
    ConfigGame game;
    // Row 1's buttons react to y 128..143, so the box from 121 to 143.
    const std::string input = kOpen + Click(6, 0, 1, 2, 121 - 128) + Click(8, 0, 1, 3, 143 - 128) +
                              Click(10, 0, 1, 7, 144 - 128) + Click(12, 0, 1, 6, 120 - 128) +
                              Line(14, "key Escape");
    game.Run(16, {}, input);
    EXPECT_EQ(game.Written().textSpeed, 3);
}

// The display row switches exactly as Alt+Return does: only the button of
// the other mode acts.
TEST(ConfigE2E, DisplayRowSwitchesOnlyToTheOtherMode) {
    ConfigGame game;
    const std::string input = kOpen + Click(6, 0, 0, 1) + Click(10, 0, 0, 1) + Click(14, 0, 0, 0) +
                              Line(18, "keydown Left Alt") + Line(18, "key Return") +
                              Line(20, "keyup Left Alt");
    game.Run(22, {5, 8, 12, 16, 21}, input);
    EXPECT_EQ(game.LitButton(5, 0, 0), 0) << "the test runs windowed";
    EXPECT_EQ(game.LitButton(8, 0, 0), 1) << "full screen";
    EXPECT_EQ(game.LitButton(12, 0, 0), 1) << "full screen again does nothing";
    EXPECT_EQ(game.LitButton(16, 0, 0), 0) << "windowed";
    EXPECT_EQ(game.LitButton(21, 0, 0), 1) << "Alt+Return, shown by the row";
    EXPECT_TRUE(game.OnConfig(21)) << "Return with Alt decides nothing";
}

// The decide keys act on what the cursor hovers in this frame, and on the
// back button when it was the last thing hovered; otherwise only the ok
// sound plays.
TEST(ConfigE2E, DecideKeyLeavesOnlyWhenTheBackButtonWasLastHovered) {
    struct Case {
        std::string moves;
        bool leaves;
        int textSpeed;
    } cases[] = {
        {"", false, 5},
        {"6 move 760 560\n7 move 400 570\n", true, 5},
        {"6 move " + At(0, 1, 1) + "\n7 move 400 570\n", false, 5},
        {"6 move " + At(0, 1, 1) + "\n", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        ConfigGame game;
        // Escape afterwards writes what the screen holds (the title ignores it).
        game.Run(14, {7, 11}, kOpen + c.moves + Line(9, "key Return") + Line(12, "key Escape"));
        EXPECT_EQ(game.OnTitle(11), c.leaves);
        EXPECT_EQ(Near(game.Pixel(7, 760, 560), kBackLit), c.leaves) << "the back button is lit";
        EXPECT_EQ(game.Written().textSpeed, c.textSpeed);
    }
}

// Keyboard-only play: arrows move a focus over rows, buttons and the back
// button, Tab changes the tab, Return acts on the focus.
TEST(ConfigE2E, ArrowKeysAndTabServeAPlayerWithoutAMouse) {
    ConfigGame game;
    const std::string input = kOpen + Line(6, "key Down") + Line(8, "key Down") +
                              Line(10, "key Left") + Line(12, "key Left") + Line(14, "key Return") +
                              Line(16, "key Tab") + Line(18, "key Left") + Line(20, "key Return") +
                              Line(22, "key Up") + Line(26, "key Return");
    game.Run(30, {13, 15, 21, 24, 30}, input);
    // The frame around the reacting area of button 3 of row 1 (x 296..343,
    // y 128..143): its top edge at y 124 and its bottom edge at y 146, from
    // x 287 to 351.
    for (int y : {124, 146}) {
        int red = 0;
        for (int x = 287; x <= 351; ++x) red += Near(game.Pixel(13, x, y), kSelection, 40) ? 1 : 0;
        EXPECT_GT(red, 10) << "the dashed frame marks the focus at y " << y;
    }
    EXPECT_EQ(game.LitButton(15, 0, 1), 3);
    EXPECT_EQ(game.LitButton(21, 1, 0), 7) << "Tab shows the volumes, focus on the stored step";
    EXPECT_TRUE(Near(game.Pixel(24, 760, 560), kBackLit)) << "Up from the first row: back";
    EXPECT_TRUE(game.OnTitle(30));
    const save::SystemData d = game.Written();
    EXPECT_EQ(d.textSpeed, 3);
    EXPECT_EQ(d.musicVolume, 7);
}

// A volume of OFF silences the channel at once: the title music, and the ok
// sound of the next decision.
TEST(ConfigE2E, VolumeOffSilencesItsChannelAtOnce) {
    struct Case {
        bool music;
        int row;
        double loudFrom, loudTo, quietFrom, quietTo;
    } cases[] = {
        {true, 0, 0.10, 0.55, 0.80, 1.85},
        // The tab click's ok sound at 0.3 s; the click at 1.28 s is silent.
        {false, 1, 0.30, 0.40, 1.25, 1.60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ConfigGame game;
        synth::Signal tone(static_cast<std::size_t>((c.music ? 2.0 : 0.1) * 44100));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] =
                static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100));
        const synth::Pcm pcm = synth::ToPcm(44100, 1, tone);
        if (c.music)
            game.AddFile("SOUND/BGM/title.ogg", Text(synth::EncodeOggVorbis(pcm, 0.5F)));
        else
            game.AddFile("SOUND/SE/SYSTEM/ok.wav", Text(synth::EncodeWav(pcm)));
        const fs::path mix = game.game().dir() / "mix.wav";
        game.Run(120, {},
                 kOpen + Line(19, "click " + TabAt(1)) + Click(40, 1, c.row, 0) +
                     Line(80, "click " + TabAt(0)),
                 {"--audio-dump", mix.string()});
        const std::string wav = testsupport::ReadFile(mix);
        auto peak = [&](double from, double to) {
            long p = 0;
            const auto first = static_cast<std::size_t>(from * 44100) * 4 + 44;
            const auto last = std::min(wav.size(), static_cast<std::size_t>(to * 44100) * 4 + 44);
            for (std::size_t i = first; i + 1 < last; i += 2)
                p = std::max<long>(p, std::abs(static_cast<std::int16_t>(
                                          static_cast<std::uint8_t>(wav[i]) |
                                          static_cast<std::uint8_t>(wav[i + 1]) << 8)));
            return p;
        };
        EXPECT_GT(peak(c.loudFrom, c.loudTo), 3000);
        EXPECT_LT(peak(c.quietFrom, c.quietTo), 100);
    }
}

// The text style chosen on the screen reaches the message window at once:
// the story started afterwards draws its square with that style, though the
// window was made with the style of system.dat (the drop shadow).
TEST(ConfigE2E, TextStyleReachesTheMessageWindow) {
    // The square covers x 31..46, y 459..475 of the first cell; the shadow
    // lies right and below, the outline around it.
    struct Case {
        int button;
        bool left, below;
    } cases[] = {{0, false, false}, {2, true, false}, {1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ConfigGame game;
        game.settings().textSpeed = 7;
        // Leave, then a new game from the title's first row: its fade ends
        // 32 frames later and the page shows a few frames after.
        const std::string input = kOpen + Click(6, 0, 2, c.button) + Line(8, "rclick 400 300") +
                                  Line(11, "click 100 248");
        game.Run(70, {70}, input);
        ASSERT_TRUE(Near(game.Pixel(70, 40, 468), 0xFF0000, 12)) << "the square shows";
        EXPECT_EQ(!Near(game.Pixel(70, 29, 468), kWindowOverBlue), c.left);
        EXPECT_EQ(!Near(game.Pixel(70, 40, 477), kWindowOverBlue), c.below);
    }
}

// Bad input: without the background and the dialog picture the screen says
// so and still works; settings out of range in system.dat are replaced by
// their defaults before the screen shows them.
TEST(ConfigE2E, MissingPicturesAndBadSettingsKeepTheScreenWorking) {
    {
        ConfigGame game(false);
        game.Run(14, {7, 12}, kOpen + Click(6, 0, 3, 0) + Line(8, "click " + std::string(kBackAt)));
        EXPECT_EQ(game.Count("CONFIG\\OPTION.png: no such picture"), 1) << game.Err();
        EXPECT_EQ(game.Count("SYSTEM\\dialog_base1.png: no such picture"), 1);
        EXPECT_EQ(game.LitButton(7, 0, 3), 0);
        EXPECT_TRUE(Near(game.Pixel(12, 780, 20), kTitleColour)) << "the back button still leaves";
        EXPECT_EQ(game.Written().autoSpeed, 0);
    }
    {
        ConfigGame game;
        save::SystemData& s = game.settings();
        s.textSpeed = 99;
        s.textStyle = -4;
        s.effectSpeed = 3;
        s.musicVolume = 9;
        s.voiceVolume = -1;
        game.Run(8, {6, 8}, kOpen + Line(7, "click " + TabAt(1)));
        EXPECT_EQ(game.LitButton(6, 0, 1), 5);
        EXPECT_EQ(game.LitButton(6, 0, 2), 1);
        EXPECT_EQ(game.LitButton(6, 0, 7), 1) << "normal";
        EXPECT_EQ(game.LitButton(8, 1, 0), 8);
        EXPECT_EQ(game.LitButton(8, 1, 2), 8);
    }
}

}  // namespace
