/*
 * Helpers for sound tests. StepRig makes a scratch folder, switches the current directory to it
 * and opens a stepped device that dumps its mix to mix.wav. Mix then closes the dump and reads its
 * samples back. WavBytes builds a 44-byte-header PCM WAV file, DecodeOgg decodes a whole file, and
 * Stereo doubles mono samples.
 */
#include "SoundTestRig.h"

#include <gtest/gtest.h>

#include "audio/OggDecoder.h"

namespace soundtest {
namespace {

// Writes the low 16 bits, low byte first.
void Put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

// cwd_ is built from dir_, so dir_ must stay declared before cwd_ in the class.
StepRig::StepRig() : cwd_(dir_.path()) {
    device_.CreateStepped();
    std::string why;
    EXPECT_TRUE(device_.OpenDump((dir_ / "mix.wav").string(), &why)) << why;
}

StepRig::~StepRig() {
    device_.CloseDump(nullptr);
}

void StepRig::Put(const std::string& relative, const std::string& bytes) {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteFile(path, bytes);
}

void StepRig::Copy(const std::string& dataFile, const std::string& relative) {
    Put(relative, testsupport::ReadFile(testsupport::DataDir() / dataFile));
}

void StepRig::Pump(std::uint32_t ms, std::uint32_t pieceMs) {
    while (ms > 0) {
        // Pump(100) with the default piece size runs six pieces of 16 ms and then one of 4 ms.
        const std::uint32_t n = std::min(ms, pieceMs);
        device_.Pump(n);
        ms -= n;
    }
}

Samples StepRig::Mix() {
    std::string why;
    EXPECT_TRUE(device_.CloseDump(&why)) << why;
    const std::string bytes = testsupport::ReadFile(dir_ / "mix.wav");
    Samples out;
    // Skips a 44-byte header, and drops a trailing odd byte.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<std::uint8_t>(bytes[i]);
        const auto hi = static_cast<std::uint8_t>(bytes[i + 1]);
        // Going through uint16_t gives the signed value of the two bytes, e.g. 0xFF 0xFF becomes
        // -1.
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8))));
    }
    return out;
}

std::string WavBytes(const Samples& samples, int channels, int rate, int bits) {
    const int bytesPerSample = bits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::string s = "RIFF";
    // 36 counts "WAVE", the 24-byte fmt chunk and the 8-byte data header; 100 16-bit samples give
    // 200 data bytes, a size of 236 and a 244-byte file.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, static_cast<std::uint32_t>(channels));
    Put32(s, static_cast<std::uint32_t>(rate));
    // Byte rate, e.g. 22050 x 2 channels x 2 bytes = 88200.
    Put32(s, static_cast<std::uint32_t>(rate * channels * bytesPerSample));
    Put16(s, static_cast<std::uint32_t>(channels * bytesPerSample));
    Put16(s, static_cast<std::uint32_t>(bits));
    s += "data";
    Put32(s, dataBytes);
    for (std::int16_t v : samples) {
        // 8-bit samples are unsigned: the high byte plus 128, so -32768 becomes 0 and 32767
        // becomes 255.
        if (bytesPerSample == 1)
            s.push_back(static_cast<char>((v >> 8) + 128));
        else
            Put16(s, static_cast<std::uint16_t>(v));
    }
    return s;
}

Samples DecodeOgg(const std::filesystem::path& path, int* channels) {
    audio::OggDecoder decoder;
    std::string why;
    EXPECT_TRUE(decoder.Open(path.string(), why)) << why;
    if (channels) *channels = decoder.Channels();
    Samples out;
    std::vector<std::uint8_t> piece(4096);
    while (std::size_t n = decoder.Read(piece.data(), piece.size())) {
        // Pairs of bytes, low byte first, and an odd trailing byte is dropped.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            out.push_back(static_cast<std::int16_t>(
                static_cast<std::uint16_t>(piece[i] | (piece[i + 1] << 8))));
    }
    return out;
}

Samples Stereo(const Samples& mono) {
    Samples out;
    for (std::int16_t v : mono) {
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

}  // namespace soundtest
