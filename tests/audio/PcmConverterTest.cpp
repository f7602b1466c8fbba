/*
 * Tests for PcmConverter, which takes interleaved 16-bit frames at a given rate and channel count
 * through Put and hands back frames through Get. The helper feeds the input in uneven pieces,
 * drains after each Put, then calls Flush and drains the tail. The tests expect one second of
 * input to come out as about 44100 frames. For the tone, they also check zero crossings and peak
 * level in each channel. A channel count of 3 must leave the converter invalid and refusing input.
 */
#include "audio/PcmConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using audio::PcmConverter;
using Samples = std::vector<std::int16_t>;

// Feeds `input` in uneven pieces, then drains everything after the flush.
Samples ConvertInPieces(PcmConverter& converter, const Samples& input) {
    const int channels = converter.Channels();
    const int frames = static_cast<int>(input.size()) / channels;
    Samples out;
    // Room for 4096 frames of up to two channels, matching the 4096 frames asked of Get.
    Samples piece(4096 * 2);
    auto drain = [&] {
        // Get returns the number of frames written, and the loop stops when it returns zero.
        while (int got = converter.Get(piece.data(), 4096)) {
            out.insert(out.end(), piece.begin(), piece.begin() + got * channels);
        }
    };
    // The piece sizes change as 333, 332, 325, … (e.g. 333 x 7 = 2331, % 1000 = 331, + 1 = 332),
    // so the pieces never line up with any internal block size.
    for (int at = 0, size = 333; at < frames; at += size, size = size * 7 % 1000 + 1) {
        // The last piece is cut down to the frames that are left.
        const int n = std::min(size, frames - at);
        EXPECT_TRUE(converter.Put(input.data() + static_cast<std::ptrdiff_t>(at) * channels, n));
        drain();
    }
    // Flush comes after the last Put, and one more drain collects the frames it releases.
    converter.Flush();
    drain();
    return out;
}

// One second of a 441 Hz tone: after conversion it lasts one device second
// and keeps its pitch (zero crossings) and level, in each channel.
TEST(PcmConverter, OtherRatesBecomeOneDeviceSecondWithPitchAndLevelKept) {
    struct Case {
        int channels;
        int rate;
    };
    for (const Case c : {Case{1, 22050}, Case{2, 48000}, Case{2, 44100}, Case{1, 11025}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " x " << c.rate);
        Samples input;
        for (int i = 0; i < c.rate; ++i) {
            // 441 cycles in one second give 882 sign changes, at amplitude 10000.
            const double s = 10000.0 * std::sin(2.0 * M_PI * 441.0 * i / c.rate);
            for (int ch = 0; ch < c.channels; ++ch) {
                // The second channel is the inverse of the first, so the two channels carry
                // different samples.
                input.push_back(static_cast<std::int16_t>(std::lrint(ch == 0 ? s : -s)));
            }
        }
        PcmConverter converter(c.channels, c.rate);
        ASSERT_TRUE(converter.Valid());
        const Samples out = ConvertInPieces(converter, input);
        const int frames = static_cast<int>(out.size()) / c.channels;
        // 64 frames of slack for the converter's edges.
        EXPECT_NEAR(frames, 44100, 64);
        for (int ch = 0; ch < c.channels; ++ch) {
            int crossings = 0;
            int peak = 0;
            for (int i = 1; i < frames; ++i) {
                const int a = out[static_cast<std::size_t>((i - 1) * c.channels + ch)];
                const int b = out[static_cast<std::size_t>(i * c.channels + ch)];
                if ((a < 0) != (b < 0)) ++crossings;
                peak = std::max(peak, std::abs(b));
            }
            EXPECT_NEAR(crossings, 882, 4) << "channel " << ch;
            EXPECT_NEAR(peak, 10000, 300) << "channel " << ch;
        }
    }
}

// A whole sound given in one put, as an effect is, keeps its full length.
TEST(PcmConverter, OnePutOfAWholeSoundKeepsItsEnd) {
    for (int channels : {1, 2}) {
        PcmConverter converter(channels, 22050);
        const Samples input(static_cast<std::size_t>(22050) * channels, 1000);
        // All 22050 frames go in one call; only Flush then brings out the end.
        ASSERT_TRUE(converter.Put(input.data(), 22050));
        converter.Flush();
        Samples piece(4096 * 2);
        int frames = 0;
        while (int got = converter.Get(piece.data(), 4096)) frames += got;
        EXPECT_NEAR(frames, 44100, 64) << channels;
    }
}

TEST(PcmConverter, RefusesChannelCountsOtherThanOneOrTwo) {
    PcmConverter converter(3, 22050);
    EXPECT_FALSE(converter.Valid());
    const Samples input(6, 1);
    // A converter that is not valid refuses Put and keeps nothing available.
    EXPECT_FALSE(converter.Put(input.data(), 2));
    EXPECT_EQ(converter.Available(), 0);
}

}  // namespace
