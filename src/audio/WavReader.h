#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audio {

// The format record of an effect sound, as its "fmt " chunk gives it. Block
// alignment and bytes per second are worked out from channels, rate and bits,
// the way the sound buffer is made from them; the file's own values for them
// are not used.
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
    // What the data chunk's size says. More than the file holds after it
    // when `cut` is set; the samples then run to the file's end.
    std::uint32_t declaredBytes = 0;
    bool cut = false;
};

// Reads a WAV file held in memory: the first "fmt " bytes in the file give the
// format chunk, the first "data" bytes from the start of its contents give the
// samples. Taken: PCM of 8, 16, 24 or 32 bits per sample (8 bits unsigned, the
// others signed), one or two channels, the rates music is taken at
// (kMinSourceRate..kMaxSourceRate; the sound is resampled). A data chunk
// that claims more bytes than follow is taken up to the file's end and
// marked `cut`. On refusal returns false, leaves `out` empty and puts the
// reason (ASCII, no file name) in `reason`.
bool ReadWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string& reason);

// Turns the samples of a sound read by ReadWav into signed 16-bit
// little-endian samples, the only kind the mixer plays: 8-bit samples are
// centred on 128 and scaled up, 24 and 32-bit samples keep their top 16 bits.
// The format then says 16 bits.
void ConvertTo16Bit(WavSound& sound);

}  // namespace audio
