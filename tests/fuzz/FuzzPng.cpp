// Feeds arbitrary bytes to every PNG reader over memory: nothing may crash,
// leak or read out of bounds, and a picture is either whole or empty.
//
// Each input is tried twice: as it is, and with the checksum of every chunk
// made right, so that the fuzzer's changes reach the decoder instead of
// stopping at the first checksum test. Seed it with the test suite, e.g.
//   ./fuzz_png -max_total_time=60 new_corpus tests/data/pngsuite
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/Log.h"
#include "resource/Image.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    static const auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Rewrites the checksum of every whole chunk after the 8-byte signature.
std::vector<std::uint8_t> WithFixedChecksums(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    std::size_t pos = 8;
    while (pos + 12 <= out.size()) {
        const std::size_t length = (std::size_t{out[pos]} << 24) |
                                   (std::size_t{out[pos + 1]} << 16) |
                                   (std::size_t{out[pos + 2]} << 8) | out[pos + 3];
        if (length > out.size() - pos - 12) break;
        const std::uint32_t crc = Crc32(out.data() + pos + 4, length + 4);
        std::uint8_t* at = out.data() + pos + 8 + length;
        at[0] = static_cast<std::uint8_t>(crc >> 24);
        at[1] = static_cast<std::uint8_t>(crc >> 16);
        at[2] = static_cast<std::uint8_t>(crc >> 8);
        at[3] = static_cast<std::uint8_t>(crc);
        pos += 12 + length;
    }
    return out;
}

volatile unsigned gSink;  // keeps the reading loop below from being optimised away

// Touches every byte of a loaded picture so that a size that disagrees with
// its buffer shows up as an out-of-bounds read.
template <typename Image>
void CheckPicture(const Image& image, int result, int bytesPerPixel) {
    if (result != kImageOk) {
        if (image.Pixels() != nullptr || image.Width() != 0 || image.ByteSize() != 0)
            __builtin_trap();
        return;
    }
    if (image.Pixels() == nullptr ||
        image.ByteSize() != image.Width() * image.Height() * bytesPerPixel)
        __builtin_trap();
    unsigned sum = 0;
    for (std::int32_t i = 0; i < image.ByteSize(); ++i) sum += image.Pixels()[i];
    gSink = sum;
}

void TryAllReaders(std::span<const std::uint8_t> bytes) {
    CImage32 image32;
    CheckPicture(image32, image32.LoadPngFromMemory(bytes), 4);
    CImage16 image16;
    CheckPicture(image16, image16.LoadRawPngFromMemory(bytes), 2);
    app::gLog.Clear();  // failures are logged; keep the queue from growing
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    TryAllReaders(bytes);
    TryAllReaders(WithFixedChecksums(bytes));
    return 0;
}
