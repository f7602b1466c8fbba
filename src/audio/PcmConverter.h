#pragma once
#include <cstdint>
#include <memory>

namespace audio {

// The sample rates of the sounds the engine plays, music and effects alike.
// Sounds of other rates are refused rather than converted: at a rate of a
// few hertz a few kilobytes would become hundreds of megabytes at the device
// rate.
inline constexpr int kMinSourceRate = 4000;
inline constexpr int kMaxSourceRate = 384000;

// Brings 16-bit PCM of another rate (22050, 48000 Hz...) to the device rate,
// keeping its channels, before a feeder writes it into a sound buffer. The
// converter keeps state between calls, so a stream converts piece by piece
// without clicks at the joins. Runs on the feeding thread, never in the mix.
class PcmConverter {
  public:
    PcmConverter(int channels, int rate);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    bool Valid() const;
    int Channels() const { return channels_; }
    // Takes interleaved input frames; false on failure.
    bool Put(const std::int16_t* samples, int frames);
    // The input has ended: what the converter still holds becomes available.
    void Flush();
    int Available() const;  // converted frames ready
    // Copies up to `frames` converted frames; returns how many.
    int Get(std::int16_t* out, int frames);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_;
};

}  // namespace audio
