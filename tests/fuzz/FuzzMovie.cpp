// Feeds arbitrary bytes to the movie decoder through memory: opening (the
// MPEG system stream demuxer, stream info, the size check, the decoders),
// then demuxing and decoding up to a few hundred pictures with their sound.
// Nothing may crash, hang or read past the input; an open either succeeds
// with a size within bounds or names its step. Seeds: tests/fuzz/corpus/
// fuzz_movie (tiny movies with and without sound, MPEG-1 and MPEG-2 video).
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/MovieDecoder.h"

namespace {

constexpr int kMaxPictures = 300;
constexpr int kMaxPackets = 20000;
// Pictures larger than this are demuxed but not converted: a damaged header
// may declare 4095 x 4095, and every picture would then take 24 MB. The
// conversion is the same code at any size; 1 MB (over 800 x 600) keeps each
// input fast.
constexpr std::size_t kMaxPictureBytes = 1024 * 1024;

volatile unsigned gSink;  // keeps the decoded output from being optimised away

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    movie::MovieDecoder decoder;
    movie::OpenFailure why;
    if (!decoder.OpenMemory(data, size, true, &why)) {
        if (why.step.empty() || decoder.Width() != 0) __builtin_trap();
        return 0;
    }
    if (decoder.Width() < 1 || decoder.Height() < 1 ||
        decoder.Width() > movie::MovieDecoder::kMaxSize ||
        decoder.Height() > movie::MovieDecoder::kMaxSize)
        __builtin_trap();
    const bool pictures = decoder.FrameBytes() <= kMaxPictureBytes;
    // One buffer for the whole run, grown when a picture needs more: zeroing
    // and faulting in a new one for every input took much of the time. Its
    // bytes past this movie's picture are poisoned, so that a write past the
    // picture is still caught as it would be in a buffer of its own size.
    static std::vector<std::uint8_t> frame;
    ASAN_UNPOISON_MEMORY_REGION(frame.data(), frame.size());
    if (pictures && frame.size() < decoder.FrameBytes()) frame.resize(decoder.FrameBytes());
    const std::size_t used = pictures ? decoder.FrameBytes() : 0;
    ASAN_POISON_MEMORY_REGION(frame.data() + used, frame.size() - used);
    std::vector<std::int16_t> pcm;
    std::int64_t lastPts = -1;
    int shown = 0;
    for (int packets = 0; packets < kMaxPackets && shown < kMaxPictures; ++packets) {
        std::int64_t pts = 0;
        while (pictures && decoder.NextFrame(frame.data(), &pts)) {
            if (pts <= lastPts) __builtin_trap();  // picture times only grow
            lastPts = pts;
            gSink = frame[decoder.FrameBytes() / 2];
            ++shown;
        }
        if (decoder.VideoEnded() && decoder.DemuxEnded()) break;
        pcm.clear();
        if (!decoder.ReadPacket(&pcm) && !pictures) break;
        if (pcm.size() % 2 != 0) __builtin_trap();  // whole stereo frames
        if (!pcm.empty()) gSink = static_cast<unsigned>(pcm.back());
    }
    return 0;
}
