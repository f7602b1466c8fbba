// Feeds arbitrary bytes to the movie decoder through memory: opening (the
// MPEG system stream demuxer, stream info, the size check, the decoders),
// then demuxing and decoding up to a few hundred pictures with their sound.
// Nothing may crash, hang or read past the input; an open either succeeds
// with a size within bounds or names its step. Seeds: tests/fuzz/corpus/
// fuzz_movie (tiny movies with and without sound, MPEG-1 and MPEG-2 video).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/MovieDecoder.h"

namespace {

constexpr int kMaxPictures = 300;
constexpr int kMaxPackets = 20000;
// Pictures larger than this are demuxed but not converted: a damaged header
// may declare 4095 x 4095, and every picture would then take 64 MB.
constexpr std::size_t kMaxPictureBytes = 1024 * 1024 * 4;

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
    std::vector<std::uint8_t> frame(pictures ? decoder.FrameBytes() : 0);
    std::vector<std::int16_t> pcm;
    std::int64_t lastPts = -1;
    int shown = 0;
    for (int packets = 0; packets < kMaxPackets && shown < kMaxPictures; ++packets) {
        std::int64_t pts = 0;
        while (pictures && decoder.NextFrame(frame.data(), &pts)) {
            if (pts <= lastPts) __builtin_trap();  // picture times only grow
            lastPts = pts;
            gSink = frame[frame.size() / 2];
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
