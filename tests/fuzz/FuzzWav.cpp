// Feeds arbitrary bytes to the WAV reader of effect sounds and its 16-bit
// conversion: nothing may crash or read past the input, and a sound is either
// whole frames of a playable format or refused with a reason. Seed it with the small test files,
// e.g.
//   ./fuzz_wav -max_total_time=60 new_corpus tests/data/wav/valid
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/WavReader.h"

namespace {

volatile unsigned gSink;  // keeps the reading loop below from being optimised away

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    audio::WavSound sound;
    std::string reason;
    if (!audio::ReadWav({data, size}, sound, reason)) {
        if (reason.empty() || !sound.samples.empty() || sound.format.channels != 0)
            __builtin_trap();
        return 0;
    }
    const auto& f = sound.format;
    const bool width = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
                       f.bitsPerSample == 32;
    if (f.formatTag != 1 || !width || f.channels < 1 || f.channels > 2 || f.samplesPerSec == 0 ||
        f.blockAlign != f.bitsPerSample / 8 * f.channels ||
        sound.samples.size() % f.blockAlign != 0 || sound.samples.size() > size ||
        (sound.cut && sound.declaredBytes <= sound.samples.size()))
        __builtin_trap();
    // The conversion keeps every sample, two bytes each.
    const std::size_t samples = sound.samples.size() / (f.bitsPerSample / 8);
    audio::ConvertTo16Bit(sound);
    if (f.bitsPerSample != 16 || f.blockAlign != 2 * f.channels ||
        sound.samples.size() != samples * 2)
        __builtin_trap();
    unsigned sum = 0;
    for (std::uint8_t b : sound.samples) sum += b;
    gSink = sum;
    return 0;
}
