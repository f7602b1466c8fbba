/*
 * Writes a mix out as a WAV file. Header lays out the 44-byte RIFF header, and Put16 and Put32
 * store each field little-endian. Open writes that header with zero sizes, Append converts samples
 * to bytes and counts them in dataBytes_, and Close seeks back and rewrites the header with the
 * count. A write error latches failed_, after which Append does nothing and Close reports failure.
 */
#include "audio/AudioDump.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace audio {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;

void Put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    Put16(at, v & 0xFFFFu);
    Put16(at + 2, v >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(int rate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, dataBytes + kHeaderBytes - 8);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, 1);  // PCM
    Put16(h.data() + 22, 2);  // stereo
    Put32(h.data() + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second for 16-bit stereo at four bytes a frame: 44100 Hz gives 176400.
    Put32(h.data() + 28, static_cast<std::uint32_t>(rate) * 4);
    Put16(h.data() + 32, 4);
    Put16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace

AudioDump::~AudioDump() {
    Close(nullptr);
}

bool AudioDump::Open(const std::string& path, int sampleRate, std::string* why) {
    Close(nullptr);
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    const auto header = Header(sampleRate_, 0);
    // A failed header write does not refuse the file; it sets failed_, so every later append is
    // dropped and Close returns false.
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) failed_ = true;
    return true;
}

void AudioDump::Append(const std::int16_t* frames, std::size_t frameCount) {
    if (file_ == nullptr || failed_) return;
    // Little-endian on disk whatever the machine.
    std::array<std::uint8_t, 4096> bytes{};
    // Each frame is two samples. The 4096-byte scratch takes 2048 samples per write, so 1500
    // frames go out as 2048 samples and then 952.
    std::size_t samples = frameCount * 2;
    while (samples > 0) {
        const std::size_t n = std::min(samples, bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i)
            Put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(frames[i]));
        if (std::fwrite(bytes.data(), 1, n * 2, file_) != n * 2) {
            failed_ = true;
            return;
        }
        dataBytes_ += n * 2;
        // frames advances by n samples, not frames, because n counts int16 values.
        frames += n;
        samples -= n;
    }
}

bool AudioDump::Close(std::string* why) {
    if (file_ == nullptr) return true;
    // A WAV file counts its data in 32 bits; a longer dump says the most it can.
    const auto limit = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, limit));
    const auto header = Header(sampleRate_, size);
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    // fclose runs even after an earlier failure, so the handle is released; an error from it also
    // fails Close.
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (!ok && why) *why = "the file could not be written";
    return ok;
}

}  // namespace audio
