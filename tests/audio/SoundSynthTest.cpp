#include "SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "audio/OggDecoder.h"
#include "audio/WavReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

synth::Signal Sine(int rate, double freq, std::size_t frames, double amplitude) {
    synth::Signal s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / rate));
    return s;
}

// Root mean square of one channel of interleaved samples.
double Rms(const std::vector<std::int16_t>& s, int channels, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < s.size(); i += channels, ++n)
        sum += static_cast<double>(s[i]) * s[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

std::vector<std::int16_t> DecodeAll(audio::OggDecoder& d) {
    std::vector<std::int16_t> out;
    std::vector<std::uint8_t> buf(4096);
    while (std::size_t n = d.Read(buf.data(), buf.size()))
        for (std::size_t i = 0; i + 1 < n; i += 2)
            out.push_back(static_cast<std::int16_t>(buf[i] | (buf[i + 1] << 8)));
    return out;
}

// Encoded Ogg Vorbis decodes through the engine's decoder to exactly the
// frames given, at the rate and in the channels given, with a tone in the
// left channel only kept in the left channel at about its level and shape.
TEST(SoundSynth, OggVorbisDecodesBackToTheSameLengthLayoutAndSignal) {
    struct Case {
        int rate, channels;
        std::size_t frames;
        float quality;
    };
    const Case cases[] = {
        {44100, 2, 22050, 0.1f},
        {22050, 1, 11025 + 17, 0.0f},
        {48000, 2, 1000, 0.4f},  // shorter than one encoder block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const synth::Signal tone = Sine(c.rate, 440, c.frames, 0.5);
        const synth::Pcm pcm = c.channels == 2 ? synth::ToPcm(c.rate, tone, synth::Signal{})
                                               : synth::ToPcm(c.rate, 1, tone);
        const Bytes ogg = synth::EncodeOggVorbis(pcm, c.quality);
        ASSERT_FALSE(ogg.empty());

        audio::OggDecoder d;
        std::string reason;
        ASSERT_TRUE(d.Open(ogg, reason)) << reason;
        EXPECT_EQ(d.Rate(), c.rate);
        EXPECT_EQ(d.Channels(), c.channels);
        EXPECT_EQ(d.TotalFrames(), static_cast<std::int64_t>(c.frames));
        const std::vector<std::int16_t> out = DecodeAll(d);
        ASSERT_EQ(out.size(), pcm.samples.size());
        EXPECT_TRUE(d.Failure().empty()) << d.Failure();

        const double level = Rms(pcm.samples, c.channels, 0);
        EXPECT_NEAR(Rms(out, c.channels, 0), level, level * 0.15);
        if (c.channels == 2) {
            EXPECT_LT(Rms(out, 2, 1), level * 0.03);
        }
        // The decoded tone lines up with the original: the difference is far
        // below the tone itself (a shifted or reversed tone would not be).
        std::vector<std::int16_t> diff(out.size());
        for (std::size_t i = 0; i < out.size(); i += c.channels)
            diff[i] = static_cast<std::int16_t>(out[i] - pcm.samples[i]);
        EXPECT_LT(Rms(diff, c.channels, 0), level * 0.2);
    }
}

TEST(SoundSynth, OggVorbisRefusesWhatItCannotEncode) {
    const synth::Signal tone = Sine(22050, 440, 2000, 0.5);
    synth::Pcm noChannels = synth::ToPcm(22050, 1, tone);
    noChannels.channels = 0;
    synth::Pcm noRate = synth::ToPcm(22050, 1, tone);
    noRate.rate = 0;
    for (const synth::Pcm& pcm : {noChannels, noRate, synth::Pcm{22050, 1, {}}})
        EXPECT_TRUE(synth::EncodeOggVorbis(pcm, 0.1f).empty());
    EXPECT_TRUE(synth::EncodeOggVorbis(synth::ToPcm(22050, 1, tone), 5.0f).empty());
}

// The build writes the same files every time: a fixed seed gives the same
// babble and the encoder the same bytes.
TEST(SoundSynth, SameInputGivesTheSameBytes) {
    auto make = [] {
        synth::Rng rng(7);
        const synth::Signal s = synth::Babble(22050, 1.0, {220, 1.1, 6}, rng);
        return synth::EncodeOggVorbis(synth::ToPcm(22050, 1, s), 0.0f);
    };
    const Bytes first = make();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, make());
}

// WAV bytes are read back by the engine's reader with the format and the
// samples given, extreme values included.
TEST(SoundSynth, WavIsReadBackWithItsFormatAndSamples) {
    const synth::Pcm cases[] = {
        {22050, 1, {0, 1, -1, 32767, -32768, 1234, -4321}},
        {44100, 2, {100, -100, 32767, -32768, 0, 7, -7, 255}},
    };
    for (const synth::Pcm& pcm : cases) {
        SCOPED_TRACE(pcm.rate);
        const Bytes bytes = synth::EncodeWav(pcm);
        EXPECT_EQ(bytes.size(), 44 + pcm.samples.size() * 2);
        audio::WavSound sound;
        std::string reason;
        ASSERT_TRUE(audio::ReadWav(bytes, sound, reason)) << reason;
        EXPECT_EQ(sound.format.formatTag, 1);
        EXPECT_EQ(sound.format.channels, pcm.channels);
        EXPECT_EQ(sound.format.samplesPerSec, static_cast<std::uint32_t>(pcm.rate));
        EXPECT_EQ(sound.format.bitsPerSample, 16);
        EXPECT_EQ(sound.format.blockAlign, pcm.channels * 2);
        ASSERT_EQ(sound.samples.size(), pcm.samples.size() * 2);
        for (std::size_t i = 0; i < pcm.samples.size(); ++i)
            EXPECT_EQ(
                static_cast<std::int16_t>(sound.samples[2 * i] | (sound.samples[2 * i + 1] << 8)),
                pcm.samples[i]);
    }
}

// Values beyond full scale are clipped, not wrapped round to the other sign.
TEST(SoundSynth, PcmClipsInsteadOfWrapping) {
    const synth::Pcm mono = synth::ToPcm(8000, 1, {2.0f, -3.0f, 0.5f, -1.0f, 1.0001f});
    EXPECT_EQ(mono.samples, (std::vector<std::int16_t>{32767, -32767, 16384, -32767, 32767}));
    const synth::Pcm stereo = synth::ToPcm(8000, {1.5f, 0.25f}, {-1.5f});
    EXPECT_EQ(stereo.samples, (std::vector<std::int16_t>{32767, -32767, 8192, 0}));
}

// Second differences of a loop: `Seam` the larger of the two across the join
// (last sample to first), `Inside` all but the largest thousandth of those
// within it. A click is a sudden change of slope, which shows up here even
// where the plain step from sample to sample looks ordinary.
struct Bends {
    float seam = 0, inside = 0;
    explicit Bends(const synth::Signal& s) {
        const std::size_t n = s.size();
        auto bend = [&](std::size_t i) {
            return std::fabs(s[(i + 1) % n] - 2 * s[i % n] + s[(i + n - 1) % n]);
        };
        seam = std::max(bend(n - 1), bend(n));
        std::vector<float> all;
        for (std::size_t i = 1; i + 1 < n; ++i) all.push_back(bend(i));
        const auto rank = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 999 / 1000);
        std::nth_element(all.begin(), rank, all.end());
        inside = *rank;
    }
};

// A loop joins without a click: a note that rings over the end comes back at
// the start, and filtered noise starts from the state its end leaves.
TEST(SoundSynth, LoopsJoinWithoutAClick) {
    constexpr int kRate = 22050;
    // A note held over the end of the loop; at 222.5 Hz the loop's last
    // sample is near a crest.
    const std::vector<synth::Note> notes = {{0.9, 0.5, 69 + 12 * std::log2(222.5 / 440), 0.3}};
    const synth::Signal tone =
        synth::Sequence(kRate, 1.0, notes, {{1.0, 0.3}, 0}, {0.01, 0.1, 0.8, 0.3}, true);
    synth::Rng rng(3);
    // Slow noise, whose filters take many samples to settle.
    const synth::Signal noise = synth::NoiseLoop(kRate, 1.0, 1.0, {60, 10}, rng);
    for (const synth::Signal* s : {&tone, &noise}) {
        ASSERT_EQ(s->size(), static_cast<std::size_t>(kRate));
        EXPECT_GT(std::fabs(s->back()), 0.0f);
        const Bends b(*s);
        EXPECT_LE(b.seam, b.inside);
    }
    // Cut instead of wrapped, the same note ends in a click.
    const Bends cut(
        synth::Sequence(kRate, 1.0, notes, {{1.0, 0.3}, 0}, {0.01, 0.1, 0.8, 0.3}, false));
    EXPECT_GT(cut.seam, cut.inside * 2);
}

// The babble sounds like talk: finite, within full scale, with pauses
// between words and voiced stretches.
TEST(SoundSynth, BabbleHasWordsAndPauses) {
    constexpr int kRate = 22050;
    synth::Rng rng(11);
    const synth::Signal s = synth::Babble(kRate, 2.5, {300, 1.2, 7}, rng);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(2.5 * kRate));
    int quiet = 0, loud = 0;
    constexpr std::size_t kWindow = kRate / 50;  // 20 ms
    for (std::size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) {
            ASSERT_TRUE(std::isfinite(s[i]));
            ASSERT_LE(std::fabs(s[i]), 1.0f);
            sum += s[i] * s[i];
        }
        const double rms = std::sqrt(sum / kWindow);
        quiet += rms < 0.01;
        loud += rms > 0.1;
    }
    EXPECT_GE(quiet, 5);  // at least 100 ms of pauses
    EXPECT_GE(loud, 40);  // and most of the rest spoken
}

}  // namespace
