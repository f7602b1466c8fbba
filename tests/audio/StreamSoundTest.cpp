#include "audio/StreamSound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundTestRig.h"

namespace {

using soundtest::Samples;
using soundtest::StepRig;

// A stream in a stepped rig, at full volume so the mix equals the samples.
struct StreamRig : StepRig {
    CStreamSound stream;
    StreamRig() {
        stream.SetDevice(&Device());
        stream.SetVolume(99);
    }
    ~StreamRig() { stream.Stop(); }
};

Samples Tiled(const Samples& one, std::size_t count) {
    Samples out;
    while (out.size() < count) out.insert(out.end(), one.begin(), one.end());
    out.resize(count);
    return out;
}

bool Silent(const Samples& s, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        if (s[i] != 0) return false;
    return true;
}

TEST(Attenuation, NaturalLogarithmOfTheVolumeShareTruncated) {
    struct Case {
        float volume;
        float progress;
        int attenuation;
    };
    const Case cases[] = {{100, 0, 0},        {99, 0, -20},       {31, 0, -2342},
                          {1, 0, -9210},      {99, 50, -1406},    {100, 99, -9210},
                          {100, 100, -10000}, {100, 199, -10000}, {1, 95, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(audio::AttenuationOf(c.volume, c.progress), c.attenuation)
            << c.volume << " " << c.progress;
}

TEST(StreamSound, SetVolumeMapsSettingsOntoOneToHundred) {
    const std::pair<int, float> cases[] = {{-5, 1},  {0, 1},    {30, 31},
                                           {98, 99}, {99, 100}, {500, 100}};
    CStreamSound stream;
    for (const auto& [value, volume] : cases) {
        stream.SetVolume(value);
        EXPECT_EQ(stream.Volume(), volume) << value;
    }
}

// A one-shot file shorter than a second is heard whole, then silence, and
// the stream stops once the half holding its end has been played.
TEST(StreamSound, ShortOneShotIsHeardWholeThenStopsByItself) {
    StreamRig rig;
    rig.Copy("vorbis/bugs/audio_simple_err.ogg", "SOUND/BGM/short.ogg");
    const Samples ref =
        soundtest::DecodeOgg(testsupport::DataDir() / "vorbis/bugs/audio_simple_err.ogg");
    ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\short.ogg"), CStreamSound::kLoaded);
    EXPECT_EQ(rig.stream.Name(), "short.ogg");
    ASSERT_TRUE(rig.stream.Play(false));
    int stoppedAt = -1;
    for (int ms = 16; ms <= 3000; ms += 16) {
        rig.Pump(16);
        if (stoppedAt < 0 && !rig.stream.IsPlaying()) stoppedAt = ms;
    }
    // The end lies in the first half: it stops when the cursor leaves it.
    EXPECT_GE(stoppedAt, 1000);
    EXPECT_LE(stoppedAt, 1032);
    const Samples mix = rig.Mix();
    ASSERT_GE(mix.size(), ref.size());
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), mix.begin()));
    EXPECT_TRUE(Silent(mix, ref.size(), mix.size()));
    EXPECT_FALSE(rig.stream.Play(false)) << "the file was released";
}

// A looping stream goes on from its first sample into the same half: the
// mix is the file repeated without a gap, sample for sample, across both
// halves of the buffer and many seams.
TEST(StreamSound, LoopSeamIsSampleExact) {
    const char* files[] = {"vorbis/libnogg/long-short.ogg", "vorbis/bugs/audio_simple_err.ogg"};
    for (const char* file : files) {
        StreamRig rig;
        rig.Copy(file, "SOUND/BGM/loop.ogg");
        int channels = 0;
        Samples ref = soundtest::DecodeOgg(testsupport::DataDir() / file, &channels);
        if (channels == 1) ref = soundtest::Stereo(ref);
        ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\loop.ogg"), 0);
        ASSERT_TRUE(rig.stream.Play(true));
        rig.Pump(4500);
        EXPECT_TRUE(rig.stream.IsPlaying());
        const Samples mix = rig.Mix();
        ASSERT_EQ(mix.size(), 4500u * 441 / 10 * 2);
        EXPECT_EQ(mix, Tiled(ref, mix.size())) << file;
    }
}

// Streams of other rates are converted to the device rate.
TEST(StreamSound, OtherRatesAreConvertedToTheDeviceRate) {
    StreamRig rig;
    rig.Copy("vorbis/libnogg/square.ogg", "SOUND/BGM/square.ogg");  // 40 frames at 4000 Hz
    ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\square.ogg"), 0);
    ASSERT_TRUE(rig.stream.Play(false));
    rig.Pump(2100);
    EXPECT_FALSE(rig.stream.IsPlaying());
    const Samples mix = rig.Mix();
    std::size_t last = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        if (mix[i] != 0) last = i;
    // 10 ms of sound: 441 frames at 44100 Hz, give or take the filter.
    EXPECT_GT(last / 2, 380u);
    EXPECT_LT(last / 2, 520u);
}

TEST(StreamSound, LoadRefusesWhatItCannotPlay) {
    struct Case {
        const char* name;
        const char* dataFile;  // nullptr: the text below, or nothing
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"missing.ogg", nullptr, nullptr, CStreamSound::kRefused},
        {"text.ogg", nullptr, "this is not an Ogg stream", CStreamSound::kRefused},
        {"six.ogg", "vorbis/libnogg/noise-6ch.ogg", nullptr, CStreamSound::kRefused},
        {"rate.ogg", "vorbis/libnogg/sample-rate-max.ogg", nullptr, CStreamSound::kRefused},
        {"headers.ogg", "vorbis/libnogg/single-code-ordered.ogg", nullptr, CStreamSound::kRefused},
        {"..\\outside.ogg", nullptr, nullptr, CStreamSound::kRefused},
    };
    StreamRig rig;
    for (const Case& c : cases) {
        if (c.dataFile) rig.Copy(c.dataFile, std::string("SOUND/BGM/") + c.name);
        if (c.text) rig.Put(std::string("SOUND/BGM/") + c.name, c.text);
        EXPECT_EQ(rig.stream.Load(std::string("SOUND\\BGM\\") + c.name), c.result) << c.name;
        EXPECT_FALSE(rig.stream.LoadFailure().empty()) << c.name;
        EXPECT_FALSE(rig.stream.Play(true)) << c.name;
    }
    std::filesystem::create_directories("SOUND/BGM/folder.ogg");
    EXPECT_EQ(rig.stream.Load("SOUND\\BGM\\folder.ogg"), CStreamSound::kRefused);

    // Refused while playing; the playing stream goes on.
    rig.Copy("vorbis/libnogg/long-short.ogg", "SOUND/BGM/ok.ogg");
    ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\ok.ogg"), 0);
    ASSERT_TRUE(rig.stream.Play(true));
    EXPECT_EQ(rig.stream.Load("SOUND\\BGM\\ok.ogg"), CStreamSound::kRefused);
    EXPECT_TRUE(rig.stream.IsPlaying());
}

// A stream that holds no sample ends instead of looping on nothing; damaged
// streams end like any one-shot stream.
TEST(StreamSound, EmptyOrDamagedStreamsEnd) {
    const std::pair<const char*, bool> cases[] = {{"vorbis/libnogg/zero-length.ogg", true},
                                                  {"vorbis/libnogg/square-interleaved.ogg", false},
                                                  {"vorbis/libnogg/square-with-junk.ogg", false}};
    for (const auto& [file, loop] : cases) {
        StreamRig rig;
        rig.Copy(file, "SOUND/BGM/bad.ogg");
        ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\bad.ogg"), 0) << file;
        ASSERT_TRUE(rig.stream.Play(loop));
        rig.Pump(2500);
        EXPECT_FALSE(rig.stream.IsPlaying()) << file;
    }
}

// Each fade type ends after its number of ticks, one tick each time more
// than its interval has passed (pumped a millisecond at a time).
TEST(StreamSound, FadeTypesEndWithinOneTickOfTheirLength) {
    struct Case {
        int type;
        int ticks;
        int interval;
    };
    const Case cases[] = {{0, 20, 33}, {1, 50, 33}, {2, 100, 33}, {3, 7, 6}};
    for (const Case& c : cases) {
        StreamRig rig;
        rig.Copy("vorbis/libnogg/long-short.ogg", "SOUND/BGM/loop.ogg");
        ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\loop.ogg"), 0);
        ASSERT_TRUE(rig.stream.Play(true));
        rig.Pump(100);
        rig.stream.FadeOut(c.type);
        int ms = 0;
        int lastAttenuation = 0;
        while (rig.stream.IsPlaying() && ms < 5000) {
            rig.Pump(1, 1);
            ++ms;
            if (rig.stream.IsPlaying()) {
                EXPECT_LE(rig.stream.Attenuation(), lastAttenuation);
                lastAttenuation = rig.stream.Attenuation();
            }
        }
        const int expected = c.ticks * (c.interval + 1);
        EXPECT_NEAR(ms, expected, c.interval + 1) << "type " << c.type;
        rig.Pump(10);
        const Samples mix = rig.Mix();
        EXPECT_TRUE(Silent(mix, mix.size() - 200, mix.size()));
    }
}

// Stop ends a playing stream at once in a stepped run: the next samples
// are silent and the file is released.
TEST(StreamSound, StopSilencesAtOnce) {
    StreamRig rig;
    rig.Copy("vorbis/bugs/audio_simple_err.ogg", "SOUND/BGM/loop.ogg");
    ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\loop.ogg"), 0);
    ASSERT_TRUE(rig.stream.Play(true));
    rig.Pump(160);
    rig.stream.Stop();
    EXPECT_FALSE(rig.stream.IsPlaying());
    EXPECT_EQ(rig.stream.Attenuation(), -10000);
    rig.Pump(160);
    const Samples mix = rig.Mix();
    EXPECT_FALSE(Silent(mix, 0, 160 * 441 / 10 * 2));
    EXPECT_TRUE(Silent(mix, 160 * 441 / 10 * 2, mix.size()));
}

// A volume change reaches a playing stream within a pass.
TEST(StreamSound, VolumeChangeReachesThePlayingStream) {
    StreamRig rig;
    rig.Copy("vorbis/bugs/audio_simple_err.ogg", "SOUND/BGM/loop.ogg");
    const Samples ref =
        soundtest::DecodeOgg(testsupport::DataDir() / "vorbis/bugs/audio_simple_err.ogg");
    ASSERT_EQ(rig.stream.Load("SOUND\\BGM\\loop.ogg"), 0);
    ASSERT_TRUE(rig.stream.Play(true));
    rig.Pump(96);
    rig.stream.SetVolume(30);  // volume 31: -2342, a gain of 0.0676
    rig.Pump(96);
    const Samples mix = rig.Mix();
    const float gain = audio::GainOfAttenuation(-2342);
    const std::size_t from = 112 * 441 / 10 * 2;  // after the next pass
    for (std::size_t i = from; i < mix.size(); ++i)
        ASSERT_NEAR(mix[i], ref[i % ref.size()] * gain, 1.0) << i;
}

// With a sound card (SDL's dummy one here) the decoding runs on the
// stream's own thread: a short one-shot ends by itself, and Stop on a
// looping stream returns well within its bounded wait.
TEST(StreamSound, ThreadedStreamEndsByItselfAndStopIsBounded) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    SoundDevice device;
    if (!device.Create()) GTEST_SKIP() << "no sound output available";
    std::filesystem::create_directories("SOUND/BGM");
    testsupport::WriteFile(
        "SOUND/BGM/a.ogg",
        testsupport::ReadFile(testsupport::DataDir() / "vorbis/libnogg/long-short.ogg"));
    CStreamSound stream;
    stream.SetDevice(&device);
    ASSERT_EQ(stream.Load("SOUND\\BGM\\a.ogg"), 0);
    ASSERT_TRUE(stream.Play(false));
    const auto start = std::chrono::steady_clock::now();
    while (stream.IsPlaying() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(stream.IsPlaying());

    ASSERT_EQ(stream.Load("SOUND\\BGM\\a.ogg"), 0);
    ASSERT_TRUE(stream.Play(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto stopAt = std::chrono::steady_clock::now();
    stream.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::milliseconds(2100));
    EXPECT_FALSE(stream.IsPlaying());
    device.Release();
}

}  // namespace
