// The sound commands and the page voices on the game object, over the
// stepped sound device: which channel plays what, the music flag, and the
// voice queue's indices.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SoundSynth.h"
#include "TestSupport.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace {

std::string Sine(double hz, double seconds) {
    synth::Signal s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * i / 44100.0));
    const synth::Pcm pcm = synth::ToPcm(44100, 1, s);
    const std::vector<std::uint8_t> ogg = synth::EncodeOggVorbis(pcm, 0.4F);
    return std::string(ogg.begin(), ogg.end());
}

std::string WavSine(double hz, double seconds) {
    synth::Signal s(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * i / 44100.0));
    const std::vector<std::uint8_t> wav = synth::EncodeWav(synth::ToPcm(44100, 1, s));
    return std::string(wav.begin(), wav.end());
}

// The game's channels on the process's stepped device, in a scratch game
// folder that is the current directory.
class SoundCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::gLog.Clear();
        gSoundDevice.CreateStepped();
        audio::SetUpChannels(gSoundDevice, audio::VolumeSettings{});
        Put("SOUND/VOICE/va.ogg", Sine(300, 0.5));
        Put("SOUND/VOICE/vb.ogg", Sine(400, 0.5));
        Put("SOUND/VOICE/vc.ogg", Sine(500, 0.5));
        Put("SOUND/BGM/tone.ogg", Sine(500, 0.5));
        Put("SOUND/SE/beep.wav", WavSine(1000, 0.5));
    }
    void TearDown() override {
        audio::StopAllSounds();
        gSoundDevice.Release();
        app::gLog.Clear();
    }
    void Put(const std::string& relative, const std::string& bytes) {
        const auto path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteFile(path, bytes);
    }
    // Runs the script's commands up to the first that ends the turn.
    void Run(const std::string& utf8Script) {
        ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\test.scp", platform::Sjis(utf8Script)));
        adv_->RunScript();
    }
    // The next page of the open script, then its voice as the story frame
    // starts it.
    void NextPage() {
        adv_->RunScript();
        ASSERT_TRUE(adv_->Voices.pending);
        adv_->PlayPendingVoice();
    }
    bool Logged(const std::string& part) const {
        for (const std::string& line : app::gLog.Lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_ = std::make_unique<CADV>();
};

constexpr const char* kThreePages =
    "@text,0,va { 一 }\r\n@text,0,vb { 二 }\r\n@text,0,vc { 三 }\r\n@wait 1\r\n";

TEST_F(SoundCommandsTest, EachPagePlaysItsVoiceOnTheNextChannel) {
    // From channel 6: the voices go to 6, 7 and round to 0; each new page
    // fades the voice before it out within a few tens of milliseconds.
    adv_->NextVoiceChannel = 6;
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\test.scp", platform::Sjis(kThreePages)));
    const struct {
        int channel;
        const char* file;
    } pages[] = {{6, "va.ogg"}, {7, "vb.ogg"}, {0, "vc.ogg"}};
    int previous = -1;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        NextPage();
        EXPECT_FALSE(adv_->Voices.pending);
        const CStreamSound& voice = gVoices[static_cast<std::size_t>(page.channel)];
        EXPECT_TRUE(voice.IsPlaying());
        EXPECT_EQ(voice.Name(), page.file);
        EXPECT_TRUE(
            Logged("voice play : " + platform::GameFolder() + "\\SOUND\\VOICE\\" + page.file));
        gSoundDevice.Pump(100);
        EXPECT_TRUE(voice.IsPlaying());
        if (previous >= 0) {
            EXPECT_FALSE(gVoices[static_cast<std::size_t>(previous)].IsPlaying())
                << "the voice before was not faded out";
        }
        previous = page.channel;
    }
    EXPECT_EQ(adv_->NextVoiceChannel, 1);
}

TEST_F(SoundCommandsTest, AVoiceThatStartsNothingStillEndsThePending) {
    // Each case leaves nothing playing, clears the pending flag and moves
    // the queue index on; skipping moves the channel on too, as the voice
    // would have played there.
    struct Case {
        const char* what;
        const char* page;
        bool voicesOn, skipKey, skipMode;
        int nextChannel;
    } cases[] = {
        {"voices switched off", "@text,0,va { 一 }\r\n", false, false, false, 3},
        {"skip mode", "@text,0,va { 一 }\r\n", true, false, true, 4},
        {"the skip key", "@text,0,va { 一 }\r\n", true, true, false, 4},
        {"a missing file", "@text,0,nothere { 一 }\r\n", true, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        adv_ = std::make_unique<CADV>();
        adv_->NextVoiceChannel = 3;
        adv_->System.voiceEnabled = c.voicesOn ? 1 : 0;
        adv_->SkipKeyHeld = c.skipKey;
        adv_->SkipModeOn = c.skipMode;
        Run(c.page);
        NextPage();
        EXPECT_FALSE(adv_->Voices.pending);
        EXPECT_EQ(adv_->Voices.count, 1);
        EXPECT_EQ(adv_->NextVoiceChannel, c.nextChannel);
        for (const CStreamSound& voice : gVoices) EXPECT_FALSE(voice.IsPlaying());
    }
    EXPECT_TRUE(Logged("voice play failed. (HDD): " + platform::GameFolder() +
                       "\\SOUND\\VOICE\\nothere.ogg"));

    // A page whose part after a wait marker has no name of its own: the
    // queue index moves on and the flag clears, so the frame does not call
    // again and again until the index wraps round to the first name.
    adv_ = std::make_unique<CADV>();
    Run("@text,0,va { 一 }\r\n");
    NextPage();
    adv_->Voices.pending = true;
    adv_->PlayPendingVoice();
    EXPECT_FALSE(adv_->Voices.pending);
    EXPECT_EQ(adv_->Voices.count, 2);
    EXPECT_EQ(adv_->NextVoiceChannel, 1);
}

TEST_F(SoundCommandsTest, VoiceStepZeroPlaysAtVolumeOne) {
    adv_->System.voiceVolume = 0;
    Run("@text,0,va { 一 }\r\n");
    adv_->PlayPendingVoice();
    EXPECT_TRUE(gVoices[0].IsPlaying());
    EXPECT_FLOAT_EQ(gVoices[0].Volume(), 1.0F);
}

TEST_F(SoundCommandsTest, MusicFlagFollowsWhatTheMusicDoes) {
    struct Case {
        const char* script;
        bool flag;
    } cases[] = {
        {"@bgm_play tone.ogg\r\n", true},
        {"@bgm_play tone.ogg\r\n@bgm_stop 0\r\n@wait 1\r\n", false},
        {"@bgm_play tone.ogg\r\n@bgm_stop 1\r\n@wait 1\r\n", false},
        // A value that does nothing leaves the music, and the flag, on.
        {"@bgm_play tone.ogg\r\n@bgm_stop 9\r\n@wait 1\r\n", true},
        {"@bgm_play nothere.ogg\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        adv_ = std::make_unique<CADV>();
        Run(c.script);  // "@bgm_play" ends the turn
        adv_->RunScript();
        EXPECT_EQ(adv_->MusicPlaying, c.flag);
        gSoundDevice.Pump(1000);
        EXPECT_EQ(gMusic.IsPlaying(), c.flag);
        audio::StopMusic();
    }
}

TEST_F(SoundCommandsTest, EffectCommandsActOnTheirChannel) {
    Run("@se_load 5,beep.wav\r\n@se_loop 5\r\n@se_volume 5,50\r\n@wait 1\r\n");
    CStaticSound& effect = gEffects[5];
    EXPECT_EQ(effect.Name(), "SOUND\\SE\\beep.wav");
    adv_->RunScript();
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_TRUE(effect.Looping());
    // Volume 99 at 50 %: 2000 x ln(0.495).
    EXPECT_EQ(effect.Attenuation(), -1406);
    EXPECT_TRUE(Logged("@se_loop 5"));

    // "@se_fade_out" fades, or while skipping stops at once.
    for (const bool skipping : {false, true}) {
        SCOPED_TRACE(skipping);
        adv_->SkipModeOn = skipping;
        Run("@se_play 5\r\n@se_fade_out 5,0\r\n@wait 1\r\n");
        EXPECT_EQ(effect.IsPlaying(), !skipping);
        EXPECT_EQ(effect.Fading(), !skipping);
    }
    // Without a comma both values come from the token: channel 7 at 7 %,
    // 2000 x ln(0.99 x 0.07).
    Run("@se_load 7,beep.wav\r\n");
    Run("@se_play 7\r\n@se_volume 7\r\n@wait 1\r\n");
    EXPECT_TRUE(gEffects[7].IsPlaying());
    EXPECT_EQ(gEffects[7].Attenuation(), -5338);
}

// A WAV file of 1 Hz (4 KB of it would become 766 MB at the device rate) is
// refused at once with the load's failure line, as a system sound at start-up
// and as a script's effect; the channel then holds no sound.
TEST_F(SoundCommandsTest, AOneHertzWavIsRefusedAtOnceWithTheLoadsFailureLine) {
    const std::vector<std::uint8_t> wav = synth::EncodeWav(synth::ToPcm(1, 1, synth::Signal(2048)));
    const std::string bytes(wav.begin(), wav.end());
    Put("SOUND/SE/SYSTEM/ok.wav", bytes);
    Put("SOUND/SE/slow.wav", bytes);

    audio::LoadSystemSounds();
    EXPECT_TRUE(Logged("system sound load failed. SOUND\\SE\\SYSTEM\\ok.wav (sample rate of 1 Hz"));
    EXPECT_EQ(gSystemSounds[0].Name(), "");

    Run("@se_load 3,slow.wav\r\n@wait 1\r\n");
    EXPECT_TRUE(Logged("@se_load failed. SOUND\\SE\\slow.wav (sample rate of 1 Hz"));
    EXPECT_EQ(gEffects[3].Name(), "");
}

}  // namespace
