// The movie player over movies encoded in the test: texture sizes, pictures
// upright and in time order on a stepped clock, the sound in the mixer at
// the movie volume, the end, and refused files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "MovieEncoder.h"
#include "RenderFixture.h"
#include "TestSupport.h"
#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "movie/MoviePlayer.h"
#include "render/Sprite.h"

namespace {

constexpr int kFrameMs = 40;  // 25 pictures a second

// Six colours far apart, so that a picture is known by its colour.
const Rgb kPalette[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                        {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

Rgb TopOf(int index) {
    return kPalette[index % 6];
}
Rgb BottomOf(int index) {
    return kPalette[(index + 3) % 6];
}

// Picture i: the top half in TopOf(i), the bottom half in BottomOf(i).
moviesynth::DrawFn Halves(int width, int height) {
    return [=](int index, std::uint8_t* rgb) {
        for (int y = 0; y < height; ++y) {
            const Rgb c = y < height / 2 ? TopOf(index) : BottomOf(index);
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
                p[0] = static_cast<std::uint8_t>(c.r);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b);
            }
        }
    };
}

std::vector<std::uint8_t> Encode(const moviesynth::MovieShape& shape) {
    std::string why;
    auto bytes = moviesynth::EncodeMovie(shape, Halves(shape.width, shape.height),
                                         moviesynth::Tone(1000.0, 0.5), &why);
    EXPECT_FALSE(bytes.empty()) << why;
    return bytes;
}

moviesynth::MovieShape SmallMovie(int frames = 10, bool audio = true) {
    moviesynth::MovieShape shape;
    shape.width = 64;
    shape.height = 48;
    shape.frames = frames;
    shape.audio = audio;
    return shape;
}

class MoviePlayerTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        sound_.CreateStepped();
    }
    void TearDown() override {
        player_.reset();
        sound_.Release();
        RenderFixture::TearDown();
    }

    bool OpenBytes(std::vector<std::uint8_t> bytes, float volume = 98.0f) {
        player_ = std::make_unique<MoviePlayer>();
        return player_->OpenMemory(&device_, &sound_, std::move(bytes), true, volume);
    }

    // Draws the movie's current picture over the whole screen and reads the
    // centres of its top and bottom halves.
    std::pair<Rgb, Rgb> Shown() {
        ClearTo(0xFF000000u);
        CSprite quad;
        quad.Set(0, 0, 800, 600, 0, 0, player_->UMax(), player_->VMax(), nullptr);
        quad.DrawPlanes(&device_, player_->CurrentPicture(), 0, 0, 800, 600);
        Capture();
        device_.BeginScene();
        return {At(400, 150), At(400, 450)};
    }

    // One game frame: the device mixes `ms`, then the player shows what is due.
    void Frame(std::uint32_t ms) {
        sound_.Pump(ms);
        player_->Update();
    }

    SoundDevice sound_;
    std::unique_ptr<MoviePlayer> player_;
};

TEST_F(MoviePlayerTest, TexturesAreTheSmallestPowersOfTwoAndUsedPartIsVideoOverTexture) {
    struct Case {
        int width, height, textureWidth, textureHeight;
        float umax, vmax;
    };
    const Case cases[] = {
        {320, 240, 512, 256, 0.625f, 0.9375f},
        {64, 48, 64, 64, 1.0f, 0.75f},
        {256, 16, 256, 16, 1.0f, 1.0f},
        {258, 130, 512, 256, 258.0f / 512, 130.0f / 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        moviesynth::MovieShape shape = SmallMovie(2, false);
        shape.width = c.width;
        shape.height = c.height;
        app::gLog.Clear();
        ASSERT_TRUE(OpenBytes(Encode(shape)));
        EXPECT_EQ(player_->TextureWidth(), c.textureWidth);
        EXPECT_EQ(player_->TextureHeight(), c.textureHeight);
        EXPECT_FLOAT_EQ(player_->UMax(), c.umax);
        EXPECT_FLOAT_EQ(player_->VMax(), c.vmax);
        const std::string line = "movie texture size(" + std::to_string(c.textureWidth) + " x " +
                                 std::to_string(c.textureHeight) + ")";
        bool logged = false;
        for (const std::string& l : app::gLog.Lines())
            logged |= l.find("CMovieTexture::SetMediaType") != std::string::npos &&
                      l.find(line) != std::string::npos;
        EXPECT_TRUE(logged) << line;
    }
    EXPECT_EQ(CMovieTexture::TextureSizeFor(1), 2);
    EXPECT_EQ(CMovieTexture::TextureSizeFor(2), 2);
    EXPECT_EQ(CMovieTexture::TextureSizeFor(3), 4);
    EXPECT_EQ(CMovieTexture::TextureSizeFor(4096), 4096);
}

// Each picture appears upright from its own time until the next one's, and
// the movie completes once the last picture and the sound are over.
TEST_F(MoviePlayerTest, PicturesAppearUprightInOrderAtTheirTimesThenTheMovieCompletes) {
    constexpr int kFrames = 8;
    ASSERT_TRUE(OpenBytes(Encode(SmallMovie(kFrames))));
    ASSERT_TRUE(player_->HasSound());
    player_->Run();
    int completedAt = -1;
    for (int t = 0; t <= 1000 && completedAt < 0; t += 20) {
        if (t > 0)
            Frame(20);
        else
            player_->Update();
        if (player_->CheckCompleted() == -1) {
            completedAt = t;
            break;
        }
        const int expected = std::min(t / kFrameMs, kFrames - 1);
        ASSERT_EQ(player_->ShownPts(), expected * kFrameMs) << "at " << t << " ms";
        const auto [top, bottom] = Shown();
        EXPECT_TRUE(Near(top, TopOf(expected), 40)) << "at " << t << " ms";
        EXPECT_TRUE(Near(bottom, BottomOf(expected), 40)) << "at " << t << " ms";
    }
    // The last picture lasts until 320 ms and the sound until 320 ms too.
    EXPECT_GE(completedAt, kFrames * kFrameMs);
    EXPECT_LE(completedAt, kFrames * kFrameMs + 40);
    EXPECT_EQ(player_->CheckCompleted(), 0) << "completion is reported once";
    EXPECT_EQ(player_->FramesShown(), kFrames);
}

// The tone reaches the stepped mixer at the movie volume from the first
// pumped samples, and two runs mix the same samples.
TEST_F(MoviePlayerTest, SoundReachesTheSteppedMixerAtTheMovieVolume) {
    const auto bytes = Encode(SmallMovie(25));
    auto mix = [&](float volume) {
        testsupport::TempDir dir;
        std::string why;
        EXPECT_TRUE(sound_.OpenDump((dir / "mix.wav").string(), &why)) << why;
        EXPECT_TRUE(OpenBytes(bytes, volume));
        player_->Run();
        for (int i = 0; i < 50; ++i) Frame(16);
        player_.reset();
        EXPECT_TRUE(sound_.CloseDump(&why)) << why;
        const std::string wav = testsupport::ReadFile(dir / "mix.wav");
        std::vector<std::int16_t> left;
        for (std::size_t at = 44; at + 3 < wav.size(); at += 4) {
            std::int16_t v = 0;
            std::memcpy(&v, wav.data() + at, 2);
            left.push_back(v);
        }
        return left;
    };
    auto rms = [](const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
        return std::sqrt(sum / static_cast<double>(to - from));
    };
    const auto loud = mix(99.0f);
    ASSERT_GE(loud.size(), 44100u * 7 / 10);
    // A 1 kHz sine at half scale: rms 0.5 / sqrt(2) of full scale.
    EXPECT_NEAR(rms(loud, 4410, 22050), 32767 * 0.5 / std::sqrt(2.0), 1500);
    int crossings = 0;
    for (std::size_t i = 4411; i < 26460; ++i) crossings += (loud[i - 1] < 0) != (loud[i] < 0);
    EXPECT_NEAR(crossings, 1000, 20);  // 0.5 s of 1 kHz
    // After the movie's second of sound the buffer is silent.
    EXPECT_LT(rms(loud, 44100 + 4410, loud.size()), 50.0);

    EXPECT_EQ(mix(99.0f), loud) << "two runs mix the same samples";
    const auto quiet = mix(29.0f);  // volume 30: 2000 x ln(0.3) = -2407
    EXPECT_NEAR(rms(quiet, 4410, 22050) / rms(loud, 4410, 22050), std::pow(10.0, -2407 / 2000.0),
                0.01);
}

// With a sound card (SDL's dummy driver, which plays at the real rate) the
// pictures follow the samples played from the movie's buffer, fed by its own
// thread: the movie plays through in order and completes once.
TEST_F(MoviePlayerTest, PlaysThroughOnTheSoundCardsClock) {
    SoundDevice card;
    if (!card.Create()) GTEST_SKIP() << "no sound output, not even SDL's dummy driver";
    constexpr int kFrames = 10;
    player_ = std::make_unique<MoviePlayer>();
    ASSERT_TRUE(player_->OpenMemory(&device_, &card, Encode(SmallMovie(kFrames)), true, 98.0f));
    ASSERT_TRUE(player_->HasSound());
    player_->Run();
    std::int64_t last = -1;
    bool completed = false;
    // 400 ms of movie; generous room for a busy machine.
    for (int i = 0; i < 500 && !completed; ++i) {
        player_->Update();
        EXPECT_GE(player_->ShownPts(), last) << "pictures never go back";
        last = player_->ShownPts();
        completed = player_->CheckCompleted() == -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(completed);
    EXPECT_EQ(last, (kFrames - 1) * kFrameMs);
    player_.reset();
    card.Release();
}

TEST(MovieVolume, AttenuationIsTwoThousandTimesTheLogOfTheRaisedVolume) {
    struct Case {
        float volume;
        int attenuation;
    };
    const Case cases[] = {{98, -20}, {99, 0}, {150, 0}, {29, -2407}, {0, -9210}, {-5, -9210}};
    for (const Case& c : cases)
        EXPECT_EQ(MoviePlayer::AttenuationOfVolume(c.volume), c.attenuation) << c.volume;
}

// Files on disk open by their name, even one that looks like a protocol.
TEST_F(MoviePlayerTest, OpensFilesOnDiskWhateverTheirName) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    const auto bytes = Encode(SmallMovie(2, false));
    for (const char* name : {"plain.mpg", "http:odd.mpg", "pipe:0"}) {
        SCOPED_TRACE(name);
        testsupport::WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
        player_ = std::make_unique<MoviePlayer>();
        EXPECT_TRUE(player_->Open(&device_, &sound_, name, true, 98.0f));
    }
}

// A movie without sound plays silently on the same clock.
TEST_F(MoviePlayerTest, MovieWithoutAudioStreamPlaysSilently) {
    ASSERT_TRUE(OpenBytes(Encode(SmallMovie(4, false))));
    EXPECT_FALSE(player_->HasSound());
    player_->Run();
    player_->Update();
    EXPECT_EQ(player_->ShownPts(), 0);
    Frame(100);
    EXPECT_EQ(player_->ShownPts(), 80);
    Frame(100);
    EXPECT_EQ(player_->CheckCompleted(), -1);
}

// Refused files name the step that failed and leave no movie; a movie cut
// in the middle plays what it has and completes.
TEST_F(MoviePlayerTest, DamagedFilesAreRefusedWithTheFailingStep) {
    const auto good = Encode(SmallMovie(50));
    moviesynth::MovieShape wide = SmallMovie(1, false);
    wide.mpeg2 = true;
    wide.width = 4112;
    wide.height = 16;
    moviesynth::MovieShape soundOnly = SmallMovie(10);
    soundOnly.video = false;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* step;
    };
    const std::string text = "This is a text file, not a movie.\n";
    const Case cases[] = {
        {"empty", {}, "stream info"},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end()), "stream info"},
        {"declared size above 4096", Encode(wide), "size"},
        {"no video", Encode(soundOnly), "no video stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(OpenBytes(c.bytes));
        EXPECT_FALSE(player_->Opened());
        EXPECT_EQ(player_->Failure().step, c.step);
        EXPECT_FALSE(player_->CurrentPicture().Valid());
        player_->Run();
        player_->Update();
        EXPECT_EQ(player_->CheckCompleted(), 0);
    }

    player_ = std::make_unique<MoviePlayer>();
    EXPECT_FALSE(player_->Open(&device_, &sound_, "/nonexistent/movie.mpg", true, 98.0f));
    EXPECT_EQ(player_->Failure().step, "open");

    // Cut in the middle: the first pictures play, then the movie ends.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    ASSERT_TRUE(OpenBytes(cut));
    player_->Run();
    bool completed = false;
    for (int i = 0; i < 200 && !completed; ++i) {
        Frame(20);
        completed = player_->CheckCompleted() == -1;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(player_->FramesShown(), 0);
    EXPECT_LT(player_->FramesShown(), 50);
}

}  // namespace
