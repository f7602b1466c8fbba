/*
 * Builds short sounds as mono float signals and turns them into 16-bit PCM, WAV bytes or Ogg
 * Vorbis bytes. Tones sum harmonic partials, optionally doubled by a detuned copy, and are shaped
 * by an attack, decay, sustain and release envelope; sequences mix tones into a fixed-length
 * buffer, and noise is white noise passed through a one-pole low pass and optional high pass.
 * Babble plans syllables into a per-sample pitch, loudness and formant track, then synthesises
 * harmonics weighted by formant resonances and mixes in consonant hiss. Every random step draws
 * from the caller's Rng, so the same seed and the same order of calls give the same samples. The
 * usual path is Signal, then ToPcm, then EncodeWav or EncodeOggVorbis.
 */
#include "SoundSynth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

std::size_t SamplesFor(int rate, double seconds) {
    // Rounds to the nearest sample, so 0.5 s at 44100 Hz gives 22050; zero or negative durations
    // give an empty length.
    return seconds > 0 ? static_cast<std::size_t>(std::lround(seconds * rate)) : 0;
}

// Coefficient of a one-pole low pass at `hz`: y += a * (x - y).
double OnePole(int rate, double hz) {
    // For 1000 Hz at 44100 Hz, exp(-0.1425) is about 0.867, so a is about 0.133; higher cutoffs
    // move y closer to x on each step.
    return 1.0 - std::exp(-kTwoPi * hz / rate);
}

// The low pass and high pass of NoiseShape over one sample, with their state.
struct NoiseFilter {
    // lowA of 1 makes the low pass follow its input exactly, and highA of 0 turns the high pass
    // off; the constructor changes them only for positive cutoffs.
    double low = 0, lowA = 1;
    double highLow = 0, highA = 0;

    NoiseFilter(int rate, const NoiseShape& shape) {
        if (shape.cutoffHz > 0) lowA = OnePole(rate, shape.cutoffHz);
        if (shape.highPassHz > 0) highA = OnePole(rate, shape.highPassHz);
    }
    // The high pass is the low-passed value minus a slower low pass of it, so the state in low and
    // highLow carries from one sample to the next.
    double Step(double x) {
        low += lowA * (x - low);
        if (highA == 0) return low;
        highLow += highA * (low - highLow);
        return low - highLow;
    }
};

}  // namespace

// ---- Random numbers ---------------------------------------------------------

std::uint64_t Rng::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
}

double Rng::Uniform() {
    // The top 53 bits of Next are scaled by 2^-53, giving a value in [0, 1) that is never exactly
    // 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::Signed() {
    return Uniform() * 2 - 1;
}

// ---- Tones and sequences ----------------------------------------------------

double EnvelopeAt(const Envelope& env, double held, double t) {
    // Rises linearly from 0 to 1 over attack, then falls linearly to sustain over decay. Zero
    // attack or decay never divides, because u < 0 is tested first and the strict comparisons then
    // fail.
    auto attackDecay = [&](double u) {
        if (u < 0) return 0.0;
        if (u < env.attack) return u / env.attack;
        if (u < env.attack + env.decay)
            return 1.0 - (1.0 - env.sustain) * (u - env.attack) / env.decay;
        return env.sustain;
    };
    // After `held`, the level falls quadratically from the level reached at `held`. With sustain
    // 0.5, release 0.2 and t 0.1 s past held, r is 0.5 and the level is 0.5 × 0.25 = 0.125.
    if (t < held) return attackDecay(t);
    if (env.release <= 0) return 0.0;
    const double r = (t - held) / env.release;
    return r >= 1 ? 0.0 : attackDecay(held) * (1 - r) * (1 - r);
}

double NoteHz(double midiNote) {
    // MIDI note 69 is 440 Hz and each step is a semitone, so note 60 gives about 261.6 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

Signal Tone(int rate, double freq, double held, double amplitude, const Timbre& timbre,
            const Envelope& env) {
    // The buffer covers the held time plus the release tail, so a release never gets cut short.
    Signal out(SamplesFor(rate, held + env.release));
    // A nonzero detune adds a second copy, and each copy gets half of the partial amplitudes so
    // the sum keeps the undetuned level.
    const int copies = timbre.detuneCents != 0 ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        // A detune of 10 cents multiplies the frequency by 2^(10/1200), about 1.0058.
        const double f = freq * (copy ? std::pow(2.0, timbre.detuneCents / 1200) : 1.0);
        for (std::size_t k = 0; k < timbre.partials.size(); ++k) {
            const double fk = f * static_cast<double>(k + 1);
            // Partials are consecutive harmonics, so once one reaches half the rate every later
            // one would too.
            if (fk >= rate / 2.0) break;  // above the Nyquist limit it would alias
            const double step = kTwoPi * fk / rate;
            const double a = timbre.partials[k] / copies;
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] += static_cast<float>(a * std::sin(step * static_cast<double>(i)));
        }
    }
    // The envelope and overall amplitude are applied once, after all partials and copies have been
    // summed.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] *=
            static_cast<float>(amplitude * EnvelopeAt(env, held, static_cast<double>(i) / rate));
    return out;
}

Signal Sequence(int rate, double seconds, const std::vector<Note>& notes, const Timbre& timbre,
                const Envelope& env, bool wrap) {
    // The output is exactly `seconds` long no matter where the notes end; an empty buffer returns
    // early, which also keeps the modulo below from dividing by zero.
    Signal out(SamplesFor(rate, seconds));
    if (out.empty()) return out;
    for (const Note& n : notes) {
        const Signal tone = Tone(rate, NoteHz(n.midi), n.length, n.amplitude, timbre, env);
        const std::size_t at = SamplesFor(rate, n.start);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            std::size_t j = at + i;
            // With wrap set, samples that run past the end fold back to the start, which suits
            // looping. In a 2 s buffer at 44100 Hz, sample 88300 of a note lands on 100.
            if (j >= out.size()) {
                if (!wrap) break;
                j %= out.size();
            }
            out[j] += tone[i];
        }
    }
    return out;
}

// ---- Noise ------------------------------------------------------------------

Signal Noise(int rate, double held, double amplitude, const NoiseShape& shape, const Envelope& env,
             Rng& rng) {
    Signal out(SamplesFor(rate, held + env.release));
    NoiseFilter filter(rate, shape);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Draws exactly one random value per sample, so the Rng moves on by the output length.
        const double e = EnvelopeAt(env, held, static_cast<double>(i) / rate);
        out[i] = static_cast<float>(amplitude * e * filter.Step(rng.Signed()));
    }
    return out;
}

Signal NoiseLoop(int rate, double seconds, double amplitude, const NoiseShape& shape, Rng& rng) {
    // The white noise is drawn once and stored, so both filter passes see the same samples and the
    // Rng moves on by exactly the loop length.
    Signal white(SamplesFor(rate, seconds));
    for (float& s : white) s = static_cast<float>(rng.Signed());
    NoiseFilter filter(rate, shape);
    // The first pass only settles the filters on the loop's own samples, so
    // the second starts from the state the loop's end leaves.
    for (float s : white) filter.Step(s);
    Signal out(white.size());
    for (std::size_t i = 0; i < white.size(); ++i)
        out[i] = static_cast<float>(amplitude * filter.Step(white[i]));
    return out;
}

// ---- Babble -----------------------------------------------------------------

namespace {

// The first three formants of five vowels (a, i, u, e, o), Hz, adult voice.
constexpr std::array<std::array<double, 3>, 5> kVowels = {{
    {800, 1200, 2500},
    {300, 2300, 3000},
    {350, 1400, 2500},
    {500, 1900, 2500},
    {500, 900, 2500},
}};
// Higher formants get wider bandwidths and smaller weights, so the first formant shapes the vowel
// most.
constexpr std::array<double, 3> kFormantBandwidth = {90, 110, 150};
constexpr std::array<double, 3> kFormantWeight = {1.0, 0.55, 0.25};

// The course of the voice, sample by sample: pitch, loudness, formants.
struct VoiceTrack {
    // A pitch or level of zero marks silence; Babble skips those samples and leaves them at zero.
    std::vector<double> pitch, level;
    std::array<std::vector<double>, 3> formant;

    explicit VoiceTrack(std::size_t n) : pitch(n, 0), level(n, 0) {
        for (auto& f : formant) f.assign(n, 0);
    }
};

// Gain of a resonance at `center` with bandwidth `width` for frequency `f`,
// 1 at the centre.
double Resonance(double f, double center, double width) {
    // At f equal to center, x is 1 and d becomes width/center, so the gain is exactly 1. At twice
    // the centre, d is about 3 and the gain falls to about (width/center)/3.
    const double x = f / center;
    const double d = std::sqrt((1 - x * x) * (1 - x * x) +
                               (f * width / (center * center)) * (f * width / (center * center)));
    return (width / center) / d;
}

// Lays out words of 2 to 5 syllables with pauses between them, and writes
// the pitch contour, loudness and formant glides of each syllable into the
// track; the consonant noise at syllable starts goes into `consonants`.
void PlanSyllables(int rate, const Speaker& sp, Rng& rng, VoiceTrack& track, Signal& consonants) {
    const std::size_t n = track.pitch.size();
    const double total = static_cast<double>(n) / rate;
    std::array<double, 3> previous = kVowels[0];
    // Leaves 60 ms of silence at the start and starts no word within 150 ms of the end.
    double t = 0.06;
    while (t < total - 0.15) {
        // Uniform stays below 1, so this gives 2 to 5 syllables.
        const int syllables = 2 + static_cast<int>(rng.Uniform() * 4);
        const double wordStart = t;
        double wordLength = 0;
        std::vector<double> lengths;
        for (int s = 0; s < syllables; ++s) {
            // Each syllable lasts between 0.75 and 1.25 times the mean syllable time.
            lengths.push_back((0.75 + 0.5 * rng.Uniform()) / sp.syllablesPerSec);
            wordLength += lengths.back();
        }
        // Capping the word keeps w, which drives the pitch fall, reaching 1 before the end of the
        // buffer.
        wordLength = std::min(wordLength, total - 0.1 - wordStart);
        for (int s = 0; s < syllables && t < total - 0.12; ++s) {
            const double len = std::min(lengths[static_cast<std::size_t>(s)], total - 0.1 - t);
            const auto& vowel = kVowels[static_cast<std::size_t>(rng.Uniform() * 5)];
            const double accent = 1 + 0.08 * rng.Signed();
            const double loud = 0.7 + 0.3 * rng.Uniform();
            // b is clamped to the track length, so the last syllable cannot write past it.
            const std::size_t a = SamplesFor(rate, t), b = std::min(n, SamplesFor(rate, t + len));
            for (std::size_t i = a; i < b; ++i) {
                const double u = (static_cast<double>(i) / rate - t) / len;  // 0..1 in syllable
                const double w = (static_cast<double>(i) / rate - wordStart) / wordLength;
                // Falling pitch over the word, a little vibrato, an accent per syllable.
                track.pitch[i] =
                    sp.pitchHz * accent * (1.12 - 0.24 * std::clamp(w, 0.0, 1.0)) *
                    (1 + 0.015 * std::sin(kTwoPi * 5.5 * static_cast<double>(i) / rate));
                // The level ramps up over the first 20 % of the syllable and down over the last 30
                // %, so u = 0.1 and u = 0.85 both give half the syllable's loudness.
                track.level[i] = loud * std::min({1.0, u / 0.2, (1 - u) / 0.3});
                const double glide = std::min(1.0, u / 0.4);
                // A smoothstep of the first 40 % of the syllable glides the formants from the
                // previous vowel to this one without a corner.
                const double g = glide * glide * (3 - 2 * glide);
                for (std::size_t f = 0; f < 3; ++f)
                    track.formant[f][i] =
                        sp.formantScale * (previous[f] + (vowel[f] - previous[f]) * g);
            }
            // A consonant at about half of the syllables: a short hiss before the vowel.
            if (rng.Uniform() < 0.5) {
                Envelope burst{0.005, 0.02, 0.4, 0.03};
                const Signal hiss = Noise(rate, 0.03, 0.12 + 0.1 * rng.Uniform(),
                                          {std::min(7000.0, rate * 0.45), 2500}, burst, rng);
                // The hiss starts at the syllable's first sample and may run past the track end;
                // MixInto then grows `consonants`, which Babble trims back.
                MixInto(consonants, hiss, a, 1.0);
            }
            // The vowel carries over into the next syllable and across the pause into the next
            // word, so every glide starts where the last vowel ended.
            previous = vowel;
            t += len;
        }
        t += 0.1 + 0.15 * rng.Uniform();  // pause between words
    }
}

}  // namespace

Signal Babble(int rate, double seconds, const Speaker& speaker, Rng& rng) {
    const std::size_t n = SamplesFor(rate, seconds);
    VoiceTrack track(n);
    Signal consonants(n);
    PlanSyllables(rate, speaker, rng, track, consonants);
    // Cuts off hiss that PlanSyllables mixed in past the end.
    consonants.resize(n);

    // The voiced source as a sum of harmonics of the pitch, each weighted by
    // the formant resonances at its frequency and falling off as 1/k.
    Signal out(n);
    // Harmonics stop below 5 kHz, or below 0.45 of the rate when that is lower, so at 200 Hz pitch
    // k runs from 1 to 24.
    const double top = std::min(5000.0, rate * 0.45);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double f0 = track.pitch[i];
        if (f0 <= 0 || track.level[i] <= 0) continue;
        // Accumulating phase instead of using i times f0 keeps the wave continuous as the pitch
        // glides; fmod keeps the phase small so sin stays precise over long clips.
        phase = std::fmod(phase + kTwoPi * f0 / rate, kTwoPi);
        double sum = 0;
        for (int k = 1; k * f0 < top; ++k) {
            const double fk = k * f0;
            double gain = 0;
            for (std::size_t f = 0; f < 3; ++f)
                gain += kFormantWeight[f] * Resonance(fk, track.formant[f][i],
                                                      kFormantBandwidth[f] * speaker.formantScale);
            sum += gain / k * std::sin(k * phase);
        }
        out[i] = static_cast<float>(track.level[i] * sum);
    }
    // The voiced part is brought to a peak of 1 first, so the hiss levels of 0.12 to 0.22 are
    // relative to the voice.
    Normalize(out, 1.0);
    MixInto(out, consonants, 0, 1.0);
    out.resize(n);
    // The final peak of 0.75 is set after the consonants are added, and then 10 ms fades are
    // applied at both ends.
    Normalize(out, 0.75);
    FadeEdges(out, rate, 0.01);
    return out;
}

// ---- Mixing -----------------------------------------------------------------

void MixInto(Signal& dst, const Signal& src, std::size_t at, double gain) {
    // Grows dst with zeros when src reaches past its end, so callers can mix at any offset.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += static_cast<float>(gain * src[i]);
}

void Normalize(Signal& s, double peak) {
    float largest = 0;
    for (float v : s) largest = std::max(largest, std::fabs(v));
    // Empty or silent signals are left as they are instead of being divided by zero.
    if (largest <= 0) return;
    const double k = peak / largest;
    for (float& v : s) v = static_cast<float>(v * k);
}

void FadeEdges(Signal& s, int rate, double seconds) {
    // The fade is capped at half the signal so the two ramps never overlap; 0.01 s at 44100 Hz
    // gives 441 samples rising linearly from 0.
    const std::size_t n = std::min(SamplesFor(rate, seconds), s.size() / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

namespace {

std::int16_t ToSample(float v) {
    // Clamping first keeps overshooting mixes from wrapping around, and full scale in either
    // direction maps to plus or minus 32767.
    const double c = std::clamp(static_cast<double>(v), -1.0, 1.0);
    return static_cast<std::int16_t>(std::lround(c * 32767));
}

}  // namespace

Pcm ToPcm(int rate, int channels, const Signal& mono) {
    Pcm pcm{rate, channels, {}};
    // Each mono value is repeated for every channel, interleaved frame by frame.
    if (channels <= 0) return pcm;
    pcm.samples.reserve(mono.size() * static_cast<std::size_t>(channels));
    for (float v : mono)
        for (int c = 0; c < channels; ++c) pcm.samples.push_back(ToSample(v));
    return pcm;
}

Pcm ToPcm(int rate, const Signal& left, const Signal& right) {
    Pcm pcm{rate, 2, {}};
    // The shorter channel is padded with silence up to the longer one's length.
    const std::size_t n = std::max(left.size(), right.size());
    pcm.samples.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        pcm.samples.push_back(ToSample(i < left.size() ? left[i] : 0.0f));
        pcm.samples.push_back(ToSample(i < right.size() ? right[i] : 0.0f));
    }
    return pcm;
}

// ---- Files ------------------------------------------------------------------

namespace {

constexpr int kOggSerial = 0x41445650;  // fixed, so every build writes the same bytes

// The encoder's state, released in reverse order of set-up.
struct VorbisEncoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set only after dsp, block and stream have been initialised, so the destructor clears those
    // three only when setup got that far.
    bool analysing = false;

    VorbisEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~VorbisEncoder() {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;
};

void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Moves every finished block through the analysis into pages.
void DrainBlocks(VorbisEncoder& enc, std::vector<std::uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    // Each finished block is analysed and passed through bitrate management; each resulting packet
    // goes into the Ogg stream, and any full pages are appended.
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
        vorbis_analysis(&enc.block, nullptr);
        vorbis_bitrate_addblock(&enc.block);
        while (vorbis_bitrate_flushpacket(&enc.dsp, &packet)) {
            ogg_stream_packetin(&enc.stream, &packet);
            while (ogg_stream_pageout(&enc.stream, &page)) AppendPage(out, page);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality) {
    std::vector<std::uint8_t> out;
    const std::size_t frames = pcm.Frames();
    if (pcm.channels <= 0 || pcm.rate <= 0 || frames == 0) return out;
    // The negated test also rejects NaN.
    if (!(quality >= -0.1f && quality <= 1.0f)) return out;  // the encoder would clamp it
    VorbisEncoder enc;
    if (vorbis_encode_init_vbr(&enc.info, pcm.channels, pcm.rate, quality) != 0) return out;
    vorbis_analysis_init(&enc.dsp, &enc.info);
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, kOggSerial);
    enc.analysing = true;

    ogg_packet id, comments, codebooks;
    // The three header packets have to enter the stream before any audio, and the flush puts them
    // on pages of their own.
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&enc.stream, &id);
    ogg_stream_packetin(&enc.stream, &comments);
    ogg_stream_packetin(&enc.stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&enc.stream, &page)) AppendPage(out, page);  // audio starts a page

    constexpr std::size_t kChunk = 1024;
    const auto channels = static_cast<std::size_t>(pcm.channels);
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                buffer[c][i] = pcm.samples[(at + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
        DrainBlocks(enc, out);
    }
    // Writing zero frames marks the end of input, so the analysis releases its last blocks.
    vorbis_analysis_wrote(&enc.dsp, 0);  // end of stream
    DrainBlocks(enc, out);
    while (ogg_stream_flush(&enc.stream, &page)) AppendPage(out, page);
    return out;
}

std::vector<std::uint8_t> EncodeWav(const Pcm& pcm) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    // A negative channel count or rate is written as 0.
    const auto channels = static_cast<unsigned>(std::max(pcm.channels, 0));
    const auto rate = static_cast<std::uint32_t>(std::max(pcm.rate, 0));
    // One second of 44100 Hz stereo gives 44100 × 2 × 2 = 176400 data bytes.
    const auto dataBytes = static_cast<std::uint32_t>(pcm.Frames() * channels * 2);
    out.reserve(44 + dataBytes);
    tag("RIFF");
    // The RIFF size excludes the first 8 bytes, so it is the 36 header bytes that follow plus the
    // data.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(channels);
    put32(rate);
    // Byte rate and then block align, with two bytes for each sample of every channel.
    put32(rate * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(dataBytes);
    // Each sample is written as 16-bit little-endian, and the unsigned cast keeps the two's
    // complement bits of negative values.
    for (std::size_t i = 0; i < dataBytes / 2; ++i)
        put16(static_cast<std::uint16_t>(pcm.samples[i]));
    return out;
}

}  // namespace synth
