#include "audio/WavReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "audio/PcmConverter.h"

namespace audio {

namespace {

// The format chunk is copied into an 18-byte record: the 16 bytes of a PCM
// format plus the size of an extension, which is not read. A longer chunk (an
// extensible format, an extension) is not a plain PCM format.
constexpr std::size_t kMaxFormatChunk = 18;
// The chunk must reach past the rate: tag, channels and rate are what the
// sound is made from. Bits per sample that the chunk leaves out are 0, which
// means 16; block alignment and bytes per second are worked out, not read.
constexpr std::size_t kMinFormatChunk = 8;
constexpr std::uint16_t kFormatPcm = 1;

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Offset of the first four bytes equal to `tag` at or after `from`, or
// bytes.size() when there are none. A plain byte search, not a chunk walk:
// the tag may be found anywhere, as effect files have always been read.
std::size_t Find(std::span<const std::uint8_t> bytes, std::size_t from, const char* tag) {
    if (from > bytes.size()) return bytes.size();
    const auto* tagBytes = reinterpret_cast<const std::uint8_t*>(tag);
    const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                tagBytes, tagBytes + 4);
    return static_cast<std::size_t>(it - bytes.begin());
}

bool Refuse(WavSound& out, std::string& reason, std::string why) {
    out = WavSound{};
    reason = std::move(why);
    return false;
}

// Bytes per second of the format's frames, held at the largest 32-bit value
// for absurd rates.
std::uint32_t BytesPerSecond(const WavFormat& format) {
    const std::uint64_t bytes = std::uint64_t{format.blockAlign} * format.samplesPerSec;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

bool PlayableBits(std::uint16_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Reads the format chunk at `fmt` into `format`; the reason of a refusal
// otherwise, empty when the format is taken.
std::string ReadFormat(std::span<const std::uint8_t> bytes, std::size_t fmt, WavFormat& format) {
    if (bytes.size() - fmt < 8) return "no format chunk";
    const std::uint32_t fmtSize = Read32(bytes.data() + fmt + 4);
    const std::size_t fmtBody = fmt + 8;
    if (fmtSize > kMaxFormatChunk) return "format chunk longer than 18 bytes";
    if (fmtSize < kMinFormatChunk) return "format chunk too short";
    if (fmtSize > bytes.size() - fmtBody) return "format chunk runs past the file";

    std::uint8_t record[kMaxFormatChunk] = {};
    std::memcpy(record, bytes.data() + fmtBody, fmtSize);
    format.formatTag = Read16(record);
    format.channels = Read16(record + 2);
    format.samplesPerSec = Read32(record + 4);
    format.bitsPerSample = Read16(record + 14);
    if (format.bitsPerSample == 0) format.bitsPerSample = 16;

    // Other codings (float, compressed) would play as noise if taken for PCM.
    // Mono and the rates music may have are fine: the mixer spreads mono
    // over both sides, and the sound is resampled to the device rate.
    if (format.formatTag != kFormatPcm) return "not a PCM format";
    if (!PlayableBits(format.bitsPerSample)) return "not 8, 16, 24 or 32 bits per sample";
    if (format.channels == 0 || format.channels > 2) return "not one or two channels";
    if (format.samplesPerSec < kMinSourceRate || format.samplesPerSec > kMaxSourceRate)
        return "sample rate of " + std::to_string(format.samplesPerSec) + " Hz, outside " +
               std::to_string(kMinSourceRate) + ".." + std::to_string(kMaxSourceRate) + " Hz";
    // The file's own block alignment and bytes per second are not trusted:
    // the frames are as wide as the bits and channels make them.
    format.blockAlign = static_cast<std::uint16_t>(format.bitsPerSample / 8 * format.channels);
    format.avgBytesPerSec = BytesPerSecond(format);
    return {};
}

}  // namespace

bool ReadWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string& reason) {
    out = WavSound{};
    reason.clear();

    const std::size_t fmt = Find(bytes, 0, "fmt ");
    WavFormat format;
    if (std::string why = ReadFormat(bytes, fmt, format); !why.empty())
        return Refuse(out, reason, std::move(why));

    const std::size_t data = Find(bytes, fmt + 8, "data");
    if (bytes.size() - data < 8) return Refuse(out, reason, "no data chunk");
    const std::uint32_t dataSize = Read32(bytes.data() + data + 4);
    const std::size_t dataBody = data + 8;
    // A chunk that claims more than the file holds is played up to the file's
    // end: the bytes that are there are sound all the same.
    const std::size_t held = std::min<std::size_t>(dataSize, bytes.size() - dataBody);

    // A trailing partial frame cannot be played; it is dropped.
    const std::size_t whole = held - held % format.blockAlign;
    out.format = format;
    out.declaredBytes = dataSize;
    out.cut = held < dataSize;
    out.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataBody),
                       bytes.begin() + static_cast<std::ptrdiff_t>(dataBody + whole));
    return true;
}

void ConvertTo16Bit(WavSound& sound) {
    const std::size_t width = sound.format.bitsPerSample / 8;
    if (width == 2 || width == 0) return;
    std::vector<std::uint8_t>& s = sound.samples;
    const std::size_t count = s.size() / width;
    std::vector<std::uint8_t> out(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = s.data() + i * width;
        if (width == 1) {
            // Unsigned, 128 is silence: the byte minus 128 becomes the high
            // byte of the signed sample.
            out[2 * i] = 0;
            out[2 * i + 1] = static_cast<std::uint8_t>(in[0] ^ 0x80);
        } else {
            out[2 * i] = in[width - 2];
            out[2 * i + 1] = in[width - 1];
        }
    }
    s = std::move(out);
    sound.format.bitsPerSample = 16;
    sound.format.blockAlign = static_cast<std::uint16_t>(2 * sound.format.channels);
    sound.format.avgBytesPerSec = BytesPerSecond(sound.format);
}

}  // namespace audio
