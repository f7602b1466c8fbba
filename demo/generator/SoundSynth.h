#pragma once
// A small sound synthesiser: tones, note sequences, noise and a speech-like
// babble rendered into float signals, turned into 16-bit PCM and written as
// Ogg Vorbis or WAV bytes. The demo game's sounds are made with it at build
// time, and tests use it to make their fixtures. Everything is deterministic:
// the same arguments give the same samples and the same file bytes.
#include <cstdint>
#include <vector>

namespace synth {

// Interleaved 16-bit PCM: `samples` holds frames of `channels` samples each.
struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// One channel of sound in floats, nominally within -1..1.
using Signal = std::vector<float>;

// A fixed pseudo-random generator (xorshift64*); the seed decides everything.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    std::uint64_t Next();
    double Uniform();  // [0, 1)
    double Signed();   // [-1, 1)

  private:
    std::uint64_t state_;
};

// Attack, decay to the sustain level, then release at the end of the note;
// times in seconds. A note shorter than attack + decay is released from
// wherever its attack or decay has got to.
struct Envelope {
    double attack = 0.01;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.2;
};

// The envelope's level `t` seconds into a note held for `held` seconds; 0
// once the release is over.
double EnvelopeAt(const Envelope& env, double held, double t);

// The harmonic make-up of an instrument: the amplitude of partials 1, 2, 3...
// and a slight detune (in cents) of a second copy for a softer, wider sound.
struct Timbre {
    std::vector<double> partials = {1.0, 0.35, 0.12};
    double detuneCents = 0.0;
};

// A tone of `freq` Hz lasting `held` seconds plus the envelope's release.
Signal Tone(int rate, double freq, double held, double amplitude, const Timbre& timbre,
            const Envelope& env);

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midiNote);

struct Note {
    double start = 0;   // seconds
    double length = 0;  // seconds held, before the release
    double midi = 60;   // note number, fractions allowed
    double amplitude = 0.2;
};

// Renders the notes into a signal of `seconds`. With `wrap` the signal is a
// loop: whatever sounds past the end (a release tail) is added at the start,
// so that playing it over and over joins without a break. Without it the
// signal is cut at `seconds`.
Signal Sequence(int rate, double seconds, const std::vector<Note>& notes, const Timbre& timbre,
                const Envelope& env, bool wrap);

// White noise through a one-pole low pass (`cutoffHz`, 0 for none) and an
// optional one-pole high pass (`highPassHz`), shaped by the envelope over
// `held` seconds.
struct NoiseShape {
    double cutoffHz = 0;
    double highPassHz = 0;
};
Signal Noise(int rate, double held, double amplitude, const NoiseShape& shape, const Envelope& env,
             Rng& rng);

// Filtered noise of exactly `seconds` that loops without a break: the filters
// run over the loop twice so that their state at the end matches the start.
Signal NoiseLoop(int rate, double seconds, double amplitude, const NoiseShape& shape, Rng& rng);

// A speech-like babble of `seconds`: syllables of gliding vowel formants over
// a voiced source at `pitchHz`, with soft consonant noise at their starts and
// short pauses between words. Not words, only the sound of someone talking.
struct Speaker {
    double pitchHz = 220;     // mean pitch of the voice
    double formantScale = 1;  // > 1 for a smaller vocal tract
    double syllablesPerSec = 6;
};
Signal Babble(int rate, double seconds, const Speaker& speaker, Rng& rng);

// Adds `src` into `dst` from sample `at` on, scaled by `gain`; `dst` grows if
// needed.
void MixInto(Signal& dst, const Signal& src, std::size_t at, double gain);

// Multiplies `s` by `gain` so that its largest magnitude becomes `peak`
// (a silent signal stays silent).
void Normalize(Signal& s, double peak);

// Fades the first and last `seconds` of `s` in and out linearly.
void FadeEdges(Signal& s, int rate, double seconds);

// PCM from one signal (copied to every channel) or from a left and a right
// signal (the shorter is padded with silence). Values beyond -1..1 are
// clipped, never wrapped.
Pcm ToPcm(int rate, int channels, const Signal& mono);
Pcm ToPcm(int rate, const Signal& left, const Signal& right);

// Ogg Vorbis bytes of the PCM: variable bit rate at `quality` (-0.1..1),
// one logical stream with a fixed serial number, so the same PCM gives the
// same bytes. Empty for a quality outside -0.1..1 and when the encoder
// refuses the format (no channels, no frames, a rate it does not support).
std::vector<std::uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality);

// A plain WAV file: the 44-byte RIFF header with a 16-byte "fmt " chunk of
// 16-bit PCM, then the "data" chunk of the samples in little-endian order.
std::vector<std::uint8_t> EncodeWav(const Pcm& pcm);

}  // namespace synth
