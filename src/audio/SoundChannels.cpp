/*
 * Holds the game's global sound objects and the functions that connect them to the device, turn
 * the player's volume steps into channel volumes, load and play the interface sounds, start and
 * stop music and build voice file paths. SetUpChannels hands the device to every object and then
 * applies the volumes. Until that happens with a created device, the objects have no device, and a
 * load is refused as "no sound device". Effects and system sounds share one volume; music and
 * voices each have their own.
 */
#include "audio/SoundChannels.h"

#include <algorithm>

#include "app/Log.h"
#include "platform/GameFiles.h"

CStreamSound gMusic;
std::array<CStreamSound, kVoiceChannels> gVoices;
std::array<CStaticSound, kEffectChannels> gEffects;
std::array<CStaticSound, kSystemSoundSlots> gSystemSounds;

namespace audio {
namespace {

// Indexed by step 0..8. Step 8 gives music 72 but effects and voices 98, so music stays quieter at
// the same setting.
constexpr int kMusicTable[9] = {0, 30, 36, 42, 48, 54, 60, 66, 72};
constexpr int kEffectTable[9] = {0, 30, 40, 50, 60, 70, 80, 90, 98};
constexpr int kVoiceTable[9] = {0, 30, 40, 50, 60, 70, 80, 90, 98};

constexpr const char* kSystemFiles[kLoadedSystemSounds] = {
    "SOUND\\SE\\SYSTEM\\ok.wav",      "SOUND\\SE\\SYSTEM\\cancel.wav",
    "SOUND\\SE\\SYSTEM\\logo.wav",    "SOUND\\SE\\SYSTEM\\test.wav",
    "SOUND\\SE\\SYSTEM\\watch01.wav", "SOUND\\SE\\SYSTEM\\beep01.wav",
    "SOUND\\SE\\SYSTEM\\beep02.wav"};

// Out-of-range steps are clamped rather than rejected: step 12 with on reads table[8], and step -3
// reads table[0]. Off gives 0 whatever the step.
int FromTable(const int (&table)[9], int step, bool on) {
    return on ? table[std::clamp(step, 0, 8)] : 0;
}

}  // namespace

// The enum's seven values index the seven names directly, so the order of kSystemFiles must follow
// the enum.
const char* SystemSoundFile(SystemSound sound) {
    return kSystemFiles[static_cast<int>(sound)];
}

int MusicVolume(int step, bool on) {
    return FromTable(kMusicTable, step, on);
}

int EffectVolume(int step, bool on) {
    return FromTable(kEffectTable, step, on);
}

int VoiceVolume(int step, bool on) {
    return FromTable(kVoiceTable, step, on);
}

void SetUpChannels(SoundDevice& device, const VolumeSettings& settings) {
    // Without a created device, every object keeps no device and later loads fail.
    if (!device.Created()) return;
    gMusic.SetDevice(&device);
    for (int i = 0; i < kVoiceChannels; ++i) gVoices[i].SetDevice(&device);
    for (int i = 0; i < kEffectChannels; ++i) gEffects[i].SetDevice(&device);
    for (int i = 0; i < kSystemSoundSlots; ++i) gSystemSounds[i].SetDevice(&device);
    // Volumes are applied only after the devices are set.
    ApplyVolumes(settings);
}

void ApplyVolumes(const VolumeSettings& settings) {
    gMusic.SetVolume(MusicVolume(settings.musicStep, settings.musicOn));
    const int effects = EffectVolume(settings.effectStep, settings.effectsOn);
    for (CStaticSound& effect : gEffects) effect.SetVolume(effects);
    for (CStaticSound& sound : gSystemSounds) sound.SetVolume(effects);
    const int voices = VoiceVolume(settings.voiceStep, settings.voicesOn);
    for (CStreamSound& voice : gVoices) voice.SetVolume(voices);
}

void LoadSystemSounds() {
    // Only the first kLoadedSystemSounds of the sixteen slots get a file; the rest stay empty, and
    // Play on them returns false.
    for (int i = 0; i < kLoadedSystemSounds; ++i) {
        if (gSystemSounds[i].Load(kSystemFiles[i])) continue;
        app::gLog.Line(2, "LoadSystemSounds", 0,
                       std::string("system sound load failed. ") + kSystemFiles[i] + " (" +
                           gSystemSounds[i].LoadFailure() + ")");
    }
}

void PlaySystemSound(SystemSound sound, bool loop) {
    CStaticSound& slot = gSystemSounds[static_cast<int>(sound)];
    if (slot.IsPlaying()) slot.Stop();
    slot.Play(loop);
}

void StopSystemSound(SystemSound sound) {
    gSystemSounds[static_cast<int>(sound)].Stop();
}

void StopAllSounds() {
    gMusic.Stop();
    for (CStreamSound& voice : gVoices) voice.Stop();
    // Stop on a stream that has stopped releases its file and buffer.
    gMusic.Stop();
    for (CStreamSound& voice : gVoices) voice.Stop();
    // Unload also takes each buffer out of the mixer, so its slot is free for a later load.
    for (CStaticSound& effect : gEffects) effect.Unload();
    for (CStaticSound& sound : gSystemSounds) sound.Unload();
}

bool PlayMusic(const std::string& name, bool loop, std::string* why) {
    // Stopping first means a failed load leaves no music playing.
    gMusic.Stop();
    // Load here returns a status, not a bool, so only kLoaded counts as success.
    if (gMusic.Load("SOUND\\BGM\\" + name) != CStreamSound::kLoaded) {
        if (why) *why = gMusic.LoadFailure();
        return false;
    }
    if (!gMusic.Play(loop)) {
        if (why) *why = "the music did not start";
        return false;
    }
    return true;
}

void StopMusic() {
    gMusic.Stop();
}

void FadeMusicOut(int type) {
    gMusic.FadeOut(type);
}

std::string VoicePath(const std::string& name) {
    return "SOUND\\VOICE\\" + name + ".ogg";
}

std::string VoiceLogPath(const std::string& name) {
    // The game folder and the relative path are joined with a backslash, matching the path's own
    // separators.
    return platform::GameFolder() + "\\" + VoicePath(name);
}

}  // namespace audio
