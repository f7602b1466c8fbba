#pragma once
#include <memory>

#include "audio/AudioBackend.h"
#include "audio/Mixer.h"

// The game's sound device: one output for all channels. When the sound card
// cannot be opened the game runs silently on the null backend.
class SoundDevice {
  public:
    static constexpr int kSampleRate = 44100;

    bool Create();
    void Release();
    bool Created() const { return created_; }
    AudioBackend& Backend() { return *backend_; }
    audio::Mixer& SoundMixer() { return mixer_; }

  private:
    audio::Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_ = MakeNullAudioBackend();
    bool created_ = false;
};

extern SoundDevice gSoundDevice;
