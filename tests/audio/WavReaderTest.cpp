/*
 * Tests the WAV reader: ReadWav turns RIFF bytes into a WavSound (format, sample bytes, a cut flag
 * and declared size) or a reason for refusal, and ConvertTo16Bit widens its samples. Synthetic
 * files come from Build, which lays out a WavLayout field by field so a case can bend one field,
 * and every read goes through Read, which hands ReadWav a heap copy exactly as long as the bytes.
 * Table-driven cases cover accepted shapes, data chunks cut by the file end, refusals with their
 * reason text and cleared output, width conversion, and the byte-search rule for tags. Last, the
 * shared WAV test files are checked against the accepted and refused lists, and every .wav found
 * there must be accepted exactly when it is listed as accepted.
 */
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

// Little-endian: the low byte first, then the next; bits above 16 are dropped by the casts.
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the four bytes of v lowest first, as RIFF sizes and rates are stored.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters with no terminator, so tags such as "fmt " keep their trailing
// space.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A small WAV file built field by field, so that each test can break one.
struct WavLayout {
    // Format tag 1 is plain PCM; the refusal cases use 3 and 0xFFFE to get "not a PCM format".
    unsigned tag = 1;
    unsigned channels = 2;
    std::uint32_t rate = 44100;
    // Written into the file, but the reader works out its own alignment from bits and channels, so
    // cases can set it to anything.
    unsigned blockAlign = 4;
    unsigned bits = 16;
    std::uint32_t fmtSize = 16;   // what the chunk says
    std::uint32_t extension = 0;  // the 18-byte chunk's extension size
    // Eight bytes are two frames of 16-bit stereo, so cutting or shrinking them shows frame
    // rounding.
    Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t dataSize = 0xFFFFFFFE;  // 0xFFFFFFFE: the real size
    Bytes between;                        // bytes between the two chunks
};

// Builds RIFF, WAVE, "fmt " with its claimed size, the format fields, any bytes between, then
// "data" with its size and the samples, and finally patches the RIFF size.
Bytes Build(const WavLayout& s) {
    Bytes fmt;
    Put16(fmt, s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    Put32(fmt, s.rate * s.blockAlign);
    Put16(fmt, s.blockAlign);
    Put16(fmt, s.bits);
    Put16(fmt, s.extension);
    // The 18 bytes of fields are cut to the claimed size, or zero-padded up to it when it is below
    // 64; a claim of 4 GB therefore still writes only 18 bytes.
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
    // Only the 0xFFFFFFFE sentinel means the real size; 0xFFFFFFFF is written as it stands.
    Put32(b, s.dataSize == 0xFFFFFFFE ? static_cast<std::uint32_t>(s.samples.size()) : s.dataSize);
    b.insert(b.end(), s.samples.begin(), s.samples.end());
    // The RIFF size counts everything after its own eight header bytes, so it is only known once
    // the body is assembled.
    const auto riff = static_cast<std::uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return b;
}

// Reads a copy that ends exactly where the bytes end, so that the sanitizer
// build catches any read past them.
bool Read(const Bytes& bytes, WavSound& out, std::string& reason) {
    // A vector may hold spare capacity past its size; this allocation ends at the last byte, so
    // any overread lands outside it.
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
    // 176400 is 44100 frames per second times 4 bytes per 16-bit stereo frame.
    EXPECT_EQ(sound.format.avgBytesPerSec, 176400u);
    EXPECT_EQ(sound.samples, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(reason.empty());
}

// Forms that are taken as they are; the mixer spreads mono and resamples.
// Block alignment and bytes per second come from the bits and channels,
// whatever the file says for them.
TEST(WavReader, AcceptsEveryPcmWidthMonoOtherRatesAndShortFormatChunks) {
    // sampleBytes is what the reader keeps after dropping any trailing partial frame.
    struct Case {
        const char* name;
        WavLayout layout;
        unsigned channels;
        std::uint32_t rate;
        unsigned bits;
        std::size_t sampleBytes;
    };
    // An 8- or 14-byte format chunk lacks the bits field yet reads as 16-bit; "24-bit stereo"
    // keeps 6 of its 8 bytes because a frame is 3 times 2.
    const std::vector<Case> cases = {
        {"mono 22050", {.channels = 1, .rate = 22050, .blockAlign = 2}, 1, 22050, 16, 8},
        {"lowest rate", {.rate = 4000}, 2, 4000, 16, 8},
        {"highest rate", {.rate = 384000}, 2, 384000, 16, 8},
        {"8-bit mono", {.channels = 1, .blockAlign = 1, .bits = 8}, 1, 44100, 8, 8},
        {"8-bit stereo", {.blockAlign = 2, .bits = 8}, 2, 44100, 8, 8},
        {"24-bit stereo", {.blockAlign = 6, .bits = 24}, 2, 44100, 24, 6},
        {"32-bit mono", {.channels = 1, .blockAlign = 4, .bits = 32}, 1, 44100, 32, 8},
        {"block alignment of mono in stereo", {.blockAlign = 2}, 2, 44100, 16, 8},
        {"block alignment of 0", {.blockAlign = 0}, 2, 44100, 16, 8},
        {"8-bit claiming 16-bit frames",
         {.channels = 1, .blockAlign = 2, .bits = 8},
         1,
         44100,
         8,
         8},
        {"8-byte format, no bits", {.fmtSize = 8}, 2, 44100, 16, 8},
        {"14-byte format, no bits", {.fmtSize = 14}, 2, 44100, 16, 8},
        {"18-byte format, empty extension", {.fmtSize = 18}, 2, 44100, 16, 8},
        {"18-byte format naming an extension", {.fmtSize = 18, .extension = 2}, 2, 44100, 16, 8},
        {"partial frame dropped", {.samples = {1, 2, 3, 4, 5, 6, 7}}, 2, 44100, 16, 4},
        {"no samples", {.samples = {}}, 2, 44100, 16, 0},
        {"chunks between",
         {.between = {'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y'}},
         2,
         44100,
         16,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(Read(Build(c.layout), sound, reason)) << reason;
        // The expected frame size, independent of the file's block alignment: "8-bit claiming
        // 16-bit frames" gives 8 / 8 * 1 = 1, not the 2 written.
        const unsigned frame = c.bits / 8 * c.channels;
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.samplesPerSec, c.rate);
        EXPECT_EQ(sound.format.bitsPerSample, c.bits);
        EXPECT_EQ(sound.format.blockAlign, frame);
        EXPECT_EQ(sound.format.avgBytesPerSec, c.rate * frame);
        EXPECT_EQ(sound.samples.size(), c.sampleBytes);
        EXPECT_FALSE(sound.cut);
    }
}

// A data chunk that claims more bytes than the file holds is played up to
// the file's end, in whole frames, and says so.
TEST(WavReader, TakesADataChunkThatRunsPastTheFileUpToItsEnd) {
    // samples is what the reader should keep once the claimed size is cut to the file end and
    // rounded down to whole frames.
    struct Case {
        const char* name;
        WavLayout layout;
        Bytes samples;
    };
    // With 4-byte frames, 6 bytes present keep 4, and 2 bytes keep none.
    const std::vector<Case> cases = {
        {"one byte more", {.dataSize = 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"4 GB", {.dataSize = 0xFFFFFFFF}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ends inside a frame", {.samples = {1, 2, 3, 4, 5, 6}, .dataSize = 100}, {1, 2, 3, 4}},
        {"ends inside the first frame", {.samples = {1, 2}, .dataSize = 100}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(Read(Build(c.layout), sound, reason)) << reason;
        EXPECT_TRUE(sound.cut);
        // declaredBytes keeps the size the chunk claimed, not the bytes actually taken.
        EXPECT_EQ(sound.declaredBytes, c.layout.dataSize);
        EXPECT_EQ(sound.samples, c.samples);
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
    // Byte 12 is the first byte of "fmt ", right after "RIFF", its size and "WAVE"; an upper-case
    // F leaves no format tag to find.
    Bytes noFmt = Build({});
    noFmt[12] = 'F';
    // The tag is followed by only three size bytes, so the reader has no whole size field and
    // reports no format chunk at all.
    Bytes fmtAtEnd = {'R', 'I', 'F', 'F', 'f', 'm', 't', ' ', 16, 0, 0};
    // A "data" tag of size 0 put before a whole file whose own data chunk is removed; the only
    // data tag then precedes the format chunk, where the search does not look.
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
    // Dropping two of the four size bytes after the final "data" tag.
    Bytes dataTagOnly = Build({.samples = {}});
    dataTagOnly.resize(dataTagOnly.size() - 2);
    // With no samples the last eight bytes are "data" and its zero size; changing its first letter
    // removes the only data tag.
    Bytes noDataTag = Build({.samples = {}});
    noDataTag[noDataTag.size() - 8] = 'D';
    // 20 bytes of RIFF header and "fmt " header plus 10 of the 16 format bytes, so the chunk's
    // stated size reaches past the file end.
    Bytes fmtCut = Build({});
    fmtCut.resize(20 + 10);

    // Each reason is matched as a substring of what the reader reports; 6 bytes of format is too
    // short while 8 was accepted above.
    const std::vector<Case> cases = {
        {"empty file", {}, "no format chunk"},
        {"no format tag", noFmt, "no format chunk"},
        {"format tag without size", fmtAtEnd, "no format chunk"},
        {"format chunk of 19 bytes", Build({.fmtSize = 19}), "longer than 18"},
        {"format chunk of 40 bytes", Build({.fmtSize = 40}), "longer than 18"},
        {"format chunk says 4 GB", Build({.fmtSize = 0xFFFFFFFF}), "longer than 18"},
        {"format chunk of 6 bytes", Build({.fmtSize = 6}), "too short"},
        {"format chunk cut by the file end", fmtCut, "runs past the file"},
        {"float", Build({.tag = 3, .blockAlign = 8, .bits = 32}), "not a PCM format"},
        {"extensible", Build({.tag = 0xFFFE}), "not a PCM format"},
        {"12-bit", Build({.blockAlign = 4, .bits = 12}), "not 8, 16, 24 or 32 bits"},
        {"20-bit", Build({.blockAlign = 6, .bits = 20}), "not 8, 16, 24 or 32 bits"},
        {"64-bit", Build({.blockAlign = 16, .bits = 64}), "not 8, 16, 24 or 32 bits"},
        {"three channels", Build({.channels = 3, .blockAlign = 6}), "channels"},
        {"no channels", Build({.channels = 0, .blockAlign = 0}), "channels"},
        {"65535 channels", Build({.channels = 0xFFFF}), "channels"},
        {"rate of 0", Build({.rate = 0}), "rate of 0 Hz"},
        {"rate of 1", Build({.rate = 1}), "rate of 1 Hz, outside 4000..384000"},
        {"rate just below music's", Build({.rate = 3999}), "rate of 3999 Hz"},
        {"rate just above music's", Build({.rate = 384001}), "rate of 384001 Hz"},
        {"rate of 4 G", Build({.rate = 0xFFFFFFFF}), "rate of 4294967295 Hz"},
        {"no data tag", noDataTag, "no data chunk"},
        {"data tag without size", dataTagOnly, "no data chunk"},
        {"data chunk only before the format", dataFirst, "no data chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSound sound;
        // The output starts non-empty so the test shows a refusal clears samples and channels
        // rather than merely leaving them untouched.
        sound.samples = {9, 9};
        sound.format.channels = 2;
        std::string reason;
        EXPECT_FALSE(Read(c.bytes, sound, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(sound.samples.empty());
        EXPECT_EQ(sound.format.channels, 0);
    }
}

// Every width becomes signed 16-bit samples: 8-bit ones are unsigned with
// 128 as silence, wider ones keep their top 16 bits.
TEST(WavReader, ConvertsEveryWidthTo16BitSamples) {
    struct Case {
        const char* name;
        unsigned bits;
        Bytes in;
        std::vector<std::int16_t> out;
    };
    // 8-bit bytes become (b - 128) * 256, so 0xFF gives 32512 and 0x7F gives -256; 24- and 32-bit
    // keep their two top bytes, so FF 34 12 gives 0x1234 and 00 00 FF 7F gives 32767.
    const std::vector<Case> cases = {
        {"8-bit", 8, {0x80, 0x00, 0xFF, 0x81, 0x7F, 0x80}, {0, -32768, 32512, 256, -256, 0}},
        {"16-bit", 16, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
        {"24-bit", 24, {0xFF, 0x34, 0x12, 0x00, 0x00, 0x80}, {0x1234, -32768}},
        {"32-bit", 32, {0xFF, 0xFF, 0x34, 0x12, 0x00, 0x00, 0xFF, 0x7F}, {0x1234, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mono with one sample per frame, so each case's bytes are whole frames and map one to one
        // onto the expected samples.
        WavLayout layout{.channels = 1, .blockAlign = c.bits / 8, .bits = c.bits, .samples = c.in};
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(Read(Build(layout), sound, reason)) << reason;
        audio::ConvertTo16Bit(sound);
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        EXPECT_EQ(sound.format.blockAlign, 2);
        // 88200 is 44100 frames times 2 bytes of 16-bit mono.
        EXPECT_EQ(sound.format.avgBytesPerSec, 88200u);
        ASSERT_EQ(sound.samples.size(), c.out.size() * 2);
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            // Reassembles each little-endian pair; the narrowing cast turns values of 0x8000 and
            // above into negatives.
            const auto v =
                static_cast<std::int16_t>(sound.samples[2 * i] | (sound.samples[2 * i + 1] << 8));
            EXPECT_EQ(v, c.out[i]) << i;
        }
    }
}

// The tags are found by a byte search, not by walking the chunks: the first
// "data" after the format chunk's start wins even inside another chunk, and
// that chunk's size decides.
TEST(WavReader, TakesTheFirstDataBytesAfterTheFormatEvenInsideAnotherChunk) {
    // A LIST chunk of 12 bytes wrapping a "data" tag, a size of 4 and four marker bytes, placed
    // before the real data chunk.
    Bytes between;
    PutTag(between, "LIST");
    Put32(between, 12);
    PutTag(between, "data");
    Put32(between, 4);
    between.insert(between.end(), {0xAA, 0xBB, 0xCC, 0xDD});
    WavSound sound;
    std::string reason;
    ASSERT_TRUE(Read(Build({.between = between}), sound, reason)) << reason;
    // The marker bytes, not the real samples 1 to 8, show the tag inside LIST was taken.
    EXPECT_EQ(sound.samples, (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
}

// The shared WAV test files. PCM of 8, 16, 24 or 32 bits in one or two
// channels with a format chunk of at most 18 bytes is played; the "invalid"
// files accepted here are damaged only where nothing is read (a "smpl" chunk,
// a missing padding byte) or have a data chunk cut by the file's end.
struct Accepted {
    // sampleBytes is the data chunk's length in bytes; cut marks the one file whose data runs past
    // its end.
    const char* file;
    unsigned channels;
    unsigned bits;
    std::size_t sampleBytes;
    bool cut = false;
};

const std::vector<Accepted> kAccepted = {
    {"valid/mono_pcm_8_44100.wav", 1, 8, 2240},
    {"valid/mono_pcm_8_44100_with_padding_byte.wav", 1, 8, 2241},
    {"valid/stereo_pcm_8_44100.wav", 2, 8, 4480},
    {"valid/mono_pcm_16_44100.wav", 1, 16, 4480},
    {"valid/mono_pcm_16_44100_junk_chunk_final_chunk_missing_padding_byte.wav", 1, 16, 4480},
    {"valid/mono_pcm_16_44100_junk_chunk_with_padding_byte.wav", 1, 16, 4480},
    {"valid/stereo_pcm_16_44100.wav", 2, 16, 8960},
    {"valid/mono_pcm_24_44100.wav", 1, 24, 6720},
    {"valid/stereo_pcm_24_44100.wav", 2, 24, 13440},
    {"valid/mono_pcm_32_44100.wav", 1, 32, 8960},
    {"valid/stereo_pcm_32_44100.wav", 2, 32, 17920},
    {"valid/no_samples.wav", 1, 8, 0},
    {"valid/format_chunk_with_extra_byte_and_padding_byte.wav", 1, 8, 2240},
    {"valid/with_multiple_smpl_chunks_after_data_chunk.wav", 1, 8, 2240},
    {"valid/with_multiple_smpl_chunks_before_and_after_data_chunk.wav", 1, 8, 2240},
    {"valid/with_multiple_smpl_chunks_before_data_chunk.wav", 1, 8, 2240},
    {"valid/with_smpl_chunk_after_data_chunk.wav", 2, 16, 8960},
    {"valid/with_smpl_chunk_after_data_chunk_and_data_chunk_has_padding_byte.wav", 1, 8, 2241},
    {"valid/with_smpl_chunk_before_data_chunk.wav", 2, 16, 8960},
    {"valid/with_smpl_chunk_no_loops.wav", 2, 16, 8960},
    {"valid/with_smpl_chunk_with_extra_unused_bytes.wav", 2, 16, 8960},
    {"valid/with_smpl_chunk_with_fields_out_of_range.wav", 2, 16, 8960},
    {"valid/with_smpl_chunk_with_sampler_specific_data.wav", 2, 16, 8960},
    {"invalid/data_chunk_truncated.wav", 1, 8, 2240, true},
    {"invalid/format_chunk_with_extra_byte_and_missing_padding_byte.wav", 1, 8, 2240},
    {"invalid/smpl_chunk_empty.wav", 2, 16, 8960},
    {"invalid/smpl_chunk_loop_count_too_high.wav", 2, 16, 8960},
    {"invalid/smpl_chunk_truncated.wav", 2, 16, 8960},
    {"invalid/smpl_chunk_truncated_sampler_specific_data.wav", 2, 16, 8960},
};

// Why some of the other files are refused.
const std::vector<std::pair<const char*, const char*>> kRefused = {
    {"invalid/empty.wav", "no format chunk"},
    {"invalid/riff_chunk_has_no_child_chunks.wav", "no format chunk"},
    {"invalid/empty_format_chunk.wav", "runs past the file"},
    {"invalid/insufficient_format_chunk.wav", "no data chunk"},
    {"invalid/no_data_chunk.wav", "no data chunk"},
    {"invalid/format_chunk_after_data_chunk.wav", "no data chunk"},
    {"invalid/data_chunk_ends_after_chunk_id.wav", "no data chunk"},
    {"invalid/extensible_format_chunk_extension_incomplete.wav", "longer than 18"},
    {"invalid/float_format_chunk_extension_size_incomplete.wav", "not a PCM format"},
    {"unsupported/bad_channel_count.wav", "channels"},
    {"unsupported/bad_sample_rate.wav", "rate of 0"},
    {"unsupported/unsupported_bits_per_sample.wav", "not 8, 16, 24 or 32 bits"},
    {"unsupported/unsupported_audio_format.wav", "not a PCM format"},
    {"valid/mono_pcm_16_44100_with_extension.wav", "longer than 18"},
    {"valid/extensible_stereo_pcm_16_44100.wav", "longer than 18"},
    {"valid/tri_pcm_16_44100.wav", "channels"},
    {"valid/tri_pcm_8_44100.wav", "channels"},
    {"valid/stereo_float_32_44100.wav", "not a PCM format"},
    {"valid/format_chunk_with_extra_bytes.wav", "longer than 18"},
};

// The shared WAV test files sit under the test data directory in a "wav" folder, with valid,
// invalid and unsupported subfolders.
std::filesystem::path WavDir() {
    return testsupport::DataDir() / "wav";
}

// Paths are relative to WavDir; the text is copied into bytes so these files also go through the
// exact-length copy in Read.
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
        // Every accepted file is plain PCM at 44100 Hz; only channels, width, length and cut
        // differ.
        EXPECT_EQ(sound.format.formatTag, 1);
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.samplesPerSec, 44100u);
        EXPECT_EQ(sound.format.bitsPerSample, c.bits);
        EXPECT_EQ(sound.samples.size(), c.sampleBytes);
        EXPECT_EQ(sound.cut, c.cut);
    }
}

// First the listed reasons are checked, then every .wav in the tree must be accepted exactly when
// it is in kAccepted.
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
    // The walk is recursive, so files in every subfolder count, including ones in neither list;
    // those must be refused.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WavDir())) {
        if (entry.path().extension() != ".wav") continue;
        // The relative path is the key compared with the entries of kAccepted.
        const std::string rel = std::filesystem::relative(entry.path(), WavDir()).string();
        SCOPED_TRACE(rel);
        ++files;
        WavSound sound;
        std::string reason;
        const bool ok = ReadFile(rel, sound, reason);
        EXPECT_EQ(ok, accepted.count(rel) == 1) << reason;
        if (!ok) {
            // A refused file must still give a reason, even one not listed in kRefused.
            EXPECT_FALSE(reason.empty());
        }
    }
    // At least one file must be found, or the walk above would pass without checking anything.
    EXPECT_GT(files, 0);
}

}  // namespace
