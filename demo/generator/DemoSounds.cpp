// Makes the demo game's sounds: music, effects, interface sounds and voices,
// all synthesised here, so the demo carries no recording of anybody else's.
//
// usage: demo_sounds OUTDIR
//   writes OUTDIR/SOUND/BGM/*.ogg (title.ogg among them), OUTDIR/SOUND/SE/*.wav,
//   OUTDIR/SOUND/SE/SYSTEM/*.wav and OUTDIR/SOUND/VOICE/*.ogg
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "SoundSynth.h"

namespace {

using synth::Envelope;
using synth::Note;
using synth::Signal;
using synth::Timbre;

constexpr double kTwoPi = 2 * std::numbers::pi;

// Two channels being mixed, each source placed by a pan of -1 (left) to 1.
struct Stereo {
    Signal left, right;

    void Add(const Signal& s, double pan, double gain, std::size_t at = 0) {
        const double angle = (pan + 1) * std::numbers::pi / 4;
        synth::MixInto(left, s, at, gain * std::cos(angle));
        synth::MixInto(right, s, at, gain * std::sin(angle));
    }
    void Normalize(double peak) {
        float largest = 0;
        for (const Signal* s : {&left, &right})
            for (float v : *s) largest = std::max(largest, std::fabs(v));
        if (largest <= 0) return;
        for (Signal* s : {&left, &right})
            for (float& v : *s) v = static_cast<float>(v * peak / largest);
    }
};

// Notes given by beats at a tempo: each entry is (beat, beats held, note).
struct BeatNote {
    double beat, beats, midi;
};
std::vector<Note> AtTempo(double bpm, const std::vector<BeatNote>& in, double amplitude) {
    const double beat = 60.0 / bpm;
    std::vector<Note> out;
    for (const BeatNote& n : in) out.push_back({n.beat * beat, n.beats * beat, n.midi, amplitude});
    return out;
}

// One chord per bar: every note of it held for the bar.
std::vector<BeatNote> Chords(const std::vector<std::vector<double>>& bars, double beatsPerBar) {
    std::vector<BeatNote> out;
    for (std::size_t b = 0; b < bars.size(); ++b)
        for (double midi : bars[b])
            out.push_back({static_cast<double>(b) * beatsPerBar, beatsPerBar, midi});
    return out;
}

const Timbre kLead{{1.0, 0.4, 0.15, 0.08}, 0};
const Timbre kPad{{1.0, 0.2, 0.05}, 7};
const Timbre kBass{{1.0, 0.5, 0.2}, 0};
const Timbre kSoft{{1.0, 0.1}, 0};
const Envelope kPluck{0.01, 0.25, 0.45, 0.35};
const Envelope kSwell{0.35, 0.6, 0.7, 0.8};
const Envelope kBassEnv{0.01, 0.3, 0.6, 0.2};

// Music stays under the voices and effects that play over it, so that their
// sum seldom reaches full scale in the mixer.
constexpr double kMusicPeak = 0.5;

// ---- Music -----------------------------------------------------------------

// The everyday theme: 96 beats a minute, four bars C - Am - F - G, 10 s. The
// notes that ring past the end come back at the start, and the last bar leads
// into the first, so the loop joins without a seam.
synth::Pcm TownTheme() {
    constexpr int kRate = 44100;
    constexpr double kBpm = 96, kSeconds = 16 * 60 / kBpm;
    const std::vector<BeatNote> melody = {
        {0, 1, 76},      {1, 0.5, 79},   {1.5, 0.5, 76}, {2, 1, 74},      {3, 1, 72},
        {4, 1, 72},      {5, 1, 76},     {6, 1.5, 81},   {7.5, 0.5, 79},  {8, 1, 77},
        {9, 0.5, 81},    {9.5, 0.5, 79}, {10, 1, 77},    {11, 1, 76},     {12, 1.5, 74},
        {13.5, 0.5, 76}, {14, 1, 74},    {15, 0.5, 71},  {15.5, 0.5, 74},
    };
    const auto pads = Chords({{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67}}, 4);
    std::vector<BeatNote> bass;
    for (int bar = 0; bar < 4; ++bar) {
        const double root = std::vector<double>{48, 45, 41, 43}[static_cast<std::size_t>(bar)];
        bass.push_back({bar * 4.0, 1.5, root});
        bass.push_back({bar * 4.0 + 2, 1.5, root + 7});
    }
    Stereo mix;
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, melody, 0.5), kLead, kPluck, true), 0.3,
            1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, pads, 0.18), kPad, kSwell, true), -0.4,
            1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, bass, 0.4), kBass, kBassEnv, true), 0,
            1.0);
    mix.Normalize(kMusicPeak);
    return synth::ToPcm(kRate, mix.left, mix.right);
}

// The seaside theme: calm arpeggios over Fmaj7 - Em7 - Dm7 - Cmaj7 and the
// wash of waves, 80 beats a minute, 12 s, 22050 Hz mono. The waves swell
// three times a loop, so they join too.
synth::Pcm SeasideTheme(synth::Rng& rng) {
    constexpr int kRate = 22050;
    constexpr double kBpm = 80, kSeconds = 16 * 60 / kBpm;
    const std::vector<std::vector<double>> chords = {
        {53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 52, 55, 59}};
    std::vector<BeatNote> arpeggio;
    for (std::size_t bar = 0; bar < chords.size(); ++bar)
        for (int step = 0; step < 8; ++step) {
            const std::size_t tone = static_cast<std::size_t>(step < 4 ? step : 7 - step);
            arpeggio.push_back(
                {static_cast<double>(bar) * 4 + step * 0.5, 0.5, chords[bar][tone] + 12});
        }
    const std::vector<BeatNote> melody = {{0, 3, 81}, {3, 1, 79},  {4, 3, 76}, {7, 1, 74},
                                          {8, 4, 77}, {12, 3, 76}, {15, 1, 79}};
    Signal mix = synth::Sequence(kRate, kSeconds, AtTempo(kBpm, arpeggio, 0.3), kSoft,
                                 {0.01, 0.4, 0.3, 0.6}, true);
    synth::MixInto(
        mix, synth::Sequence(kRate, kSeconds, AtTempo(kBpm, melody, 0.35), kLead, kSwell, true), 0,
        1.0);
    Signal waves = synth::NoiseLoop(kRate, kSeconds, 1.0, {700, 120}, rng);
    synth::Normalize(waves, 1.0);
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = 0.5 - 0.5 * std::cos(kTwoPi * 3 * t / kSeconds);
        waves[i] = static_cast<float>(waves[i] * 0.25 * swell * swell);
    }
    synth::MixInto(mix, waves, 0, 1.0);
    mix.resize(static_cast<std::size_t>(std::lround(kSeconds * kRate)));
    synth::Normalize(mix, kMusicPeak);
    return synth::ToPcm(kRate, 1, mix);
}

// The title theme: a calm loop of soft arpeggios and a slow melody over
// Am - F - C - G, 72 beats a minute, 16 beats (about 13 s), 44100 Hz stereo.
// The pads ring past the end into the start, so the loop joins.
synth::Pcm TitleTheme() {
    constexpr int kRate = 44100;
    constexpr double kBpm = 72, kSeconds = 16 * 60 / kBpm;
    const std::vector<std::vector<double>> chords = {
        {57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    std::vector<BeatNote> arpeggio;
    for (std::size_t bar = 0; bar < chords.size(); ++bar)
        for (int step = 0; step < 6; ++step)
            arpeggio.push_back({static_cast<double>(bar) * 4 + step * (4.0 / 6), 4.0 / 6,
                                chords[bar][static_cast<std::size_t>(step % 3)] + 12});
    const std::vector<BeatNote> melody = {{0, 2, 76}, {2, 2, 72},  {4, 3, 77}, {7, 1, 76},
                                          {8, 4, 79}, {12, 2, 74}, {14, 2, 71}};
    Stereo mix;
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, arpeggio, 0.25), kSoft,
                            {0.01, 0.5, 0.3, 0.7}, true),
            -0.3, 1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, Chords(chords, 4), 0.15), kPad, kSwell,
                            true),
            0.3, 1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, melody, 0.35), kLead, kSwell, true), 0.1,
            1.0);
    mix.Normalize(kMusicPeak);
    return synth::ToPcm(kRate, mix.left, mix.right);
}

// The ending: F - G - C, the last chord left to ring out; 5 s at 48000 Hz
// stereo, played once.
synth::Pcm EndingPhrase() {
    constexpr int kRate = 48000;
    constexpr double kBpm = 84, kSeconds = 5.0;
    const std::vector<BeatNote> melody = {
        {0, 1, 81}, {1, 1, 79}, {2, 1, 77}, {3, 1, 79}, {4, 3, 84}};
    const auto pads = Chords({{53, 57, 60}, {55, 59, 62}}, 2);
    std::vector<BeatNote> last = {{4, 2.5, 48}, {4, 2.5, 60}, {4, 2.5, 64}, {4, 2.5, 67}};
    Stereo mix;
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, melody, 0.5), kLead, kSwell, false), 0.2,
            1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, pads, 0.2), kPad, kSwell, false), -0.3,
            1.0);
    mix.Add(synth::Sequence(kRate, kSeconds, AtTempo(kBpm, last, 0.2), kPad, {0.05, 0.8, 0.6, 1.5},
                            false),
            0, 1.0);
    mix.Normalize(kMusicPeak);
    // The release is cut by the length: fade the last half second out.
    for (Signal* s : {&mix.left, &mix.right}) {
        const std::size_t fade = kRate / 2;
        for (std::size_t i = 0; i < fade && i < s->size(); ++i)
            (*s)[s->size() - 1 - i] *= static_cast<float>(i) / fade;
    }
    return synth::ToPcm(kRate, mix.left, mix.right);
}

// ---- Effects ---------------------------------------------------------------

// A struck bell: partials at the ratios of a small bell, each dying away.
Signal Bell(int rate, double freq, double seconds, double amplitude) {
    const double ratios[] = {1.0, 2.76, 5.4, 8.93};
    const double levels[] = {1.0, 0.5, 0.25, 0.12};
    Signal out(static_cast<std::size_t>(seconds * rate));
    for (int p = 0; p < 4; ++p) {
        const double f = freq * ratios[p];
        if (f >= rate / 2.0) break;
        const double decay = 2.5 + 2.0 * p;  // higher partials fade sooner
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            out[i] += static_cast<float>(amplitude * levels[p] * std::exp(-decay * t) *
                                         std::sin(kTwoPi * f * t) * std::min(1.0, t / 0.002));
        }
    }
    return out;
}

// A damped sine: the body of a knock, a step or a tick.
Signal Thump(int rate, double freq, double seconds, double decayPerSec, double amplitude) {
    Signal out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(amplitude * std::exp(-decayPerSec * t) *
                                    std::sin(kTwoPi * freq * t) * std::min(1.0, t / 0.001));
    }
    return out;
}

synth::Pcm Chime() {
    constexpr int kRate = 22050;
    Signal s = Bell(kRate, 988, 1.5, 0.6);
    synth::MixInto(s, Bell(kRate, 784, 1.2, 0.6), kRate * 3 / 10, 1.0);
    s.resize(kRate * 3 / 2);
    synth::Normalize(s, 0.7);
    synth::FadeEdges(s, kRate, 0.005);
    return synth::ToPcm(kRate, 1, s);
}

// Three knocks on a wooden door.
synth::Pcm Knock(synth::Rng& rng) {
    constexpr int kRate = 22050;
    Signal s(static_cast<std::size_t>(0.9 * kRate));
    for (int k = 0; k < 3; ++k) {
        const std::size_t at = static_cast<std::size_t>((0.02 + 0.22 * k) * kRate);
        synth::MixInto(s, Thump(kRate, 140, 0.2, 30, 0.8), at, 1.0);
        synth::MixInto(s, Thump(kRate, 310, 0.1, 45, 0.4), at, 1.0);
        synth::MixInto(s, synth::Noise(kRate, 0.01, 0.5, {2500, 0}, {0.001, 0.01, 0.2, 0.02}, rng),
                       at, 1.0);
    }
    s.resize(static_cast<std::size_t>(0.9 * kRate));
    synth::Normalize(s, 0.8);
    synth::FadeEdges(s, kRate, 0.005);
    return synth::ToPcm(kRate, 1, s);
}

// Wind over the meadow and the sea: low noise in slow gusts, one gust per
// loop of 2 s, so it loops cleanly.
synth::Pcm Wind(synth::Rng& rng) {
    constexpr int kRate = 22050;
    constexpr double kSeconds = 2.0;
    Signal s = synth::NoiseLoop(kRate, kSeconds, 1.0, {500, 80}, rng);
    synth::Normalize(s, 1.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = static_cast<float>(s[i] * (0.55 + 0.35 * std::sin(kTwoPi * t / kSeconds)));
    }
    synth::Normalize(s, 0.45);
    return synth::ToPcm(kRate, 1, s);
}

// Two footsteps, the first on the left and the second on the right.
synth::Pcm Steps(synth::Rng& rng) {
    constexpr int kRate = 44100;
    Stereo mix;
    for (int k = 0; k < 2; ++k) {
        Signal step = synth::Noise(kRate, 0.03, 0.6, {1200, 60}, {0.002, 0.03, 0.3, 0.06}, rng);
        synth::MixInto(step, Thump(kRate, 90, 0.12, 35, 0.6), 0, 1.0);
        mix.Add(step, k == 0 ? -0.5 : 0.5, 1.0,
                static_cast<std::size_t>((0.01 + 0.24 * k) * kRate));
    }
    mix.left.resize(static_cast<std::size_t>(0.45 * kRate));
    mix.right.resize(mix.left.size());
    mix.Normalize(0.8);
    return synth::ToPcm(kRate, mix.left, mix.right);
}

// ---- Interface sounds ------------------------------------------------------

// Short notes one after another, for the decide and cancel sounds.
synth::Pcm Notes(int rate, int channels, const std::vector<double>& midi, double each,
                 double seconds) {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < midi.size(); ++i)
        notes.push_back({static_cast<double>(i) * each, each * 0.6, midi[i], 0.5});
    Signal s = synth::Sequence(rate, seconds, notes, kLead, {0.003, 0.05, 0.5, 0.04}, false);
    synth::Normalize(s, 0.6);
    synth::FadeEdges(s, rate, 0.004);
    return synth::ToPcm(rate, channels, s);
}

synth::Pcm Logo() {
    constexpr int kRate = 22050;
    Signal s(static_cast<std::size_t>(1.2 * kRate));
    const double arpeggio[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
        synth::MixInto(s, Bell(kRate, synth::NoteHz(arpeggio[k]), 1.2 - 0.12 * k, 0.4),
                       static_cast<std::size_t>(0.12 * k * kRate), 1.0);
    s.resize(static_cast<std::size_t>(1.2 * kRate));
    synth::Normalize(s, 0.7);
    synth::FadeEdges(s, kRate, 0.01);
    return synth::ToPcm(kRate, 1, s);
}

// The ticking of the timed choice: a tick and a tock in 1 s, each over long
// before the loop comes round.
synth::Pcm Watch(synth::Rng& rng) {
    constexpr int kRate = 22050;
    Signal s(kRate);
    const double pitch[] = {3000, 2400};
    for (int k = 0; k < 2; ++k) {
        const auto at = static_cast<std::size_t>((0.01 + 0.5 * k) * kRate);
        synth::MixInto(s, Thump(kRate, pitch[k], 0.05, 180, 0.6), at, 1.0);
        synth::MixInto(
            s, synth::Noise(kRate, 0.003, 0.4, {8000, 1500}, {0.0005, 0.003, 0.2, 0.004}, rng), at,
            1.0);
    }
    s.resize(kRate);
    synth::Normalize(s, 0.7);
    return synth::ToPcm(kRate, 1, s);
}

synth::Pcm Beep(int rate, double freq, double seconds, const Timbre& timbre, double amplitude) {
    Signal s = synth::Tone(rate, freq, seconds - 0.02, amplitude, timbre, {0.004, 0.02, 0.9, 0.02});
    synth::FadeEdges(s, rate, 0.002);
    return synth::ToPcm(rate, 1, s);
}

// ---- Voices ----------------------------------------------------------------

struct Voice {
    const char* name;
    double seconds;
    synth::Speaker speaker;
};

const synth::Speaker kMika{250, 1.15, 6.5};
const synth::Speaker kSora{205, 1.1, 6.0};
const synth::Speaker kNeko{340, 1.25, 7.5};

// Every voiced page of the demo's scripts names its files here (without
// ".ogg"); a page with a wait marker has one voice for each part.
const std::vector<Voice> kVoices = {
    {"v_mika_001", 1.3, kMika},  // ふあぁ……よく寝た。
    {"v_mika_002", 1.3, kMika},  // 今日はいい天気だね。
    {"v_mika_003", 1.5, kMika},  // そうだ、みんなで出かけよう！
    {"v_sora_001", 2.2, kSora},  // もしもし、ミカ？ ソラだけど、今日ひま？
    {"v_sora_002", 1.3, kSora},  // おーい、こっちこっち！
    {"v_neko_001", 1.0, kNeko},  // にゃーん。
    {"v_sora_003", 1.0, kSora},  // きれいだね……。
    {"v_neko_002", 2.6, kNeko},  // ネコからの問題だにゃ。
    {"v_neko_003", 1.2, kNeko},  // せいかいだにゃ！
    {"v_neko_004", 1.3, kNeko},  // ざんねん、ちがうにゃ。
    {"v_neko_005", 1.2, kNeko},  // 時間切れだにゃ……。
    {"v_mika_004", 1.8, kMika},  // ただいま。楽しい一日だったね。
    {"v_mika_005", 1.0, kMika},  // また行こうね。
};

// ---- Output ----------------------------------------------------------------

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "demo_sounds: nothing encoded for %s\n", path.c_str());
        return false;
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) std::fprintf(stderr, "demo_sounds: cannot write %s\n", path.c_str());
    return static_cast<bool>(f);
}

// A seed from a name (FNV-1a), the same on every build and platform.
std::uint64_t NameSeed(const char* name) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (; *name; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 0x100000001b3ULL;
    return h;
}

constexpr float kMusicQuality = 0.1f;
constexpr float kVoiceQuality = 0.0f;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path sound = std::filesystem::path(argv[1]) / "SOUND";
    const std::filesystem::path bgm = sound / "BGM", se = sound / "SE", sys = se / "SYSTEM";
    synth::Rng rng(20240611);
    bool ok = true;
    auto ogg = [&](const std::filesystem::path& p, const synth::Pcm& pcm, float q) {
        ok = Write(p, synth::EncodeOggVorbis(pcm, q)) && ok;
    };
    auto wav = [&](const std::filesystem::path& p, const synth::Pcm& pcm) {
        ok = Write(p, synth::EncodeWav(pcm)) && ok;
    };

    ogg(bgm / "title.ogg", TitleTheme(), kMusicQuality);
    ogg(bgm / "town.ogg", TownTheme(), kMusicQuality);
    ogg(bgm / "seaside.ogg", SeasideTheme(rng), kMusicQuality);
    ogg(bgm / "ending.ogg", EndingPhrase(), kMusicQuality);

    wav(se / "chime.wav", Chime());
    wav(se / "knock.wav", Knock(rng));
    wav(se / "wind.wav", Wind(rng));
    wav(se / "steps.wav", Steps(rng));

    wav(sys / "ok.wav", Notes(44100, 2, {88, 93}, 0.06, 0.14));
    wav(sys / "cancel.wav", Notes(44100, 2, {81, 76}, 0.08, 0.18));
    wav(sys / "logo.wav", Logo());
    wav(sys / "test.wav", Beep(22050, 880, 0.4, kSoft, 0.5));
    wav(sys / "watch01.wav", Watch(rng));
    wav(sys / "beep01.wav", Beep(22050, 1000, 0.12, {{1.0, 0, 0.25}, 0}, 0.45));
    wav(sys / "beep02.wav",
        Beep(22050, 150, 0.6, {{1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12}, 0}, 0.3));

    for (const Voice& v : kVoices) {
        synth::Rng voiceRng(NameSeed(v.name));
        synth::Signal s = synth::Babble(22050, v.seconds, v.speaker, voiceRng);
        ogg(sound / "VOICE" / (std::string(v.name) + ".ogg"), synth::ToPcm(22050, 1, s),
            kVoiceQuality);
    }
    return ok ? 0 : 1;
}
