// Story movies played by the real engine, headless on the virtual clock with
// a stepped sound device: the movie's pictures in screenshots at their
// times, its layer against the characters, its sound in the dumped mix, the
// story waiting for it, Escape skipping it, and bad files passed over.
//
// Frame timing: frame 1 starts the story, frame 2 runs the first command.
// The figure script puts a figure on screen by frame 5, where the movie
// commands start: "@movie_load" ends frame 5, "@movie_play" frame 6. The
// movie's clock starts in frame 6, so frame 6 + k shows the picture of
// 16 k ms: picture (16 k) / 40.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "GameFixture.h"
#include "MovieEncoder.h"

namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
constexpr int kPlayFrame = 6;
constexpr int kMovieFrames = 10;  // 400 ms at 25 pictures a second

// Colours far from the background and the figure, one pair per picture.
const std::uint32_t kTop[] = {0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808000};
const std::uint32_t kBottom[] = {0x800080, 0x008080, 0xFF8000, 0x000000, 0x8080FF};

std::uint32_t TopOf(int picture) {
    return kTop[picture % 5];
}
std::uint32_t BottomOf(int picture) {
    return kBottom[picture % 5];
}

// The picture on screen in a frame of the play (see the timing above).
int PictureAt(int frame) {
    return std::min((frame - kPlayFrame) * 16 / 40, kMovieFrames - 1);
}

std::string MovieBytes() {
    moviesynth::MovieShape shape;
    shape.width = 80;
    shape.height = 60;
    shape.frames = kMovieFrames;
    auto draw = [&](int index, std::uint8_t* rgb) {
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                const std::uint32_t c = y < shape.height / 2 ? TopOf(index) : BottomOf(index);
                std::uint8_t* p = rgb + (y * shape.width + x) * 3;
                p[0] = static_cast<std::uint8_t>(c >> 16);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c);
            }
    };
    std::string why;
    const auto bytes = moviesynth::EncodeMovie(shape, draw, moviesynth::Tone(1000.0, 0.5), &why);
    EXPECT_FALSE(bytes.empty()) << why;
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", rgb);
    return text;
}

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 40) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "colour " << Hex(actual) << ", expected " << Hex(expected);
    }
    return ::testing::AssertionSuccess();
}

// The figure script, then the given lines, then a red background once the
// script goes on.
std::string Script(const std::string& movieLines) {
    return "@bg_load blue.png\r\n@bg_change 0\r\n@chr_load A,green.png\r\n@chr_setpos A,2\r\n"
           "@chr_swap_screen A\r\n@chr_show A\r\n" +
           movieLines + "@bg_load red.png\r\n@bg_change 0\r\n";
}

class MovieGame {
  public:
    explicit MovieGame(const std::string& script) {
        game_.AddText("system", "SCP\\startup.scp", script);
        game_.AddBytes("bg", "BG\\red.png", SolidPng(800, 600, 0xFF000000u | kRed));
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("chr", "CHR\\green.png", FigurePng(kGreen));
    }
    void AddMovie(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(game_.dir() / "MOVIE");
        testsupport::WriteFile(game_.dir() / "MOVIE" / name, bytes);
    }

    void Run(int frames, std::initializer_list<int> shots, const std::string& input = "",
             std::vector<std::string> args = {}) {
        game_.Build();
        args.insert(args.end(), {"--frame-ms", "16", "--frames", std::to_string(frames),
                                 "--audio-dump", (game_.dir() / "mix.wav").string()});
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
        mix_ = testsupport::ReadFile(game_.dir() / "mix.wav");
    }
    const Screenshot& Shot(int frame) { return shots_[frame]; }
    std::string ShotBytes(int frame) const {
        return testsupport::ReadFile(game_.dir() / ShotName(frame));
    }
    const std::string& Mix() const { return mix_; }
    const std::string& Err() const { return result_.err; }
    GameFixture& game() { return game_; }

  private:
    static std::string ShotName(int frame) { return "shot" + std::to_string(frame) + ".png"; }

    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
    std::string mix_;
};

// The left channel of a dumped mix (the data chunk follows the 44-byte header).
std::vector<std::int16_t> Left(const std::string& wav) {
    std::vector<std::int16_t> left;
    for (std::size_t at = 44; at + 3 < wav.size(); at += 4) {
        std::int16_t v = 0;
        std::memcpy(&v, wav.data() + at, 2);
        left.push_back(v);
    }
    return left;
}

bool HasLine(const std::string& err, const std::string& part) {
    for (const std::string& line : LogLines(err))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The movie's pictures follow its clock at layer 0 (over the background,
// under the figure) and at layer 1 (over the figure); the story waits for
// the end, then goes on to the red background.
TEST(MovieE2E, PicturesAppearAtTheirTimesOnTheirLayerAndTheStoryWaitsForTheEnd) {
    struct Case {
        int layer;
        std::uint32_t figureArea;  // what (400, 450) shows: the figure or the movie
    };
    for (const Case& c : {Case{0, kGreen}, Case{1, 0}}) {
        SCOPED_TRACE("layer " + std::to_string(c.layer));
        MovieGame game(Script("@movie_layer " + std::to_string(c.layer) +
                              "\r\n@movie_load m.mpg\r\n"
                              "@movie_play\r\n"));
        game.AddMovie("m.mpg", MovieBytes());
        const std::initializer_list<int> shots = {6, 9, 16, 28, 45};
        game.Run(46, shots);
        for (int f : {6, 9, 16, 28}) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const int picture = PictureAt(f);
            EXPECT_TRUE(Near(game.Shot(f).At(100, 150), TopOf(picture)));
            EXPECT_TRUE(Near(game.Shot(f).At(100, 450), BottomOf(picture)));
            EXPECT_TRUE(Near(game.Shot(f).At(400, 450),
                             c.figureArea == kGreen ? kGreen : BottomOf(picture)));
        }
        // 400 ms of pictures and sound: over in frame 31, then the script
        // goes on and the background turns red.
        EXPECT_TRUE(Near(game.Shot(45).At(100, 150), kRed, 3));
        EXPECT_TRUE(Near(game.Shot(45).At(400, 450), kGreen, 3));
        EXPECT_TRUE(HasLine(game.Err(), "MoviePlayer::Open")) << game.Err();
    }
}

// The blend modes of the movie quad are the sprite's: shadow darkens by the
// picture's alpha (opaque: black), additive adds the picture to the blue
// background; the figure stays over the movie.
TEST(MovieE2E, BlendModesAreTheSpritesOnes) {
    struct Case {
        int mode;
        std::uint32_t top, bottom;  // at frame 10, picture 1 over the blue background
    };
    const Case cases[] = {
        {0, TopOf(1), BottomOf(1)},
        {1, 0x000000, 0x000000},
        {2, TopOf(1) | kBlue, BottomOf(1) | kBlue},  // the sums saturate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("blend mode " + std::to_string(c.mode));
        MovieGame game(Script("@movie_blendmode " + std::to_string(c.mode) +
                              "\r\n@movie_load m.mpg\r\n@movie_play\r\n"));
        game.AddMovie("m.mpg", MovieBytes());
        game.Run(11, {10});
        ASSERT_EQ(PictureAt(10), 1);
        EXPECT_TRUE(Near(game.Shot(10).At(100, 150), c.top));
        EXPECT_TRUE(Near(game.Shot(10).At(100, 450), c.bottom));
        EXPECT_TRUE(Near(game.Shot(10).At(400, 450), kGreen, 3));
    }
}

// The tone of the movie is in the dumped mix while the movie plays, and two
// runs give the same screenshots and the same mix byte for byte.
TEST(MovieE2E, SoundIsInTheMixAndRunsRepeatExactly) {
    const std::string script = Script("@movie_load m.mpg\r\n@movie_play\r\n");
    std::string firstMix, firstShot;
    for (int run = 0; run < 2; ++run) {
        MovieGame game(script);
        game.AddMovie("m.mpg", MovieBytes());
        game.Run(40, {12, 20});
        if (run == 0) {
            firstMix = game.Mix();
            firstShot = game.ShotBytes(12) + game.ShotBytes(20);
            const auto left = Left(game.Mix());
            // Frame 7 mixes the first movie samples (from 96 ms); the tone
            // lasts 400 ms.
            const std::size_t from = 44100 * 110 / 1000, to = 44100 * 480 / 1000;
            ASSERT_GT(left.size(), to);
            int rising = 0, peak = 0;
            for (std::size_t i = from + 1; i < to; ++i) {
                rising += left[i - 1] < 0 && left[i] >= 0;
                peak = std::max(peak, std::abs(static_cast<int>(left[i])));
            }
            EXPECT_NEAR(rising, 370, 8);  // 1 kHz over 370 ms
            EXPECT_GT(peak, 12000);       // half scale, at the movie volume 98
            int late = 0;
            for (std::size_t i = 44100 * 560 / 1000; i < left.size(); ++i)
                late = std::max(late, std::abs(static_cast<int>(left[i])));
            EXPECT_LT(late, 100) << "the sound stops with the movie";
        } else {
            EXPECT_EQ(game.Mix(), firstMix);
            EXPECT_EQ(game.ShotBytes(12) + game.ShotBytes(20), firstShot);
        }
    }
}

// Escape and a right click in the window end the movie at once; the story
// goes on in the next frame.
TEST(MovieE2E, EscapeOrRightClickSkipsTheMovie) {
    for (const char* input : {"10 key Escape\n", "10 rclick 400 300\n"}) {
        SCOPED_TRACE(input);
        MovieGame game(Script("@movie_load m.mpg\r\n@movie_play\r\n"));
        game.AddMovie("m.mpg", MovieBytes());
        game.Run(16, {9, 15}, input);
        EXPECT_TRUE(Near(game.Shot(9).At(100, 150), TopOf(PictureAt(9))));
        EXPECT_TRUE(Near(game.Shot(15).At(100, 150), kRed, 3));
    }
}

// "@movie_stop" stops only a playing movie: one that is loaded and not yet
// started stays, and the "@movie_play" after the stop starts it (from frame
// 7, so frame 11 shows picture 1).
TEST(MovieE2E, StopLeavesAMovieThatIsNotPlaying) {
    MovieGame game(Script("@movie_load m.mpg\r\n@movie_stop\r\n@movie_play\r\n"));
    game.AddMovie("m.mpg", MovieBytes());
    game.Run(12, {11});
    EXPECT_TRUE(Near(game.Shot(11).At(100, 150), TopOf(1)));
    EXPECT_TRUE(Near(game.Shot(11).At(400, 450), kGreen, 3));
}

// A "@movie_load" of a file that is not there opens nothing, so a movie
// loaded before and not yet started stays and the "@movie_play" after it
// starts it (from frame 7, so frame 11 shows picture 1). The name recorded as
// the last one loaded, which a page's save record keeps, is the missing one.
TEST(MovieE2E, LoadingAMissingFileKeepsTheMovieLoadedBefore) {
    MovieGame game(
        Script("@movie_load m.mpg\r\n@movie_load gone.mpg\r\n@movie_play\r\n"
               "@text,0 { 一■ }\r\n"));
    game.AddMovie("m.mpg", MovieBytes());
    game.Run(45, {11}, "", {"--save-slot", "0:44"});
    EXPECT_TRUE(HasLine(game.Err(), "MOVIE\\gone.mpg is not there, nothing opened")) << game.Err();
    EXPECT_TRUE(Near(game.Shot(11).At(100, 150), TopOf(1)));
    EXPECT_TRUE(Near(game.Shot(11).At(400, 450), kGreen, 3));
    // The movie name field of the page's record (offset 6058).
    const std::string record = testsupport::ReadFile(game.game().dir() / "SAVE" / "0.dat");
    ASSERT_EQ(record.size(), 6640u) << game.Err();
    EXPECT_STREQ(record.c_str() + 6058, "gone.mpg");
}

// Missing, empty, damaged and not-movie files: a log line, no movie drawn,
// and the story goes on; the gallery flag of a known name is set even when
// its file is missing. Loading twice without playing leaves one movie.
TEST(MovieE2E, BadMovieFilesAreLoggedAndTheStoryGoesOn) {
    const std::string movie = MovieBytes();
    struct Case {
        const char* name;
        std::string bytes;  // empty name bytes: the file is not written
        bool write;
        const char* logged;
    };
    const Case cases[] = {
        {"f3add.mpg", "", false, "is not there"},
        {"empty.mpg", "", true, "@movie_load failed"},
        {"text.mpg", "not a movie at all\r\n", true, "@movie_load failed"},
        {"noise.mpg", std::string(4096, '\xB3'), true, "@movie_load failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieGame game(Script(std::string("@movie_load ") + c.name + "\r\n@movie_play\r\n"));
        if (c.write) game.AddMovie(c.name, c.bytes);
        game.Run(12, {11});
        EXPECT_TRUE(HasLine(game.Err(), c.logged)) << game.Err();
        EXPECT_TRUE(Near(game.Shot(11).At(100, 150), kRed, 3));
    }
    // A cut movie plays what it has and ends; loading twice replaces the
    // first player.
    MovieGame game(
        Script("@movie_load a.mpg\r\n@movie_load a.mpg\r\n@movie_load cut.mpg\r\n@movie_play\r\n"));
    game.AddMovie("a.mpg", movie);
    game.AddMovie("cut.mpg", movie.substr(0, movie.size() / 2));
    game.Run(60, {10, 59});
    EXPECT_TRUE(Near(game.Shot(10).At(100, 150), TopOf(PictureAt(10 - 2))));
    EXPECT_TRUE(Near(game.Shot(59).At(100, 150), kRed, 3));
    EXPECT_TRUE(HasLine(game.Err(), "the movie ended:")) << game.Err();
    // The seen flag of "f3add.mpg" (movie 2) is in data.dat: byte 286 + 2.
    MovieGame seen(Script("@movie_load f3add.mpg\r\n"));
    seen.Run(8, {7});
    const std::string data = testsupport::ReadFile(seen.game().dir() / "data.dat");
    ASSERT_EQ(data.size(), 316u);
    EXPECT_EQ(data[288], 1);
    EXPECT_TRUE(HasLine(seen.Err(), "f3add.mpg[2] のムービーをオープンしました。")) << seen.Err();
}

}  // namespace
