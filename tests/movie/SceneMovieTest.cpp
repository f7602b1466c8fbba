// The story's scene movie over a small green movie written to disk: what
// its commands do to it (load, play, stop, a failed load), the layer it is
// drawn on, its end, and the volume of each movie volume setting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MovieEncoder.h"
#include "RenderFixture.h"
#include "TestSupport.h"
#include "audio/SoundDevice.h"
#include "movie/SceneMovie.h"

namespace {

const Rgb kGreen{0, 255, 0};
const Rgb kBlack{0, 0, 0};

// A silent 64 x 48 movie of `frames` green pictures, written to dir/name.
std::string WriteGreenMovie(const testsupport::TempDir& dir, const char* name, int frames) {
    moviesynth::MovieShape shape;
    shape.width = 64;
    shape.height = 48;
    shape.frames = frames;
    shape.audio = false;
    const auto green = [](int, std::uint8_t* rgb) {
        for (int i = 0; i < 64 * 48; ++i) std::memcpy(rgb + i * 3, "\x00\xff\x00", 3);
    };
    std::string why;
    const auto bytes = moviesynth::EncodeMovie(shape, green, nullptr, &why);
    EXPECT_FALSE(bytes.empty()) << why;
    testsupport::WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
    return (dir / name).string();
}

class SceneMovieTest : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        sound_.CreateStepped();
        path_ = WriteGreenMovie(dir_, "green.mpg", 4);
    }
    void TearDown() override {
        movie_.Release();
        sound_.Release();
        RenderFixture::TearDown();
    }
    bool Load(const std::string& path, std::string* step = nullptr) {
        return movie_.Load(&device_, &sound_, path, 98.0f, step);
    }
    // One story frame of the movie's part: the picture due, then layer 0
    // and layer 1 over black; returns the centre of the screen.
    Rgb DrawLayer(int layer) {
        sound_.Pump(20);
        movie_.Update();
        ClearTo(0xFF000000u);
        movie_.Draw(&device_, layer);
        Capture();
        device_.BeginScene();
        return At(400, 300);
    }

    testsupport::TempDir dir_;
    SoundDevice sound_;
    std::string path_;
    movie::SceneMovie movie_;
};

TEST_F(SceneMovieTest, PlaysOnItsOwnLayerUntilItCompletesThenEnds) {
    ASSERT_TRUE(Load(path_));
    EXPECT_FALSE(movie_.Playing()) << "a loaded movie waits for its play command";
    // A stop before the play leaves the loaded movie in place.
    movie_.Stop();
    movie_.Play();
    ASSERT_TRUE(movie_.Playing());

    movie_.SetLayer(1);
    EXPECT_TRUE(Near(DrawLayer(0), kBlack, 2)) << "not drawn under the characters";
    EXPECT_TRUE(Near(DrawLayer(1), kGreen, 40)) << "drawn over them";

    int frames = 0;
    while (!movie_.Completed() && frames < 100) {
        DrawLayer(1);
        ++frames;
    }
    ASSERT_LT(frames, 100) << "four pictures at 25 a second complete";
    movie_.End();
    EXPECT_FALSE(movie_.Playing());
    EXPECT_TRUE(movie_.Ended());
    EXPECT_TRUE(Near(DrawLayer(1), kBlack, 2)) << "an ended movie is not drawn";
    movie_.Play();
    EXPECT_FALSE(movie_.Playing()) << "the ended movie was released";
}

TEST_F(SceneMovieTest, StopReleasesAPlayingMovie) {
    ASSERT_TRUE(Load(path_));
    movie_.Play();
    movie_.Stop();
    EXPECT_FALSE(movie_.Playing());
    EXPECT_FALSE(movie_.Ended()) << "a stop is not the movie's end";
    movie_.Play();
    EXPECT_FALSE(movie_.Playing()) << "nothing is left to play";
}

TEST_F(SceneMovieTest, AFailedLoadLeavesNoMovieAndNamesTheStep) {
    testsupport::WriteFile(dir_ / "text.mpg", "This is a text file, not a movie.\n");
    ASSERT_TRUE(Load(path_));
    movie_.Play();
    std::string step;
    EXPECT_FALSE(Load((dir_ / "text.mpg").string(), &step));
    EXPECT_EQ(step, "stream info");
    EXPECT_FALSE(movie_.Playing()) << "the movie loaded before went first";
    movie_.Play();
    EXPECT_FALSE(movie_.Playing());
}

TEST(SceneMovieVolume, EachSettingHasItsVolumeAndOutOfRangeSettingsTakeTheNearestEnd) {
    const struct {
        int setting;
        float volume;
    } cases[] = {{-1, 0}, {0, 0}, {1, 30}, {4, 60}, {8, 98}, {9, 98}};
    for (const auto& c : cases) EXPECT_EQ(movie::VolumeOfSetting(c.setting), c.volume) << c.setting;
}

}  // namespace
