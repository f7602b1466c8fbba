#pragma once
#include <array>
#include <string>

#include "audio/SoundDevice.h"
#include "audio/StaticSound.h"
#include "audio/StreamSound.h"

// The game's sound objects, alive for the whole run: one music stream, the
// voice streams (0..7 used in turn; 8..15 only take volume settings, kept so
// the volume calls address sixteen of each), the script's effect channels
// and the interface sounds.
constexpr int kVoiceChannels = 16;
constexpr int kPlayedVoiceChannels = 8;
constexpr int kEffectChannels = 16;
constexpr int kSystemSoundSlots = 16;

extern CStreamSound gMusic;
extern std::array<CStreamSound, kVoiceChannels> gVoices;
extern std::array<CStaticSound, kEffectChannels> gEffects;
extern std::array<CStaticSound, kSystemSoundSlots> gSystemSounds;

namespace audio {

// The interface sounds in their slots of gSystemSounds.
enum class SystemSound { Ok = 0, Cancel, Logo, Test, Watch01, Beep01, Beep02 };
constexpr int kLoadedSystemSounds = 7;
// "SOUND\SE\SYSTEM\ok.wav" and the others, by slot.
const char* SystemSoundFile(SystemSound sound);

// The player's volume settings: a step 0..8 and an on/off flag each.
struct VolumeSettings {
    int musicStep = 8;
    bool musicOn = true;
    int effectStep = 8;
    bool effectsOn = true;
    int voiceStep = 8;
    bool voicesOn = true;
};

// A step (clamped to 0..8) as the channel volume given to SetVolume, or 0
// when the channel is switched off.
int MusicVolume(int step, bool on);
int EffectVolume(int step, bool on);
int VoiceVolume(int step, bool on);

// Gives every sound object the device and its volume. Nothing is set up
// without a created device; the game is then silent.
void SetUpChannels(SoundDevice& device, const VolumeSettings& settings);
// A changed setting: music to gMusic, effects to all effects and system
// sounds, voices to all voice channels.
void ApplyVolumes(const VolumeSettings& settings);
// Loads the seven interface sounds; logs each that fails and goes on.
void LoadSystemSounds();
void PlaySystemSound(SystemSound sound, bool loop);
void StopSystemSound(SystemSound sound);
// Stops every sound and ends every decoding and fade thread (shutdown).
void StopAllSounds();

// Music: stop, load "SOUND\BGM\" + name, play (looping unless told).
// False with the reason for the caller's log line when the load fails.
bool PlayMusic(const std::string& name, bool loop, std::string* why);
void StopMusic();
void FadeMusicOut(int type);

// The voice path "SOUND\VOICE\<name>.ogg", opened relative to the game
// folder; VoiceLogPath gives the same file with the folder in front, as the
// voice log lines show it.
std::string VoicePath(const std::string& name);
std::string VoiceLogPath(const std::string& name);

}  // namespace audio
