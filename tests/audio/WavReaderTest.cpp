#include "audio/WavReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using audio::ReadWav;
using audio::WavSound;
using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A small WAV file built field by field, so that each test can break one.
struct WavLayout {
    unsigned tag = 1;
    unsigned channels = 2;
    std::uint32_t rate = 44100;
    unsigned blockAlign = 4;
    unsigned bits = 16;
    std::uint32_t fmtSize = 16;   // what the chunk says
    std::uint32_t extension = 0;  // the 18-byte chunk's extension size
    Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t dataSize = 0xFFFFFFFE;  // 0xFFFFFFFE: the real size
    Bytes between;                        // bytes between the two chunks
};

Bytes Build(const WavLayout& s) {
    Bytes fmt;
    Put16(fmt, s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    Put32(fmt, s.rate * s.blockAlign);
    Put16(fmt, s.blockAlign);
    Put16(fmt, s.bits);
    Put16(fmt, s.extension);
    fmt.resize(std::min<std::size_t>(s.fmtSize, fmt.size()));
    while (fmt.size() < s.fmtSize && s.fmtSize < 64) fmt.push_back(0);

    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, s.fmtSize);
    b.insert(b.end(), fmt.begin(), fmt.end());
    b.insert(b.end(), s.between.begin(), s.between.end());
    PutTag(b, "data");
    Put32(b, s.dataSize == 0xFFFFFFFE ? static_cast<std::uint32_t>(s.samples.size()) : s.dataSize);
    b.insert(b.end(), s.samples.begin(), s.samples.end());
    const auto riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return b;
}

// Reads a copy that ends exactly where the bytes end, so that the sanitizer
// build catches any read past them.
bool Read(const Bytes& bytes, WavSound& out, std::string& reason) {
    auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return ReadWav({exact.get(), bytes.size()}, out, reason);
}

TEST(WavReader, ReadsPlainPcmAndWorksOutTheRestOfTheFormat) {
    WavSound sound;
    std::string reason;
    ASSERT_TRUE(Read(Build({}), sound, reason)) << reason;
    EXPECT_EQ(sound.format.formatTag, 1);
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(sound.format.samplesPerSec, 44100u);
    EXPECT_EQ(sound.format.blockAlign, 4);
    EXPECT_EQ(sound.format.bitsPerSample, 16);
    EXPECT_EQ(sound.format.avgBytesPerSec, 176400u);
    EXPECT_EQ(sound.samples, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(reason.empty());
}

// Forms that are taken as they are; the mixer spreads mono and resamples.
TEST(WavReader, AcceptsMonoOtherRatesShortAndExtendedFormatChunks) {
    struct Case {
        const char* name;
        WavLayout layout;
        unsigned channels;
        std::uint32_t rate;
        std::size_t sampleBytes;
    };
    const std::vector<Case> cases = {
        {"mono 22050", {.channels = 1, .rate = 22050, .blockAlign = 2}, 1, 22050, 8},
        {"odd rate", {.rate = 7}, 2, 7, 8},
        {"14-byte format, no bits", {.fmtSize = 14}, 2, 44100, 8},
        {"18-byte format, empty extension", {.fmtSize = 18}, 2, 44100, 8},
        {"partial frame dropped", {.samples = {1, 2, 3, 4, 5, 6, 7}}, 2, 44100, 4},
        {"no samples", {.samples = {}}, 2, 44100, 0},
        {"chunks between", {.between = {'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y'}}, 2, 44100, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(Read(Build(c.layout), sound, reason)) << reason;
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.samplesPerSec, c.rate);
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        EXPECT_EQ(sound.format.blockAlign, 2 * c.channels);
        EXPECT_EQ(sound.format.avgBytesPerSec, c.rate * 2 * c.channels);
        EXPECT_EQ(sound.samples.size(), c.sampleBytes);
    }
}

// Every refusal names its reason and leaves the output empty, even when it
// held an earlier sound.
TEST(WavReader, RefusesFormatsAndChunksItCannotUse) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    Bytes noFmt = Build({});
    noFmt[12] = 'F';
    Bytes fmtAtEnd = {'R', 'I', 'F', 'F', 'f', 'm', 't', ' ', 16, 0, 0};
    Bytes dataFirst;
    PutTag(dataFirst, "data");
    Put32(dataFirst, 0);
    {
        WavLayout s;
        s.samples = {};
        Bytes rest = Build(s);
        rest.resize(rest.size() - 8);  // drop its own data chunk
        dataFirst.insert(dataFirst.end(), rest.begin(), rest.end());
    }
    Bytes dataTagOnly = Build({.samples = {}});
    dataTagOnly.resize(dataTagOnly.size() - 2);
    Bytes noDataTag = Build({.samples = {}});
    noDataTag[noDataTag.size() - 8] = 'D';
    Bytes fmtCut = Build({});
    fmtCut.resize(20 + 10);

    const std::vector<Case> cases = {
        {"empty file", {}, "no format chunk"},
        {"no format tag", noFmt, "no format chunk"},
        {"format tag without size", fmtAtEnd, "no format chunk"},
        {"format chunk of 19 bytes", Build({.fmtSize = 19}), "longer than 18"},
        {"format chunk of 40 bytes", Build({.fmtSize = 40}), "longer than 18"},
        {"format chunk says 4 GB", Build({.fmtSize = 0xFFFFFFFF}), "longer than 18"},
        {"format chunk of 12 bytes", Build({.fmtSize = 12}), "too short"},
        {"format chunk cut by the file end", fmtCut, "runs past the file"},
        {"18-byte format with an extension", Build({.fmtSize = 18, .extension = 2}), "extension"},
        {"float", Build({.tag = 3, .blockAlign = 8, .bits = 32}), "not a PCM format"},
        {"extensible", Build({.tag = 0xFFFE}), "not a PCM format"},
        {"8-bit", Build({.blockAlign = 2, .bits = 8}), "not 16 bits"},
        {"24-bit", Build({.blockAlign = 6, .bits = 24}), "not 16 bits"},
        {"three channels", Build({.channels = 3, .blockAlign = 6}), "channels"},
        {"no channels", Build({.channels = 0, .blockAlign = 0}), "channels"},
        {"rate of 0", Build({.rate = 0}), "rate of 0"},
        {"block alignment of mono in stereo", Build({.blockAlign = 2}), "block alignment"},
        {"no data tag", noDataTag, "no data chunk"},
        {"data tag without size", dataTagOnly, "no data chunk"},
        {"data chunk only before the format", dataFirst, "no data chunk"},
        {"data one byte past the file", Build({.dataSize = 9}), "data chunk runs past the file"},
        {"data says 4 GB", Build({.dataSize = 0xFFFFFFFF}), "data chunk runs past the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        sound.samples = {9, 9};
        sound.format.channels = 2;
        std::string reason;
        EXPECT_FALSE(Read(c.bytes, sound, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(sound.samples.empty());
        EXPECT_EQ(sound.format.channels, 0);
    }
}

// The tags are found by a byte search, not by walking the chunks: the first
// "data" after the format chunk's start wins even inside another chunk, and
// that chunk's size decides.
TEST(WavReader, TakesTheFirstDataBytesAfterTheFormatEvenInsideAnotherChunk) {
    Bytes between;
    PutTag(between, "LIST");
    Put32(between, 12);
    PutTag(between, "data");
    Put32(between, 4);
    between.insert(between.end(), {0xAA, 0xBB, 0xCC, 0xDD});
    WavSound sound;
    std::string reason;
    ASSERT_TRUE(Read(Build({.between = between}), sound, reason)) << reason;
    EXPECT_EQ(sound.samples, (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
}

// The shared WAV test files. Only 16-bit PCM in one or two channels with a
// format chunk of at most 18 bytes is played; the "invalid" files accepted
// here are damaged only in a chunk ("smpl") that is never looked at.
struct Accepted {
    const char* file;
    unsigned channels;
    std::size_t sampleBytes;
};

const std::vector<Accepted> kAccepted = {
    {"valid/mono_pcm_16_44100.wav", 1, 4480},
    {"valid/mono_pcm_16_44100_junk_chunk_final_chunk_missing_padding_byte.wav", 1, 4480},
    {"valid/mono_pcm_16_44100_junk_chunk_with_padding_byte.wav", 1, 4480},
    {"valid/stereo_pcm_16_44100.wav", 2, 8960},
    {"valid/with_smpl_chunk_after_data_chunk.wav", 2, 8960},
    {"valid/with_smpl_chunk_before_data_chunk.wav", 2, 8960},
    {"valid/with_smpl_chunk_no_loops.wav", 2, 8960},
    {"valid/with_smpl_chunk_with_extra_unused_bytes.wav", 2, 8960},
    {"valid/with_smpl_chunk_with_fields_out_of_range.wav", 2, 8960},
    {"valid/with_smpl_chunk_with_sampler_specific_data.wav", 2, 8960},
    {"invalid/smpl_chunk_empty.wav", 2, 8960},
    {"invalid/smpl_chunk_loop_count_too_high.wav", 2, 8960},
    {"invalid/smpl_chunk_truncated.wav", 2, 8960},
    {"invalid/smpl_chunk_truncated_sampler_specific_data.wav", 2, 8960},
};

// Why some of the other files are refused.
const std::vector<std::pair<const char*, const char*>> kRefused = {
    {"invalid/empty.wav", "no format chunk"},
    {"invalid/riff_chunk_has_no_child_chunks.wav", "no format chunk"},
    {"invalid/insufficient_format_chunk.wav", "too short"},
    {"invalid/no_data_chunk.wav", "no data chunk"},
    {"invalid/format_chunk_after_data_chunk.wav", "no data chunk"},
    {"invalid/data_chunk_ends_after_chunk_id.wav", "not 16 bits"},
    {"invalid/extensible_format_chunk_extension_incomplete.wav", "longer than 18"},
    {"invalid/float_format_chunk_extension_size_incomplete.wav", "not a PCM format"},
    {"unsupported/bad_channel_count.wav", "channels"},
    {"unsupported/bad_sample_rate.wav", "rate of 0"},
    {"unsupported/unsupported_bits_per_sample.wav", "not 16 bits"},
    {"unsupported/unsupported_audio_format.wav", "not a PCM format"},
    {"valid/mono_pcm_16_44100_with_extension.wav", "longer than 18"},
    {"valid/extensible_stereo_pcm_16_44100.wav", "longer than 18"},
    {"valid/mono_pcm_8_44100.wav", "not 16 bits"},
    {"valid/stereo_pcm_24_44100.wav", "not 16 bits"},
    {"valid/tri_pcm_16_44100.wav", "channels"},
    {"valid/stereo_float_32_44100.wav", "not a PCM format"},
    {"valid/format_chunk_with_extra_bytes.wav", "longer than 18"},
};

std::filesystem::path WavDir() {
    return testsupport::DataDir() / "wav";
}

bool ReadFile(const std::string& rel, WavSound& sound, std::string& reason) {
    const std::string text = testsupport::ReadFile(WavDir() / rel);
    return Read(Bytes(text.begin(), text.end()), sound, reason);
}

TEST(WavReader, ReadsThePlayableTestFiles) {
    for (const auto& c : kAccepted) {
        SCOPED_TRACE(c.file);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(ReadFile(c.file, sound, reason)) << reason;
        EXPECT_EQ(sound.format.formatTag, 1);
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.samplesPerSec, 44100u);
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        EXPECT_EQ(sound.samples.size(), c.sampleBytes);
    }
}

TEST(WavReader, RefusesEveryOtherTestFileWithItsReason) {
    for (const auto& [file, why] : kRefused) {
        SCOPED_TRACE(file);
        WavSound sound;
        std::string reason;
        EXPECT_FALSE(ReadFile(file, sound, reason));
        EXPECT_NE(reason.find(why), std::string::npos) << reason;
    }
    std::set<std::string> accepted;
    for (const auto& c : kAccepted) accepted.insert(c.file);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WavDir())) {
        if (entry.path().extension() != ".wav") continue;
        const std::string rel = std::filesystem::relative(entry.path(), WavDir()).string();
        SCOPED_TRACE(rel);
        ++files;
        WavSound sound;
        std::string reason;
        const bool ok = ReadFile(rel, sound, reason);
        EXPECT_EQ(ok, accepted.count(rel) == 1) << reason;
        if (!ok) {
            EXPECT_FALSE(reason.empty());
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
