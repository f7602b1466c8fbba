#pragma once
#include <cstdint>
#include <functional>
#include <memory>

// Where mixed sound goes. The SDL backend feeds the sound card; the null
// backend takes nothing and serves runs without a sound device.
class AudioBackend {
  public:
    // Fills interleaved 16-bit stereo frames; called on the audio thread.
    using Mixer = std::function<void(std::int16_t* frames, int frameCount)>;

    virtual ~AudioBackend() = default;
    virtual bool Open(int sampleRate, Mixer mixer) = 0;
    virtual void Close() = 0;
    virtual bool Silent() const = 0;
};

std::unique_ptr<AudioBackend> MakeSdlAudioBackend();
std::unique_ptr<AudioBackend> MakeNullAudioBackend();
