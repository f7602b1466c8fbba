#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "audio/Mixer.h"

namespace audio {

class AudioDump;

// Background work of a sound object (a stream's decoding pass, an effect's
// fade tick). With a sound card it runs on the object's own thread; in a
// stepped run the device calls Step after each few milliseconds of mixed
// sound instead, so the same code decides the same samples every run.
class SteppedWork {
  public:
    virtual void Step() = 0;

  protected:
    ~SteppedWork() = default;
};

}  // namespace audio

// The game's sound device: one output for all channels. When the sound card
// cannot be opened the game runs silently on the null backend.
//
// A stepped device (deterministic runs) has no output: the frame loop pulls
// the mix with Pump, exactly the samples of each frame's milliseconds, and
// the sounds' background work runs inside Pump instead of on threads. Its
// clock is the sum of the pumped milliseconds.
class SoundDevice {
  public:
    static constexpr int kSampleRate = 44100;
    // A stepped device mixes in pieces of at most this many milliseconds and
    // runs the background work after each: the polling period of a thread.
    static constexpr std::uint32_t kStepMs = 8;

    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool Create();         // the sound card; false (and silent) when it cannot open
    void CreateStepped();  // no output; sound advances with Pump
    void Release();
    bool Created() const { return created_; }
    bool Stepped() const { return stepped_; }
    AudioBackend& Backend() { return *backend_; }
    audio::Mixer& SoundMixer() { return mixer_; }

    // Milliseconds for the sound objects' timers: the game clock, or in a
    // stepped run the pumped time. Safe on any thread.
    std::uint32_t Now() const;

    // Stepped runs: mixes `ms` more milliseconds (44.1 samples each, the
    // fractions carried over) in pieces of kStepMs, running the background
    // work after each, and appends the samples to the dump when one is open.
    void Pump(std::uint32_t ms);
    void AddWork(audio::SteppedWork* work);
    void RemoveWork(audio::SteppedWork* work);

    // Keeps everything Pump mixes and writes it as a 16-bit stereo WAV file
    // at CloseDump. False with the reason when the file cannot be created.
    bool OpenDump(const std::string& path, std::string* why);
    bool CloseDump(std::string* why);

  private:
    void MixStep(std::uint32_t ms);

    audio::Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    bool created_ = false;
    bool stepped_ = false;
    std::atomic<std::uint32_t> steppedNow_{0};
    std::uint64_t pumpedMs_ = 0;
    std::uint64_t pumpedFrames_ = 0;
    std::vector<audio::SteppedWork*> work_;
    std::vector<std::int16_t> pumpBuffer_;
    std::unique_ptr<audio::AudioDump> dump_;
};

extern SoundDevice gSoundDevice;
