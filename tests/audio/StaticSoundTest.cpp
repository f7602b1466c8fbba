#include "audio/StaticSound.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SoundTestRig.h"
#include "audio/SoundChannels.h"

namespace {

using soundtest::Samples;
using soundtest::StepRig;

// What the mixer makes of samples at the loudest effect volume (99: -20).
Samples AtEffectVolume(const Samples& s) {
    const float gain = audio::GainOfAttenuation(-20);
    Samples out;
    for (std::int16_t v : s) out.push_back(static_cast<std::int16_t>(std::lrint(v * gain)));
    return out;
}

Samples Ramp(std::size_t count) {
    Samples s;
    for (std::size_t i = 0; i < count; ++i) s.push_back(static_cast<std::int16_t>(1000 + i % 5000));
    return s;
}

struct EffectRig : StepRig {
    CStaticSound sound;
    EffectRig() {
        sound.SetDevice(&Device());
        sound.SetVolume(99);
    }
    ~EffectRig() { sound.Unload(); }
};

// Milliseconds until the sound stops playing, pumped 1 ms at a time.
int MsUntilStopped(EffectRig& rig, int limit = 6000) {
    int ms = 0;
    while (rig.sound.IsPlaying() && ms < limit) {
        rig.Pump(1, 1);
        ++ms;
    }
    return ms;
}

TEST(StaticSound, OneShotIsHeardOnceAndStillCountsAsPlaying) {
    EffectRig rig;
    const Samples ramp = Ramp(2000);  // stereo: 1000 frames
    rig.Put("SOUND/SE/ramp.wav", soundtest::WavBytes(ramp, 2, 44100));
    ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\ramp.wav"));
    EXPECT_EQ(rig.sound.Name(), "SOUND\\SE\\ramp.wav");
    ASSERT_TRUE(rig.sound.Play(false));
    rig.Pump(100);
    EXPECT_TRUE(rig.sound.IsPlaying()) << "the flag stays set after the sound ends";
    EXPECT_TRUE(rig.sound.Stop());
    EXPECT_FALSE(rig.sound.IsPlaying());
    const Samples mix = rig.Mix();
    const Samples heard = AtEffectVolume(ramp);
    ASSERT_GT(mix.size(), heard.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), mix.begin()));
    EXPECT_TRUE(std::all_of(mix.begin() + static_cast<std::ptrdiff_t>(ramp.size()), mix.end(),
                            [](std::int16_t v) { return v == 0; }));
}

TEST(StaticSound, LoopRepeatsWithoutGapAndMonoGoesToBothSides) {
    EffectRig rig;
    const Samples mono = Ramp(300);
    rig.Put("SOUND/SE/loop.wav", soundtest::WavBytes(mono, 1, 44100));
    ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\loop.wav"));
    ASSERT_TRUE(rig.sound.Play(true));
    rig.Pump(50);
    const Samples mix = rig.Mix();
    const Samples stereo = AtEffectVolume(soundtest::Stereo(mono));
    for (std::size_t i = 0; i < mix.size(); ++i) ASSERT_EQ(mix[i], stereo[i % stereo.size()]) << i;
}

TEST(StaticSound, OtherRatesAreConvertedToTheDeviceRate) {
    EffectRig rig;
    rig.Put("SOUND/SE/half.wav", soundtest::WavBytes(Ramp(2205), 1, 22050));  // 100 ms
    ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\half.wav"));
    ASSERT_TRUE(rig.sound.Play(false));
    rig.Pump(300);
    const Samples mix = rig.Mix();
    std::size_t last = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        if (mix[i] != 0) last = i;
    EXPECT_NEAR(static_cast<double>(last / 2), 4410.0, 100.0);
}

// 8-bit samples are unsigned around 128 and play as their 16-bit values;
// a data chunk that claims more than the file holds plays what is there.
TEST(StaticSound, EightBitAndCutFilesPlayWhatTheyHold) {
    Samples eight;
    for (int i = 0; i < 200; ++i) eight.push_back(static_cast<std::int16_t>((i % 50 - 25) * 256));
    std::string cut = soundtest::WavBytes(Ramp(100), 1, 44100);
    cut[41] = static_cast<char>(0x7F);  // the data chunk claims far more than the file
    struct Case {
        const char* name;
        std::string bytes;
        Samples heard;
    };
    const Case cases[] = {
        {"eight.wav", soundtest::WavBytes(eight, 1, 44100, 8), eight},
        {"cut.wav", cut, Ramp(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectRig rig;
        rig.Put(std::string("SOUND/SE/") + c.name, c.bytes);
        ASSERT_TRUE(rig.sound.Load(std::string("SOUND\\SE\\") + c.name)) << rig.sound.LoadFailure();
        ASSERT_TRUE(rig.sound.Play(false));
        rig.Pump(50);
        const Samples mix = rig.Mix();
        const Samples heard = AtEffectVolume(soundtest::Stereo(c.heard));
        ASSERT_GT(mix.size(), heard.size());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), mix.begin()));
        EXPECT_TRUE(std::all_of(mix.begin() + static_cast<std::ptrdiff_t>(heard.size()), mix.end(),
                                [](std::int16_t v) { return v == 0; }));
    }
}

TEST(StaticSound, LoadRefusesFilesItCannotPlay) {
    EffectRig rig;
    std::string twelve = soundtest::WavBytes(Ramp(100), 1, 44100);
    twelve[34] = 12;  // 12 bits per sample
    const std::pair<const char*, std::string> cases[] = {
        {"twelve.wav", twelve},
        {"text.wav", "not a sound"},
    };
    for (const auto& [name, bytes] : cases) rig.Put(std::string("SOUND/SE/") + name, bytes);
    for (const char* name : {"twelve.wav", "text.wav", "missing.wav"}) {
        EXPECT_FALSE(rig.sound.Load(std::string("SOUND\\SE\\") + name)) << name;
        EXPECT_FALSE(rig.sound.LoadFailure().empty()) << name;
        EXPECT_FALSE(rig.sound.Play(false)) << name;
        EXPECT_EQ(rig.sound.Name(), "") << name;
    }
}

// Rates outside those music is played at are refused as the file is read,
// before anything is converted: 4 KB at 1 Hz would become 766 MB at the
// device rate. A sound that would grow past ten minutes of stereo in the
// conversion is refused before it is converted too. Nothing is left loaded.
TEST(StaticSound, RefusesOddRatesAndSoundsTooLongOnceConverted) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"one-hertz.wav", soundtest::WavBytes(Ramp(2048), 1, 1), "rate of 1 Hz"},
        {"three-999.wav", soundtest::WavBytes(Ramp(2048), 2, 3999), "rate of 3999 Hz"},
        {"fast.wav", soundtest::WavBytes(Ramp(2048), 2, 400000), "rate of 400000 Hz"},
        // 4.9 M frames at 4000 Hz: 108 MB as 16-bit samples at 44100 Hz.
        {"long.wav", soundtest::WavBytes(Samples(4'900'000, 0), 1, 4000, 8),
         "would take 108045000 bytes at 44100 Hz, more than the 105840000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectRig rig;
        rig.Put(std::string("SOUND/SE/") + c.name, c.bytes);
        EXPECT_FALSE(rig.sound.Load(std::string("SOUND\\SE\\") + c.name));
        EXPECT_NE(rig.sound.LoadFailure().find(c.why), std::string::npos)
            << rig.sound.LoadFailure();
        EXPECT_EQ(rig.sound.Name(), "");
        EXPECT_FALSE(rig.sound.Play(false));
    }
}

// Fades tick every 33 ms with step 8, 3 or 1; the sound then stops and no
// longer counts as playing.
TEST(StaticSound, FadeTypesEndAfterTheirTicks) {
    const std::pair<int, int> cases[] = {{0, 14}, {1, 35}, {2, 101}};  // type, ticks
    for (const auto& [type, ticks] : cases) {
        EffectRig rig;
        rig.Put("SOUND/SE/loop.wav", soundtest::WavBytes(Ramp(600), 2, 44100));
        ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\loop.wav"));
        ASSERT_TRUE(rig.sound.Play(true));
        rig.sound.FadeOut(type);
        EXPECT_TRUE(rig.sound.Fading());
        EXPECT_NEAR(MsUntilStopped(rig), ticks * 33, 33) << "type " << type;
        EXPECT_EQ(rig.sound.Attenuation(), -10000);
        EXPECT_FALSE(rig.sound.Fading());
    }
}

// Half the volume is a fade progress of 50: the attenuation of 49.5, and a
// later fade starts half-way (8 ticks instead of 14).
TEST(StaticSound, VolumePercentSetsTheFadeProgress) {
    EffectRig rig;
    rig.Put("SOUND/SE/loop.wav", soundtest::WavBytes(Ramp(600), 2, 44100));
    ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\loop.wav"));
    ASSERT_TRUE(rig.sound.Play(true));
    rig.sound.SetVolumePercent(50);
    EXPECT_EQ(rig.sound.Attenuation(), -1406);
    rig.sound.FadeOut(0);
    EXPECT_NEAR(MsUntilStopped(rig), 8 * 33, 33);
}

TEST(StaticSound, StopEndsAFadeAndPlayRestartsAtTheChannelVolume) {
    EffectRig rig;
    rig.Put("SOUND/SE/loop.wav", soundtest::WavBytes(Ramp(600), 2, 44100));
    ASSERT_TRUE(rig.sound.Load("SOUND\\SE\\loop.wav"));
    ASSERT_TRUE(rig.sound.Play(true));
    rig.sound.FadeOut(2);
    rig.Pump(200, 1);
    EXPECT_TRUE(rig.sound.Stop());
    EXPECT_FALSE(rig.sound.IsPlaying());
    EXPECT_FALSE(rig.sound.Fading());
    ASSERT_TRUE(rig.sound.Play(false));
    EXPECT_EQ(rig.sound.Attenuation(), -20);
    EXPECT_TRUE(rig.sound.IsPlaying());
}

// The effects step reaches the system sounds too; a step of 0 is the
// quietest volume, not a mute.
TEST(SoundChannels, VolumeStepsReachEveryChannel) {
    StepRig rig;
    audio::VolumeSettings settings;
    settings.musicStep = 1;
    settings.effectStep = 3;
    settings.voiceStep = 0;
    audio::SetUpChannels(rig.Device(), settings);
    EXPECT_EQ(gMusic.Volume(), 31);
    for (const CStaticSound& s : gEffects) EXPECT_EQ(s.Volume(), 51);
    for (const CStaticSound& s : gSystemSounds) EXPECT_EQ(s.Volume(), 51);
    for (const CStreamSound& s : gVoices) EXPECT_EQ(s.Volume(), 1);
    settings.musicOn = false;
    settings.effectStep = 8;
    audio::ApplyVolumes(settings);
    EXPECT_EQ(gMusic.Volume(), 1);
    EXPECT_EQ(gSystemSounds[6].Volume(), 99);
    EXPECT_EQ(audio::MusicVolume(8, true), 72);
    EXPECT_EQ(audio::VoiceVolume(12, true), 98) << "steps beyond 8 count as 8";
    audio::StopAllSounds();
}

}  // namespace
