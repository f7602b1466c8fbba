// The opening movie, the title screen and the returns to it, run by the real
// engine headless on the virtual clock (16 ms frames), read from screenshots
// and the log.
//
// Timing without an opening file: frame 1 enters the title (its first frame
// draws the picture and starts the music), frame 2 shows the menu and reads
// input. A new game's fade takes 500 ms: 32 frames after the decision the
// story begins, and its first command runs in the frame after.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "GameFixture.h"
#include "MovieEncoder.h"
#include "SoundSynth.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kTitleColour = 0x802020;
constexpr std::uint32_t kStoryColour = 0x00C000;
constexpr std::uint32_t kItemColour = 0xFFFFFF;
constexpr std::uint32_t kDimmedColour = 0xCCCC55;
constexpr std::uint32_t kHighMovie = 0x2040E0;
constexpr std::uint32_t kLowMovie = 0xE0E020;
// The yes and no buttons of system picture 3, plain and hovered.
constexpr std::uint32_t kYes = 0x404040, kYesLit = 0x40FF40, kNo = 0x606060, kNoLit = 0xFF4040;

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

// A menu item: opaque white in rows 12..35 only, so that the 12 rows it
// shares with each neighbour stay transparent.
std::string ItemPng() {
    std::vector<std::uint32_t> pixels(256u * 48u, 0);
    for (int y = 12; y < 36; ++y)
        for (int x = 0; x < 256; ++x)
            pixels[static_cast<size_t>(y) * 256 + x] = 0xFF000000u | kItemColour;
    return PngOf(256, 48, pixels);
}

// System picture 3: the yes button (0, 0) and hovered (128, 0), the no
// button (0, 32) and hovered (128, 32), each 128 x 32.
std::string ButtonsPng() {
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            const std::uint32_t c = y < 32 ? (x < 128 ? kYes : kYesLit) : (x < 128 ? kNo : kNoLit);
            pixels[static_cast<size_t>(y) * 256 + x] = 0xFF000000u | c;
        }
    return PngOf(256, 256, pixels);
}

// A movie of one colour, 40 ms a picture, with a quiet tone.
std::string MovieOf(std::uint32_t rgb, int pictures) {
    moviesynth::MovieShape shape;
    shape.width = 80;
    shape.height = 60;
    shape.frames = pictures;
    auto draw = [&](int, std::uint8_t* p) {
        for (int i = 0; i < shape.width * shape.height; ++i) {
            p[3 * i] = static_cast<std::uint8_t>(rgb >> 16);
            p[3 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
            p[3 * i + 2] = static_cast<std::uint8_t>(rgb);
        }
    };
    std::string why;
    const auto bytes = moviesynth::EncodeMovie(shape, draw, moviesynth::Tone(440.0, 0.2), &why);
    EXPECT_FALSE(bytes.empty()) << why;
    return std::string(bytes.begin(), bytes.end());
}

std::string TitleMusic() {
    synth::Signal s(44100);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<float>(0.4 * std::sin(2 * M_PI * 330.0 * static_cast<double>(i) / 44100));
    const auto bytes = synth::EncodeOggVorbis(synth::ToPcm(44100, 1, s), 0.5F);
    return std::string(bytes.begin(), bytes.end());
}

// The y of a pixel inside the opaque band of menu item i.
int ItemY(int item) {
    return 224 + 36 * item + 24;
}

class TitleGame {
  public:
    explicit TitleGame(const std::string& story = "@bg_load green.png\r\n@bg_change 0\r\n") {
        game_.AddText("system", "SCP\\startup.scp", story);
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png",
                       SolidPng(800, 600, 0xFF000000u | kTitleColour));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        for (int i = 0; i < 7; ++i)
            game_.AddBytes("system", "SYSTEM\\TITLE\\" + std::to_string(i) + ".png", ItemPng());
        game_.AddBytes("system", "SYSTEM\\systex3.png", ButtonsPng());
        game_.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kStoryColour));
    }
    GameFixture& game() { return game_; }
    void AddFile(const std::string& path, const std::string& bytes) {
        fs::create_directories((game_.dir() / path).parent_path());
        testsupport::WriteFile(game_.dir() / path, bytes);
    }

    // Runs from the opening (or with extra arguments such as "--start"),
    // with screenshots of the listed frames; the exit code is returned.
    int Run(int frames, std::initializer_list<int> shots, const std::string& input = "",
            std::vector<std::string> args = {}) {
        game_.Build();
        args.insert(args.end(), {"--frame-ms", "16", "--frames", std::to_string(frames)});
        for (int f : shots) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + ShotName(f));
        }
        if (!input.empty()) {
            args.push_back("--input");
            args.push_back(game_.WriteFile("input.txt", input).string());
        }
        result_ = game_.RunFromOpening(args, 120);
        shots_.clear();
        for (int f : shots) shots_[f] = ReadScreenshot(game_.dir() / ShotName(f));
        return result_.exitCode;
    }

    std::uint32_t At(int frame, int x, int y) {
        const Screenshot& shot = shots_[frame];
        EXPECT_FALSE(shot.Empty()) << "no screenshot of frame " << frame;
        return shot.At(x, y);
    }
    const std::string& Err() const { return result_.err; }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(result_.err))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

  private:
    static std::string ShotName(int frame) { return "shot" + std::to_string(frame) + ".png"; }

    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
};

TEST(TitleE2E, OpeningPlaysToItsEndOrUntilARightClickOrEscape) {
    // 10 pictures of 40 ms: the movie is over after about 25 frames.
    struct Case {
        const char* input;  // at frame 6
        bool skips;
    } cases[] = {
        {"", false},
        {"6 rclick 400 300\n", true},
        {"6 key Escape\n", true},
        {"6 click 400 300\n", false},
        {"6 key Return\n", false},
        {"6 key Space\n", false},
        {"5 keydown Left Alt\n5 keydown Return\n6 key Escape\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TitleGame title;
        title.AddFile("DATA/1/opening", MovieOf(kHighMovie, 10));
        ASSERT_EQ(title.Run(40, {4, 8, 40}, c.input), 0) << title.Err();
        EXPECT_TRUE(Near(title.At(4, 700, 100), kHighMovie, 40));
        EXPECT_TRUE(Near(title.At(8, 700, 100), c.skips ? kTitleColour : kHighMovie, 40));
        EXPECT_TRUE(Near(title.At(40, 700, 100), kTitleColour));
        EXPECT_EQ(title.Count("the opening was skipped"), c.skips ? 1 : 0);
    }
}

TEST(TitleE2E, OpeningFolderFollowsTheMovieResolutionAndAMissingFileShowsTheTitle) {
    struct Case {
        std::vector<std::string> args;
        bool high, low;
        std::uint32_t expected;
    } cases[] = {
        {{}, true, true, kHighMovie},
        {{"-low_movie"}, true, true, kLowMovie},
        {{}, false, true, kTitleColour},
        {{"-low_movie"}, true, false, kTitleColour},
    };
    for (const Case& c : cases) {
        TitleGame title;
        if (c.high) title.AddFile("DATA/1/opening", MovieOf(kHighMovie, 10));
        if (c.low) title.AddFile("DATA/2/opening", MovieOf(kLowMovie, 10));
        ASSERT_EQ(title.Run(4, {1, 4}, "", c.args), 0) << title.Err();
        EXPECT_TRUE(Near(title.At(4, 700, 100), c.expected, 40)) << c.high << c.low;
        if (c.expected == kTitleColour) {
            EXPECT_TRUE(Near(title.At(1, 700, 100), kTitleColour)) << "the title at once";
            EXPECT_EQ(title.Count("is not there, the title follows"), 1);
        }
    }
}

TEST(TitleE2E, MenuHighlightsTheHoveredRowAndKeepsItWhenTheCursorLeaves) {
    TitleGame title;
    // Frame 3 over item 2, frame 5 below the seventh item, frame 7 away
    // from the menu.
    ASSERT_EQ(title.Run(8, {2, 4, 6, 8}, "3 move 100 310\n5 move 100 500\n7 move 600 100\n"), 0)
        << title.Err();
    // A fresh title lights item 0.
    EXPECT_TRUE(Near(title.At(2, 100, ItemY(0)), kItemColour));
    EXPECT_TRUE(Near(title.At(2, 100, ItemY(1)), kDimmedColour));
    EXPECT_TRUE(Near(title.At(2, 700, 100), kTitleColour));
    EXPECT_TRUE(Near(title.At(4, 100, ItemY(2)), kItemColour));
    EXPECT_TRUE(Near(title.At(4, 100, ItemY(0)), kDimmedColour));
    for (int item = 0; item < 7; ++item)
        EXPECT_TRUE(Near(title.At(6, 100, ItemY(item)), kDimmedColour)) << "row 7 lights nothing";
    EXPECT_TRUE(Near(title.At(8, 100, ItemY(6)), kDimmedColour));
    EXPECT_TRUE(Near(title.At(8, 100, ItemY(0)), kDimmedColour)) << "row 7 stays the hovered one";
}

TEST(TitleE2E, ArrowKeysMoveTheHighlightRoundTheItemsUntilTheCursorMoves) {
    const std::string onItem0 = "2 move 100 " + std::to_string(ItemY(0)) + "\n";
    const std::string toItem3 = "7 move 100 " + std::to_string(ItemY(3)) + "\n";
    struct Case {
        std::string input;
        int litAt6;  // the item lit in frame 6
        int litAt8;
    } cases[] = {
        {"2 key Down\n4 key Down\n", 2, 2},
        {"2 key Up\n", 6, 6},                        // round from the first to the last
        {"2 key Up\n4 key Down\n", 0, 0},            // and back
        {"2 move 100 500\n4 key Down\n", 0, 0},      // from the empty rows to the first
        {onItem0 + "4 key Down\n" + toItem3, 1, 3},  // the key leads until the cursor moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TitleGame title;
        ASSERT_EQ(title.Run(8, {6, 8}, c.input), 0) << title.Err();
        for (int item = 0; item < 7; ++item) {
            EXPECT_TRUE(
                Near(title.At(6, 100, ItemY(item)), item == c.litAt6 ? kItemColour : kDimmedColour))
                << "frame 6, item " << item;
            EXPECT_TRUE(
                Near(title.At(8, 100, ItemY(item)), item == c.litAt8 ? kItemColour : kDimmedColour))
                << "frame 8, item " << item;
        }
    }
    // A decide key acts on the item the keys chose: Up to "quit" opens the
    // quit question.
    TitleGame title;
    ASSERT_EQ(title.Run(8, {8}, "2 key Up\n4 key Return\n"), 0) << title.Err();
    EXPECT_TRUE(Near(title.At(8, 480, 348), kNoLit));
}

TEST(TitleE2E, SelfVoicingSaysTheTitleThenEachRowOnceAsTheFocusMoves) {
    TitleGame title;
    // After "self-voicing on" (about a second): the pointer over rows 1 and
    // 2, along row 2, then the keys to rows 3 and 4.
    const std::string input = "100 move 100 " + std::to_string(ItemY(1)) + "\n110 move 100 " +
                              std::to_string(ItemY(2)) + "\n115 move 300 " +
                              std::to_string(ItemY(2)) + "\n120 key Down\n130 key Down\n";
    ASSERT_EQ(title.Run(150, {}, input, {"--self-voicing"}), 0) << title.Err();
    EXPECT_EQ(title.Count("says: タイトル画面. はじめから"), 1) << title.Err();
    for (const char* row : {"つづきから", "CGモード", "回想モード", "サウンドモード"})
        EXPECT_EQ(title.Count(std::string("says: ") + row), 1) << row;
    EXPECT_EQ(title.Count("says: "), 5) << title.Err();
}

TEST(TitleE2E, NewGameFadesForHalfASecondThenTheStoryRuns) {
    struct Case {
        const char* input;
        bool starts;
    } cases[] = {
        {"2 key Return\n", true},  // a fresh title: item 0
        {"2 key Space\n", true},
        {"2 click 100 248\n", true},                               // on item 0
        {"2 move 100 248\n4 move 600 100\n6 key Return\n", true},  // the last hovered item
        {"2 click 100 500\n", false},                              // row 7: nothing
        {"2 move 100 500\n4 key Return\n", false},
        {"2 click 600 248\n", false},  // beside the menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TitleGame title;
        ASSERT_EQ(title.Run(60, {18, 60}, c.input), 0) << title.Err();
        EXPECT_EQ(title.Count("@bg_load. channel1 : green.png"), c.starts ? 1 : 0);
        if (!c.starts) {
            EXPECT_TRUE(Near(title.At(60, 700, 100), kTitleColour));
            continue;
        }
        EXPECT_TRUE(Near(title.At(60, 700, 100), kStoryColour));
        // Half way through the fade the title is about half dark.
        const int red = static_cast<int>(title.At(18, 700, 100) >> 16);
        EXPECT_GT(red, 0x80 * 3 / 10);
        EXPECT_LT(red, 0x80 * 7 / 10);
    }
    // The fade lasts 500 ms: decided in frame 2, the story's first command
    // runs in frame 35, never before.
    for (int frames : {34, 35}) {
        TitleGame title;
        ASSERT_EQ(title.Run(frames, {}, "2 key Return\n"), 0) << title.Err();
        EXPECT_EQ(title.Count("@bg_load. channel1 : green.png"), frames == 35 ? 1 : 0) << frames;
    }
}

TEST(TitleE2E, QuitConfirmationAsksAndQuitsOnlyOnYes) {
    // Frame 2 clicks the quit item; the box is open from then on.
    struct Case {
        const char* then;
        bool quits;
    } cases[] = {
        {"5 key Return\n", false},  // "no" is chosen at first
        {"5 key Escape\n", false},
        {"5 rclick 400 100\n", false},
        {"5 click 480 348\n", false},  // on "no"
        {"5 click 320 348\n", true},   // on "yes"
        {"4 key Left\n5 key Return\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.then);
        TitleGame title;
        const std::string input =
            std::string("2 click 100 ") + std::to_string(ItemY(6)) + "\n" + c.then;
        const int code = title.Run(30, {3, 30}, input);
        EXPECT_TRUE(Near(title.At(3, 320, 348), kYes));
        EXPECT_TRUE(Near(title.At(3, 480, 348), kNoLit)) << "the box opens on no";
        // While the box is open the menu below does not follow the cursor.
        if (c.quits) {
            // The run ends before its last screenshot.
            EXPECT_EQ(code, 2);
            EXPECT_TRUE(fs::exists(title.game().dir() / "text.dat"));
        } else {
            ASSERT_EQ(code, 0) << title.Err();
            EXPECT_TRUE(Near(title.At(30, 480, 348), kTitleColour)) << "the box is closed";
        }
    }
}

TEST(TitleE2E, ConfirmationHoldsTheMenuBelowIt) {
    TitleGame title;
    const std::string input = "2 click 100 " + std::to_string(ItemY(6)) + "\n" + "4 move 100 " +
                              std::to_string(ItemY(0)) + "\n" + "6 click 100 " +
                              std::to_string(ItemY(0)) + "\n";
    ASSERT_EQ(title.Run(50, {6, 50}, input), 0) << title.Err();
    EXPECT_TRUE(Near(title.At(6, 100, ItemY(6)), kItemColour)) << "the hover stays";
    EXPECT_TRUE(Near(title.At(6, 100, ItemY(0)), kDimmedColour));
    EXPECT_EQ(title.Count("green.png"), 0) << "a click under the box starts nothing";
}

TEST(TitleE2E, QuitToOpAndTheEndingReturnToTheTitle) {
    struct Case {
        const char* script;
        const char* input;
    } cases[] = {
        {"@bg_load green.png\r\n@bg_change 0\r\n@wait 200\r\n@QUIT_TO_OP\r\n", ""},
        {"@bg_load green.png\r\n@bg_change 0\r\n@ending_start\r\n@wait 100000\r\n",
         "20 rclick 400 300\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TitleGame title(c.script);
        // Back on the title, Return starts the story again.
        ASSERT_EQ(
            title.Run(92, {10, 40, 92}, std::string(c.input) + "50 key Return\n", {"--start"}), 0)
            << title.Err();
        EXPECT_TRUE(Near(title.At(10, 700, 100), kStoryColour));
        EXPECT_TRUE(Near(title.At(40, 700, 100), kTitleColour));
        EXPECT_TRUE(Near(title.At(40, 100, ItemY(0)), kItemColour));
        EXPECT_TRUE(Near(title.At(92, 700, 100), kStoryColour));
        EXPECT_EQ(title.Count("@bg_load. channel1 : green.png"), 2);
        EXPECT_TRUE(fs::exists(title.game().dir() / "text.dat"));
    }
}

// A tone for `on` seconds, then silence up to `seconds`.
synth::Pcm Burst(double hz, double on, double seconds) {
    synth::Signal s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < static_cast<std::size_t>(on * 44100); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100));
    return synth::ToPcm(44100, 1, s);
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(TitleE2E, TitleMusicPlaysAndItsAbsenceIsLogged) {
    for (bool present : {true, false}) {
        TitleGame title;
        if (present) title.AddFile("SOUND/BGM/title.ogg", TitleMusic());
        ASSERT_EQ(
            title.Run(30, {}, "", {"--audio-dump", (title.game().dir() / "mix.wav").string()}), 0)
            << title.Err();
        EXPECT_EQ(title.Count("the title runs without music"), present ? 0 : 1);
        const std::string wav = testsupport::ReadFile(title.game().dir() / "mix.wav");
        ASSERT_GT(wav.size(), 44u);
        if (present)
            EXPECT_GT(PeakOf(wav, 0, 0.48), 3000) << "the title music is heard";
        else
            EXPECT_LT(PeakOf(wav, 0, 0.48), 100);
    }
}

// The title music is 0.3 s of tone and 1.7 s of silence, looping. A row
// that comes back to the title's entering state (the CG gallery, not there
// yet) leaves the music where it is: nothing sounds in the silence after
// it, and the loop comes round at 2 s. A decision plays the ok sound.
TEST(TitleE2E, ReturningRowLeavesTheTitleMusicAndDecisionsSoundOk) {
    struct Case {
        bool music, ok;
        const char* input;
        double quietFrom, quietTo;  // seconds that must stay silent
        double loudFrom, loudTo;    // seconds that must sound
    } cases[] = {
        // The CG gallery's row, and Escape back from the gallery.
        {true, false, "40 click 100 320\n44 key Escape\n", 0.70, 1.90, 2.05, 2.25},
        {false, true, "40 click 100 320\n44 key Escape\n", 0.0, 0.60, 0.66, 0.80},
        {false, true, "", 0.0, 2.5, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TitleGame title;
        if (c.music)
            title.AddFile("SOUND/BGM/title.ogg",
                          Text(synth::EncodeOggVorbis(Burst(330, 0.3, 2.0), 0.5F)));
        if (c.ok)
            title.AddFile("SOUND/SE/SYSTEM/ok.wav", Text(synth::EncodeWav(Burst(880, 0.1, 0.1))));
        ASSERT_EQ(title.Run(160, {43, 48}, c.input,
                            {"--audio-dump", (title.game().dir() / "mix.wav").string()}),
                  0)
            << title.Err();
        if (*c.input) {
            // The gallery (without its pictures here: black) shows, then the
            // title again.
            EXPECT_TRUE(Near(title.At(43, 700, 100), 0x000000));
            EXPECT_TRUE(Near(title.At(48, 700, 100), kTitleColour));
        }
        const std::string wav = testsupport::ReadFile(title.game().dir() / "mix.wav");
        EXPECT_LT(PeakOf(wav, c.quietFrom, c.quietTo), 100);
        if (c.loudFrom >= 0) {
            EXPECT_GT(PeakOf(wav, c.loudFrom, c.loudTo), 3000);
        }
    }
}

}  // namespace
