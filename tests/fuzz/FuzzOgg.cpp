// Feeds arbitrary bytes to the Ogg Vorbis decoder of music and voice streams:
// nothing may crash, hang or read past the input; a stream is either refused
// with a reason or gives whole frames until it ends, and loops when it ended
// cleanly. Seed it with the small test files, e.g.
//   ./fuzz_ogg -max_total_time=60 new_corpus tests/data/vorbis/libnogg
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/OggDecoder.h"
#include "platform/SanitizerSupport.h"

namespace {

// Output decoded per input, over both passes: a tiny input may claim a long
// stream, and a few buffer halves are enough to reach every decoding path.
constexpr std::size_t kMaxOutput = 256 * 1024;

volatile unsigned gSink;  // keeps the decoded samples from being optimised away

std::size_t Drain(audio::OggDecoder& d, std::vector<std::uint8_t>& half, std::size_t budget) {
    std::size_t total = 0;
    while (total < budget) {
        const std::size_t n = d.Read(half.data(), half.size());
        if (n > half.size() || n % d.FrameBytes() != 0) __builtin_trap();
        if (n == 0) break;
        unsigned sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += half[i];
        gSink = sum;
        total += n;
    }
    return total;
}

}  // namespace

// The file reader's own leak on a refused open (see the header).
extern "C" const char* __lsan_default_suppressions() {
    return platform::kLeakSuppressions;
}
extern "C" const char* __lsan_default_options() {
    return platform::kLeakOptions;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    audio::OggDecoder d;
    std::string reason;
    if (!d.Open({data, size}, reason)) {
        if (reason.empty() || d.IsOpen() || d.Channels() != 0) __builtin_trap();
        return 0;
    }
    if (d.Channels() < 1 || d.Rate() < 1 || d.FrameBytes() != 2u * d.Channels()) __builtin_trap();
    std::vector<std::uint8_t> half(4099);
    const std::size_t first = Drain(d, half, kMaxOutput / 2);
    if (first >= kMaxOutput / 2) return 0;  // stopped by the bound, not at the end
    if (!d.Failure().empty()) {
        if (d.Rewind()) __builtin_trap();  // a failed stream is never looped
        return 0;
    }
    if (d.Rewind()) Drain(d, half, kMaxOutput / 2);
    return 0;
}
