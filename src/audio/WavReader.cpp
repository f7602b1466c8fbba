#include "audio/WavReader.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

// The format chunk is copied into an 18-byte record: the 16 bytes of a PCM
// format plus the size of an extension that must then be empty. A longer
// chunk (an extensible format, an extension) is not a plain PCM format.
constexpr std::size_t kMaxFormatChunk = 18;
// Old files may carry the 14-byte format without bits per sample; those are
// 16-bit.
constexpr std::size_t kMinFormatChunk = 14;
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

bool Refuse(WavSound& out, std::string& reason, const char* why) {
    out = WavSound{};
    reason = why;
    return false;
}

}  // namespace

bool ReadWav(std::span<const std::uint8_t> bytes, WavSound& out, std::string& reason) {
    out = WavSound{};
    reason.clear();

    const std::size_t fmt = Find(bytes, 0, "fmt ");
    if (bytes.size() - fmt < 8) return Refuse(out, reason, "no format chunk");
    const std::uint32_t fmtSize = Read32(bytes.data() + fmt + 4);
    const std::size_t fmtBody = fmt + 8;
    if (fmtSize > kMaxFormatChunk) return Refuse(out, reason, "format chunk longer than 18 bytes");
    if (fmtSize < kMinFormatChunk) return Refuse(out, reason, "format chunk too short");
    if (fmtSize > bytes.size() - fmtBody)
        return Refuse(out, reason, "format chunk runs past the file");

    std::uint8_t record[kMaxFormatChunk] = {};
    std::memcpy(record, bytes.data() + fmtBody, fmtSize);
    WavFormat format;
    format.formatTag = Read16(record);
    format.channels = Read16(record + 2);
    format.samplesPerSec = Read32(record + 4);
    const std::uint16_t fileBlockAlign = Read16(record + 12);
    format.bitsPerSample = Read16(record + 14);
    if (format.bitsPerSample == 0) format.bitsPerSample = 16;
    // An 18-byte chunk names the size of an extension that a PCM format has
    // none of; a non-zero size means bytes that did not fit the record.
    if (fmtSize >= 18 && Read16(record + 16) != 0)
        return Refuse(out, reason, "format chunk has an extension");

    // Refused, not converted: the mixer takes 16-bit PCM only, and effect
    // files are made that way. Mono and any non-zero rate are fine: the mixer
    // spreads mono over both sides and resamples to the device rate.
    if (format.formatTag != kFormatPcm) return Refuse(out, reason, "not a PCM format");
    if (format.bitsPerSample != 16) return Refuse(out, reason, "not 16 bits per sample");
    if (format.channels == 0 || format.channels > 2)
        return Refuse(out, reason, "not one or two channels");
    if (format.samplesPerSec == 0) return Refuse(out, reason, "sample rate of 0");
    format.blockAlign = static_cast<std::uint16_t>(format.bitsPerSample / 8 * format.channels);
    // A 14-byte chunk gives a block alignment too; one that disagrees with the
    // channels means the file does not say what its frames are.
    if (fileBlockAlign != format.blockAlign)
        return Refuse(out, reason, "block alignment does not match the channels");
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;

    const std::size_t data = Find(bytes, fmtBody, "data");
    if (bytes.size() - data < 8) return Refuse(out, reason, "no data chunk");
    const std::uint32_t dataSize = Read32(bytes.data() + data + 4);
    const std::size_t dataBody = data + 8;
    if (dataSize > bytes.size() - dataBody)
        return Refuse(out, reason, "data chunk runs past the file");

    // A trailing partial frame cannot be played; it is dropped.
    const std::size_t whole = dataSize - dataSize % format.blockAlign;
    out.format = format;
    out.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataBody),
                       bytes.begin() + static_cast<std::ptrdiff_t>(dataBody + whole));
    return true;
}

}  // namespace audio
