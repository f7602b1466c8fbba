// The sound mode end to end: opened from the title's sound row, its buttons
// driven by the mouse and by the keys, what plays read from the dumped mix
// (each test track is a tone of its own pitch), the highlight and the
// buttons read from screenshots, and the track list's bad input from the log.
//
// Timing without an opening file: frame 2 clicks the sound row, frame 3
// prepares the screen and frame 4 is its first. A frame first mixes its own
// 16 ms, then runs its turn: music started in frame N sounds from N x 16 ms.
//
// Layout read here: buttons at y 528..592, previous x 272..304, play
// 304..400, stop 400..496, next 496..528; the back button's hit area
// (720, 520) to (784, 584); track i's row at y 270 + 17i.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SoundSynth.h"

namespace {
namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr std::uint32_t kTitle = 0x802020, kScreen = 0x206040;
// System picture 2: the lit pieces (x 0..96) and the normal pieces
// (x 96..192) in two plain colours.
constexpr std::uint32_t kLitPiece = 0xFF8000, kNormalPiece = 0x0080FF;

const char* kOpen = "2 click 100 392\n";  // the title's sound row (item 4)
const char* kPrevious = "288 560";
const char* kPlay = "352 560";
const char* kStop = "448 560";
const char* kNext = "512 560";

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One second of a sine at `hz`, which loops without a gap.
std::string Tone(double hz) {
    synth::Signal s(kRate);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return Text(synth::EncodeOggVorbis(synth::ToPcm(kRate, 1, s), 0.6F));
}

std::string SheetPng() {
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x)
            pixels[static_cast<std::size_t>(y) * 256 + x] =
                0xFF000000u | (x < 96 ? kLitPiece : kNormalPiece);
    return PngOf(256, 256, pixels);
}

class SoundModeGame {
  public:
    // `list` is the text of CONFIG\SOUNDMODE.TXT; null leaves it out.
    explicit SoundModeGame(const char* list) {
        game_.AddText("system", "SCP\\startup.scp", "@wait 100000\r\n");
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png",
                       SolidPng(800, 600, 0xFF000000u | kTitle));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        for (int i = 0; i < 7; ++i)
            game_.AddBytes("system", "SYSTEM\\TITLE\\" + std::to_string(i) + ".png",
                           SolidPng(256, 48, 0));
        game_.AddBytes("system", "CONFIG\\SOUNDMODE.png",
                       SolidPng(800, 600, 0xFF000000u | kScreen));
        game_.AddBytes("system", "SYSTEM\\systex2.png", SheetPng());
        if (list) game_.AddText("system", "CONFIG\\SOUNDMODE.TXT", list);
    }
    void AddFile(const std::string& path, const std::string& bytes) {
        fs::create_directories((game_.dir() / path).parent_path());
        testsupport::WriteFile(game_.dir() / path, bytes);
    }

    // Runs from the title with the input, the screenshots and the dump.
    void Run(int frames, const std::string& input, std::initializer_list<int> shots = {}) {
        game_.Build();
        std::vector<std::string> args = {
            "--frame-ms",   "16",
            "--frames",     std::to_string(frames),
            "--audio-dump", (game_.dir() / "mix.wav").string(),
            "--input",      game_.WriteFile("input.txt", input).string()};
        for (int f : shots)
            args.insert(args.end(), {"--screenshot", std::to_string(f) + ":" + Name(f)});
        result_ = game_.RunFromOpening(args, 120);
        ASSERT_EQ(result_.exitCode, 0) << result_.err;
        for (int f : shots) shots_[f] = ReadScreenshot(game_.dir() / Name(f));
        ReadMix();
    }

    // The pitch heard between two times (ms): rising zero crossings per
    // second, 0 for silence.
    double Hz(double fromMs, double toMs) const {
        const auto first = static_cast<std::size_t>(fromMs * kRate / 1000);
        const auto last = std::min(left_.size(), static_cast<std::size_t>(toMs * kRate / 1000));
        int count = 0;
        bool low = false;
        for (std::size_t i = first; i < last; ++i) {
            if (left_[i] < -500) low = true;
            if (low && left_[i] > 500) {
                ++count;
                low = false;
            }
        }
        return count * 1000.0 / (toMs - fromMs);
    }
    std::uint32_t At(int frame, int x, int y) {
        EXPECT_FALSE(shots_[frame].Empty()) << "no screenshot of frame " << frame;
        return shots_[frame].At(x, y);
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(result_.err))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::string& Err() const { return result_.err; }

  private:
    static std::string Name(int frame) { return "shot" + std::to_string(frame) + ".png"; }

    // The left channel of the dump's 16-bit stereo data after its 44-byte header.
    void ReadMix() {
        const std::string bytes = testsupport::ReadFile(game_.dir() / "mix.wav");
        left_.clear();
        for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4) {
            std::int16_t v = 0;
            std::memcpy(&v, bytes.data() + at, 2);
            left_.push_back(v);
        }
    }

    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
    std::vector<std::int16_t> left_;
};

::testing::AssertionResult Pitch(const SoundModeGame& game, double fromMs, double toMs, double hz) {
    const double heard = game.Hz(fromMs, toMs);
    if (std::fabs(heard - hz) <= hz * 0.1 + 5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "heard " << heard << " Hz from " << fromMs << " to "
                                         << toMs << " ms, expected " << hz;
}

const char* kThreeTracks = "低い音,low.ogg\r\n中の音,mid.ogg\r\n高い音,high.ogg\r\n";

void AddThreeTones(SoundModeGame& game) {
    game.AddFile("SOUND/BGM/low.ogg", Tone(300));
    game.AddFile("SOUND/BGM/mid.ogg", Tone(600));
    game.AddFile("SOUND/BGM/high.ogg", Tone(1200));
}

// Play, next while playing (switches at once), stop, next twice and previous
// while silent (only the highlight moves, wrapping forward then back to the
// last track), play, previous while playing. The same by the mouse and by
// the keys.
TEST(SoundModeE2E, ButtonsPlaySwitchStopAndWrapByMouseAndKeys) {
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"mouse", std::string("6 click ") + kPlay + "\n20 click " + kNext + "\n35 click " + kStop +
                      "\n40 click " + kNext + "\n45 click " + kNext + "\n50 click " + kPrevious +
                      "\n55 click " + kPlay + "\n70 click " + kPrevious + "\n"},
        // The cursor rests away from the buttons; the screen starts on
        // "previous": Right goes to play, Right again to stop, Left back.
        {"keys",
         "4 move 700 100\n5 key Right\n6 key Return\n20 key Down\n34 key Right\n35 key Space\n"
         "40 key Down\n45 key Down\n50 key Up\n54 key Left\n55 key Return\n70 key Up\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundModeGame game(kThreeTracks);
        AddThreeTones(game);
        game.Run(80, std::string(kOpen) + c.input, {4, 30, 42, 47, 52});
        EXPECT_EQ(game.At(4, 760, 20), kScreen);
        EXPECT_TRUE(Pitch(game, 150, 300, 300));    // play: the first track
        EXPECT_TRUE(Pitch(game, 380, 540, 600));    // next switched at once
        EXPECT_TRUE(Pitch(game, 600, 860, 0));      // stopped; moving plays nothing
        EXPECT_TRUE(Pitch(game, 940, 1100, 1200));  // the last track after the wraps
        EXPECT_TRUE(Pitch(game, 1180, 1270, 600));  // previous while playing
        // The highlight (red over the grey panel) follows the selection
        // while nothing plays: track 2, then 0, then 2.
        const auto red = [&](int frame, int track) {
            const std::uint32_t p = game.At(frame, 600, 278 + 17 * track);
            return static_cast<int>(p >> 16) - static_cast<int>(p >> 8 & 0xFF) > 30;
        };
        EXPECT_TRUE(red(30, 1) && !red(30, 0) && !red(30, 2));
        EXPECT_TRUE(red(42, 2) && !red(42, 1));
        EXPECT_TRUE(red(47, 0) && !red(47, 2));
        EXPECT_TRUE(red(52, 2) && !red(52, 0));
        EXPECT_EQ(game.Count("playing SOUND\\BGM\\"), 4) << game.Err();
    }
}

TEST(SoundModeE2E, LastHoveredButtonStaysLitAfterTheCursorLeaves) {
    SoundModeGame game(kThreeTracks);
    game.Run(12, std::string(kOpen) + "6 move " + kStop + "\n8 move 700 100\n", {5, 7, 12});
    // "previous" is lit when the screen opens.
    EXPECT_EQ(game.At(5, 288, 560), kLitPiece);
    EXPECT_EQ(game.At(5, 448, 560), kNormalPiece);
    EXPECT_EQ(game.At(7, 448, 560), kLitPiece);
    EXPECT_EQ(game.At(7, 288, 560), kNormalPiece);
    EXPECT_EQ(game.At(12, 448, 560), kLitPiece) << "stays lit with the cursor elsewhere";
}

// Leaving by the back button, a right click, Escape or the keys stops the
// track, and the title starts its own music again. The keys' choice of the
// back button stands while the cursor rests on the play button.
TEST(SoundModeE2E, LeavingStopsTheMusicAndTheTitleMusicReturns) {
    const char* leaves[] = {"20 click 750 550\n", "20 rclick 400 300\n", "20 key Escape\n",
                            "17 key Left\n19 key Left\n20 key Return\n"};
    for (const char* leave : leaves) {
        SCOPED_TRACE(leave);
        SoundModeGame game(kThreeTracks);
        AddThreeTones(game);
        game.AddFile("SOUND/BGM/title.ogg", Tone(900));
        game.Run(45, std::string(kOpen) + "6 click " + kPlay + "\n" + leave, {19, 45});
        EXPECT_TRUE(Pitch(game, 150, 300, 300));
        EXPECT_TRUE(Pitch(game, 400, 700, 900)) << "the title music";
        EXPECT_EQ(game.At(19, 760, 20), kScreen);
        EXPECT_EQ(game.At(45, 760, 20), kTitle);
    }
}

// A track list that is missing, empty, too long or partly wrong, and a track
// whose file is missing or damaged: logged, and the screen goes on.
TEST(SoundModeE2E, BadTrackListsAndFilesAreLoggedAndTheScreenGoesOn) {
    std::string many;
    for (int i = 0; i < 19; ++i) many += "t" + std::to_string(i) + ",low.ogg\r\n";
    many += "t19,high.ogg\r\nt20,mid.ogg\r\nt21,mid.ogg\r\n";
    struct Case {
        const char* name;
        const char* list;  // null: no file
        std::string input;
        const char* logged;
        double hz;  // what sounds at the end
    } cases[] = {
        {"no file", nullptr,
         std::string("6 click ") + kPlay + "\n8 click " + kNext + "\n10 click " + kPrevious +
             "\n12 click " + kPlay + "\n",
         "コンフィグファイル CONFIG\\SOUNDMODE.TXT の読み込みに失敗しました", 0},
        {"no tracks", "// nothing yet\r\n",
         std::string("6 click ") + kPrevious + "\n8 click " + kPlay + "\n10 click " + kNext +
             "\n12 key Down\n14 key Up\n16 click " + kPlay + "\n",
         "サウンドモード 全BGM数 0曲", 0},
        // Previous from the first track wraps to the twentieth, not past it.
        {"over twenty", many.c_str(),
         std::string("6 click ") + kPrevious + "\n8 click " + kPlay + "\n",
         "more than 20 tracks; the rest are left out", 1200},
        {"wrong lines", "title only\r\na,b.ogg,c.ogg\r\nhigh,high.ogg\r\n",
         std::string("6 click ") + kPlay + "\n", "is not a title and a file name; skipped", 1200},
        {"missing file", "gone,gone.ogg\r\nhigh,high.ogg\r\n",
         std::string("6 click ") + kPlay + "\n8 click " + kNext + "\n10 click " + kPlay + "\n",
         "SOUND\\BGM\\gone.ogg: cannot be played", 1200},
        {"damaged file", "bad,bad.ogg\r\nhigh,high.ogg\r\n",
         std::string("6 click ") + kPlay + "\n8 click " + kNext + "\n10 click " + kPlay + "\n",
         "SOUND\\BGM\\bad.ogg: cannot be played", 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundModeGame game(c.list);
        AddThreeTones(game);
        game.AddFile("SOUND/BGM/bad.ogg", "OggS but not really a stream of music");
        game.Run(40, std::string(kOpen) + c.input, {40});
        EXPECT_GE(game.Count(c.logged), 1) << game.Err();
        EXPECT_TRUE(Pitch(game, 400, 620, c.hz));
        EXPECT_EQ(game.At(40, 760, 20), kScreen) << "the screen goes on";
    }
}

}  // namespace
