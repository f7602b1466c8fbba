#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audio {

// The format record of an effect sound, as its "fmt " chunk gives it. Block
// alignment and bytes per second are worked out from channels, rate and bits,
// the way the sound buffer is made from them.
struct WavFormat {
    std::uint16_t formatTag = 0;  // 1: PCM
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

struct WavSound {
    WavFormat format;
    std::vector<std::uint8_t> samples;  // the "data" chunk, whole frames only
};

// Reads a WAV file held in memory: the first "fmt " bytes in the file give the
// format chunk, the first "data" bytes from the start of its contents give the
// samples. Only what the mixer plays is taken: 16-bit PCM, one or two
// channels, any rate above 0 (the mixer resamples). On refusal returns false,
// leaves `out` empty and puts the reason (ASCII, no file name) in `reason`.
bool ReadWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string& reason);

}  // namespace audio
