#include "audio/OggDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using audio::OggDecoder;
using Bytes = std::vector<std::uint8_t>;

std::filesystem::path VorbisDir() {
    return testsupport::DataDir() / "vorbis";
}

Bytes Load(const std::string& file) {
    const std::string s = testsupport::ReadFile(VorbisDir() / file);
    return Bytes(s.begin(), s.end());
}

// Bytes in a block that ends exactly where they end, so that the sanitizer
// build catches any read past them.
struct Exact {
    explicit Exact(const Bytes& b)
        : size(b.size()), data(std::make_unique<std::uint8_t[]>(b.size())) {
        std::copy(b.begin(), b.end(), data.get());
    }
    std::span<const std::uint8_t> Span() const { return {data.get(), size}; }
    std::size_t size;
    std::unique_ptr<std::uint8_t[]> data;
};

// Everything left in the stream, read in buffer halves of an odd size the
// way a stream buffer asks, up to `limit` bytes.
Bytes DecodeRest(OggDecoder& d, std::size_t limit = 64u << 20) {
    Bytes out;
    Bytes half(4099);
    while (out.size() < limit) {
        const std::size_t n = d.Read(half.data(), half.size());
        EXPECT_LE(n, half.size());
        EXPECT_EQ(n % d.FrameBytes(), 0u);
        if (n == 0) break;
        out.insert(out.end(), half.begin(), half.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

// Files that decode whole, opened both from disk and from memory: the layout
// is the headers', and the length is what the last page's position says.
TEST(OggDecoder, ValidFilesDecodeToTheirFullLengthFromDiskAndFromMemory) {
    struct Case {
        const char* file;
        int channels;
        std::int64_t rate;
    };
    const std::vector<Case> cases = {
        {"libnogg/square.ogg", 1, 4000},
        {"libnogg/square-stereo.ogg", 2, 4000},
        {"libnogg/square-multipage.ogg", 1, 4000},
        {"libnogg/empty-page.ogg", 1, 4000},
        {"libnogg/noise-stereo.ogg", 2, 44100},
        {"libnogg/noise-6ch.ogg", 6, 44100},
        {"libnogg/6ch-moving-sine-floor0.ogg", 6, 44100},
        {"libnogg/split-packet.ogg", 1, 44100},
        {"libnogg/long-short.ogg", 1, 44100},
        {"libnogg/partial-granule-position.ogg", 1, 44100},
        {"libnogg/large-pages.ogg", 1, 44100},
        {"libnogg/zero-length.ogg", 2, 44100},
        {"bugs/audio_simple_err.ogg", 2, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OggDecoder fromDisk;
        std::string reason;
        ASSERT_TRUE(fromDisk.Open((VorbisDir() / c.file).string(), reason)) << reason;
        EXPECT_TRUE(reason.empty());
        EXPECT_EQ(fromDisk.Channels(), c.channels);
        EXPECT_EQ(fromDisk.Rate(), c.rate);
        EXPECT_EQ(fromDisk.FrameBytes(), 2u * static_cast<unsigned>(c.channels));
        const std::int64_t frames = fromDisk.TotalFrames();
        ASSERT_GE(frames, 0);
        const Bytes disk = DecodeRest(fromDisk);
        EXPECT_EQ(disk.size(), static_cast<std::size_t>(frames) * fromDisk.FrameBytes());
        EXPECT_TRUE(fromDisk.Failure().empty()) << fromDisk.Failure();
        Bytes none(64);
        EXPECT_EQ(fromDisk.Read(none.data(), none.size()), 0u) << "the end stays the end";

        const Exact bytes(Load(c.file));
        OggDecoder fromMemory;
        ASSERT_TRUE(fromMemory.Open(bytes.Span(), reason)) << reason;
        EXPECT_EQ(fromMemory.Channels(), c.channels);
        EXPECT_EQ(fromMemory.TotalFrames(), frames);
        EXPECT_EQ(DecodeRest(fromMemory), disk);
    }
}

// Looping seeks back to the first sample: after the end, and from the middle,
// the same samples come again, and a closed decoder gives nothing.
TEST(OggDecoder, RewindStartsTheSameSamplesAgain) {
    const Exact bytes(Load("libnogg/noise-stereo.ogg"));
    OggDecoder d;
    std::string reason;
    ASSERT_TRUE(d.Open(bytes.Span(), reason)) << reason;
    const Bytes whole = DecodeRest(d);
    ASSERT_EQ(whole.size(), 2048u);

    ASSERT_TRUE(d.Rewind());
    EXPECT_EQ(DecodeRest(d), whole) << "after the end";

    ASSERT_TRUE(d.Rewind());
    Bytes part(1000);
    ASSERT_EQ(d.Read(part.data(), part.size()), 1000u);
    ASSERT_TRUE(d.Rewind());
    EXPECT_EQ(DecodeRest(d), whole) << "from the middle";

    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Channels(), 0);
    EXPECT_EQ(d.TotalFrames(), -1);
    EXPECT_EQ(d.Read(part.data(), part.size()), 0u);
    EXPECT_FALSE(d.Rewind());
}

// Read gives whole frames only: a stereo frame is four bytes.
TEST(OggDecoder, ReadGivesWholeFramesOnly) {
    const Exact bytes(Load("libnogg/noise-stereo.ogg"));
    OggDecoder d;
    std::string reason;
    ASSERT_TRUE(d.Open(bytes.Span(), reason)) << reason;
    Bytes out(7, 0xEE);
    EXPECT_EQ(d.Read(out.data(), 3), 0u);
    EXPECT_EQ(out[0], 0xEE) << "nothing written for less than a frame";
    EXPECT_EQ(d.Read(out.data(), 7), 4u);
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(DecodeRest(d).size(), 2048u - 4u);
}

// What the caller's log line needs when a file is refused.
TEST(OggDecoder, RefusesMissingAndNonVorbisFilesWithAReason) {
    OggDecoder d;
    std::string reason;
    EXPECT_FALSE(d.Open((VorbisDir() / "no-such-file.ogg").string(), reason));
    EXPECT_NE(reason.find("could not be opened"), std::string::npos) << reason;
    EXPECT_FALSE(d.IsOpen());

    const Bytes wav = Load("../wav/valid/mono_pcm_16_44100.wav");
    Bytes oggHeaderOnly = Load("libnogg/square.ogg");
    oggHeaderOnly.resize(58);  // the identification page and nothing more
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"a WAV file", wav},
        {"text", Bytes{'O', 'g', 'g', 'S', ' ', 'n', 'o', 't'}},
        {"identification page only", oggHeaderOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Exact bytes(c.bytes);
        reason.clear();
        EXPECT_FALSE(d.Open(bytes.Span(), reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_FALSE(d.IsOpen());
        EXPECT_EQ(d.Channels(), 0);
    }
}

// A page damaged in the middle of the stream is skipped: decoding goes on
// with the pages after it and ends cleanly, short of the full length.
TEST(OggDecoder, SkipsADamagedPageInTheMiddle) {
    Bytes file = Load("libnogg/6ch-all-page-types.ogg");
    ASSERT_EQ(file.size(), 15520u);
    // The ninth of its twenty pages runs from 10231 to 10514: spoil a byte of
    // its body, so that its checksum fails.
    file[10400] ^= 0x55;
    const Exact bytes(file);
    OggDecoder d;
    std::string reason;
    ASSERT_TRUE(d.Open(bytes.Span(), reason)) << reason;
    const std::size_t full = static_cast<std::size_t>(d.TotalFrames()) * d.FrameBytes();
    const Bytes got = DecodeRest(d);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), full);
    EXPECT_TRUE(d.Failure().empty()) << d.Failure();
}

// Damaged and unusual files: each is either refused at open with a reason or
// decodes to a clean end, within bounds; the sanitizer build checks that no
// buffer is read outside. The decoded length is never more than the stream
// says.
TEST(OggDecoder, DamagedFilesAreRefusedOrEndCleanly) {
    std::vector<std::string> files;
    for (const auto& dir : {"fuzzed", "libnogg"}) {
        for (const auto& e : std::filesystem::directory_iterator(VorbisDir() / dir))
            if (e.path().extension() == ".ogg")
                files.push_back(std::string(dir) + "/" + e.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 40u);
    int refused = 0;
    int failed = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const Exact bytes(Load(file));
        OggDecoder d;
        std::string reason;
        if (!d.Open(bytes.Span(), reason)) {
            EXPECT_FALSE(reason.empty());
            ++refused;
            continue;
        }
        EXPECT_GE(d.Channels(), 1);
        EXPECT_GE(d.Rate(), 1);
        const std::size_t decoded = DecodeRest(d).size();
        if (d.TotalFrames() >= 0) {
            EXPECT_LE(decoded, static_cast<std::size_t>(d.TotalFrames()) * d.FrameBytes());
        }
        // A stream that failed is not looped; a loop over one that ended
        // cleanly must end too.
        if (!d.Failure().empty()) {
            EXPECT_FALSE(d.Rewind());
            Bytes more(64);
            EXPECT_EQ(d.Read(more.data(), more.size()), 0u);
            ++failed;
        } else if (d.Rewind() && d.TotalFrames() >= 0) {
            EXPECT_LE(DecodeRest(d).size(),
                      static_cast<std::size_t>(d.TotalFrames()) * d.FrameBytes());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(failed, 0);
}

// Every cut of a valid file, as a stream that was not fully written: refused
// or decoded to an end, never read past.
TEST(OggDecoder, TruncatedFilesAreRefusedOrEndCleanly) {
    const Bytes file = Load("libnogg/square-stereo.ogg");
    for (std::size_t cut = 0; cut < file.size(); cut += 7) {
        SCOPED_TRACE(cut);
        const Exact bytes(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
        OggDecoder d;
        std::string reason;
        if (!d.Open(bytes.Span(), reason)) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_LE(DecodeRest(d).size(), 80u);
    }
}

}  // namespace
