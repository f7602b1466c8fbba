// Sound costs against their plain counterparts; prints the ratios.
//   1. The mixer with music, 8 voices and 16 effects playing, per second of
//      sound, against a plain clipped sum of the same samples. Target: at
//      most 2 x.
//   2. The decoding passes of a streaming piece of music against decoding
//      the same file with the Ogg decoder in a loop. Target: at most 1.2 x.
//      Measured in a stepped run: the pump with the stream playing, less the
//      pump mixing an equal buffer that needs no decoding.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../demo/generator/SoundSynth.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "audio/Mixer.h"
#include "audio/OggDecoder.h"
#include "audio/SoundDevice.h"
#include "audio/StaticSound.h"
#include "audio/StreamSound.h"

namespace {

using bench::Clock;
using bench::Seconds;
// Each mix pull is kPull frames. The timing loops step `done` by kPull up to kSeconds * kRate, so
// they cover at least kSeconds of frames, rounded up to whole pulls.
constexpr int kRate = SoundDevice::kSampleRate;
constexpr int kSeconds = 60;
constexpr int kPull = 1024;

std::vector<std::int16_t> Noise(std::size_t samples, std::uint64_t seed) {
    synth::Rng rng(seed);
    std::vector<std::int16_t> out(samples);
    for (auto& v : out) v = static_cast<std::int16_t>(rng.Signed() * 8000.0);
    return out;
}

// The same noise is held twice. `samples` feeds PlainSumSeconds and `buffer` feeds the mixer, so
// both sides sum identical data.
struct Source {
    int channels;
    std::vector<std::int16_t> samples;
    std::unique_ptr<audio::SoundBuffer> buffer;
};

std::vector<Source> Sources() {
    std::vector<Source> sources;
    // One source has seconds * kRate frames of `channels` samples each, at 2 bytes per int16
    // sample. Every buffer gets the attenuation -600 that PlainSumSeconds turns into its gain, so
    // both sides scale alike.
    auto add = [&](int channels, double seconds, std::uint64_t seed) {
        Source s{channels, Noise(static_cast<std::size_t>(seconds * kRate) * channels, seed), {}};
        const auto bytes = static_cast<std::uint32_t>(s.samples.size() * 2);
        s.buffer = std::make_unique<audio::SoundBuffer>(channels, bytes);
        s.buffer->Write(0, s.samples.data(), bytes);
        s.buffer->SetAttenuation(-600);
        s.buffer->Play(true);
        sources.push_back(std::move(s));
    };
    add(2, 2.0, 1);                                              // music
    for (int i = 0; i < 8; ++i) add(1, 2.0, 10 + i);             // voices
    // Effect lengths run from 0.5 s (i = 0) to 2.0 s (i = 15) in steps of 0.1 s, so the sources
    // reach their ends at different frames.
    for (int i = 0; i < 16; ++i) add(2, 0.5 + 0.1 * i, 20 + i);  // effects
    return sources;
}

// Every source is added before the clock starts, so only Mix calls are timed. `out` holds kPull
// stereo frames.
double MixerSeconds(std::vector<Source>& sources) {
    audio::Mixer mixer;
    for (auto& s : sources) mixer.Add(s.buffer.get());
    std::vector<std::int16_t> out(kPull * 2);
    const auto start = Clock::now();
    for (int done = 0; done < kSeconds * kRate; done += kPull) mixer.Mix(out.data(), kPull);
    return Seconds(Clock::now() - start);
}

// The same samples summed with their gain into a clipped stereo pull.
double PlainSumSeconds(const std::vector<Source>& sources) {
    // Each source's next frame. It carries over from one pull to the next and wraps to 0 at the
    // source's end.
    std::vector<std::size_t> cursor(sources.size(), 0);
    std::vector<float> acc(kPull * 2);
    std::vector<std::int16_t> out(kPull * 2);
    const float gain = audio::GainOfAttenuation(-600);
    std::int64_t checksum = 0;
    const auto start = Clock::now();
    for (int done = 0; done < kSeconds * kRate; done += kPull) {
        std::fill(acc.begin(), acc.end(), 0.0F);
        for (std::size_t k = 0; k < sources.size(); ++k) {
            const auto& s = sources[k].samples;
            const std::size_t frames = s.size() / sources[k].channels;
            std::size_t pos = cursor[k];
            // pos + 1 == frames restarts at frame 0. A 2-second mono voice, for example, goes back
            // to its first sample after 2 * kRate frames.
            for (int i = 0; i < kPull; ++i, pos = pos + 1 == frames ? 0 : pos + 1) {
                const float l = s[pos * sources[k].channels] * gain;
                // A mono source puts the same scaled sample on both sides.
                const float r = sources[k].channels == 2 ? s[pos * 2 + 1] * gain : l;
                acc[2 * i] += l;
                acc[2 * i + 1] += r;
            }
            cursor[k] = pos;
        }
        for (int i = 0; i < kPull * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lrint(acc[i]), -32768L, 32767L));
        checksum += out[0];
    }
    const double t = Seconds(Clock::now() - start);
    // The checksum and this test make the output observable, so the summing cannot be dropped as
    // unused work.
    if (checksum == 42) std::puts("");
    return t;
}

// A 20-second piece of music, stereo, written where the stream finds it.
std::vector<std::uint8_t> Music() {
    std::vector<synth::Note> notes;
    for (int i = 0; i < 80; ++i) notes.push_back({i * 0.25, 0.2, 60.0 + (i * 5) % 12, 0.2});
    // Both channels come from the same 80 notes, and only the right one gets the extra arguments.
    // They are then encoded together as one stereo Ogg Vorbis file.
    const synth::Signal left = synth::Sequence(kRate, 20.0, notes, {}, {}, true);
    const synth::Signal right = synth::Sequence(kRate, 20.0, notes, {{1.0, 0.5}, 7.0}, {}, true);
    return synth::EncodeOggVorbis(synth::ToPcm(kRate, left, right), 0.4F);
}

double DecoderSeconds(const std::filesystem::path& file) {
    audio::OggDecoder decoder;
    std::string why;
    decoder.Open(file.string(), why);
    std::vector<std::uint8_t> piece(4096);
    std::size_t bytes = 0;
    // The target is kSeconds of music at 4 bytes per frame. That matches the 16-bit stereo layout
    // that `still` in main is sized with.
    const std::size_t total = static_cast<std::size_t>(kSeconds) * kRate * 4;
    const auto start = Clock::now();
    while (bytes < total) {
        const std::size_t n = decoder.Read(piece.data(), piece.size());
        // When Read returns 0 at the end of the file, the decoder rewinds and keeps going to reach
        // `total`. If the rewind fails, the loop stops and the shortfall is printed below.
        if (n == 0 && !decoder.Rewind()) break;
        bytes += n;
    }
    const double t = Seconds(Clock::now() - start);
    if (bytes < total) std::printf("the decoder stopped after %zu bytes\n", bytes);
    return t;
}

double PumpSeconds(SoundDevice& device) {
    const auto start = Clock::now();
    // Advances the device by 16 ms per call, which is 3 750 pumps for 60 s of sound.
    for (int ms = 0; ms < kSeconds * 1000; ms += 16) device.Pump(16);
    return Seconds(Clock::now() - start);
}

}  // namespace

int main() {
    std::vector<Source> sources = Sources();
    const double mixer = MixerSeconds(sources);
    const double plain = PlainSumSeconds(sources);
    std::printf(
        "mixer, 25 sounds: %.2f ms per second of sound; plain sum %.2f ms; ratio %.2f "
        "(target <= 2)\n",
        mixer * 1000 / kSeconds, plain * 1000 / kSeconds, mixer / plain);

    // The music file sits under SOUND/BGM inside the temporary folder. Enter then makes that
    // folder the working folder, so the relative name passed to Load finds it.
    bench::TempFolder dir("advplay-audio-bench");
    std::filesystem::create_directories(dir / "SOUND" / "BGM");
    const auto music = Music();
    std::ofstream(dir / "SOUND" / "BGM" / "m.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(music.data()),
               static_cast<std::streamsize>(music.size()));
    dir.Enter();

    SoundDevice device;
    device.CreateStepped();
    CStreamSound stream;
    stream.SetDevice(&device);
    if (stream.Load("SOUND\\BGM\\m.ogg") != 0 || !stream.Play(true)) {
        std::printf("the music could not be streamed: %s\n", stream.LoadFailure().c_str());
        return 1;
    }
    // The first pass mixes while the stream decodes.
    const double streaming = PumpSeconds(device);
    // The stream is stopped before `still` is added, so the second pass mixes one buffer with
    // nothing to decode.
    stream.Stop();
    // The same mixing with a buffer that needs no decoding.
    audio::SoundBuffer still(2, 2 * kRate * 4);
    device.SoundMixer().Add(&still);
    still.Play(true);
    const double mixing = PumpSeconds(device);
    device.SoundMixer().Remove(&still);
    const double decoding = DecoderSeconds(dir / "SOUND" / "BGM" / "m.ogg");
    // The difference is clamped at zero, because timing noise can make the mixing-only pass the
    // slower one.
    const double passes = std::max(streaming - mixing, 0.0);
    std::printf(
        "stream decoding passes: %.2f ms per second of music; decoder loop %.2f ms; ratio "
        "%.2f (target <= 1.2)\n",
        passes * 1000 / kSeconds, decoding * 1000 / kSeconds, passes / decoding);
    return 0;
}
