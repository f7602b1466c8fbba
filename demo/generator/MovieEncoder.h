#pragma once
// Encodes small MPEG-1 system streams (MPEG-1 video, MPEG audio layer II)
// with libavcodec and libavformat's "mpeg" muxer, into bytes in memory. The
// demo game's movie is made with it at build time, and the movie tests,
// benchmark and fuzz seeds use it for their fixtures. Settings are fixed and
// the bit-exact flags are set, so the same arguments give the same bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moviesynth {

struct MovieShape {
    int width = 320;
    int height = 240;
    int fps = 25;
    int frames = 25;
    // Quantiser 1 (best) .. 31: the same for every picture.
    int quality = 2;
    // MPEG-2 video instead of MPEG-1 (sizes above 4095 need it).
    bool mpeg2 = false;
    bool video = true;
    bool audio = true;
    int sampleRate = 44100;
};

// Draws picture `index` as RGB rows, top row first (width x height x 3).
using DrawFn = std::function<void(int index, std::uint8_t* rgb)>;
// Fills `count` stereo frames starting at frame `first` (interleaved).
using SoundFn = std::function<void(std::int64_t first, std::int16_t* stereo, int count)>;

// The stream's bytes; empty with *why set when the encoders refuse.
std::vector<std::uint8_t> EncodeMovie(const MovieShape& shape, const DrawFn& draw,
                                      const SoundFn& sound, std::string* why);

// A sine of `hz` at `level` (0..1 of full scale) on both channels.
SoundFn Tone(double hz, double level, int sampleRate = 44100);

}  // namespace moviesynth
