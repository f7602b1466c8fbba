// Makes the demo game's opening movie: dawn over the sea, the sky turning
// from night blue to morning gold while the sun rises and its light
// shimmers on the water, with a slow swelling chord. Encoded as an MPEG-1
// system stream twice: 640 x 480 for the high movie resolution and 320 x 240
// for the low one.
//
// usage: demo_opening OUTDIR
//   writes OUTDIR/DATA/1/opening and OUTDIR/DATA/2/opening
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "MovieEncoder.h"

namespace {

constexpr int kFps = 25;
constexpr int kSeconds = 5;
constexpr int kFrames = kFps * kSeconds;
constexpr int kRate = 44100;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// One picture of width x height at time t (0..1 of the movie): the sky
// above the horizon at 60 % of the height, the sea below it.
void DrawDawn(int width, int height, double t, std::uint8_t* rgb) {
    const Rgb nightTop{10, 14, 48}, nightLow{40, 40, 90};
    const Rgb dawnTop{70, 110, 190}, dawnLow{250, 180, 110};
    const Rgb seaNight{8, 16, 40}, seaDawn{30, 70, 120};
    const double horizon = height * 0.6;
    const double sunX = width * 0.5;
    const double sunY = horizon + height * 0.12 - t * height * 0.3;
    const double sunR = height * 0.07;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c;
            if (y < horizon) {
                const double k = y / horizon;
                c = Mix(Mix(nightTop, nightLow, k), Mix(dawnTop, dawnLow, k), t);
                const double d = std::hypot(x - sunX, y - sunY);
                const double glow = std::clamp(1.0 - d / (sunR * 4), 0.0, 1.0) * t;
                c = Mix(c, Rgb{255, 230, 170}, glow * glow);
                if (d < sunR) c = Rgb{255, 245, 215};
            } else {
                const double k = (y - horizon) / (height - horizon);
                c = Mix(seaNight, seaDawn, t * (1 - 0.5 * k));
                // The sun's path on the water: bright ripples near its column.
                const double across = std::fabs(x - sunX) / (width * (0.05 + 0.1 * k));
                const double ripple =
                    0.5 + 0.5 * std::sin(y * 0.9 + t * 40 + std::sin(x * 0.05) * 2);
                const double shine = std::clamp(1.0 - across, 0.0, 1.0) * ripple * t;
                c = Mix(c, Rgb{255, 220, 160}, shine);
            }
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            p[0] = static_cast<std::uint8_t>(std::lround(c.r));
            p[1] = static_cast<std::uint8_t>(std::lround(c.g));
            p[2] = static_cast<std::uint8_t>(std::lround(c.b));
        }
    }
}

// A chord of A minor opening into C major, swelling in and fading out.
void Sound(std::int64_t first, std::int16_t* stereo, int count) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    const double chordA[] = {220.0, 261.63, 329.63};
    const double chordC[] = {261.63, 329.63, 392.0};
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / kRate;
        const double k = std::clamp(t / kSeconds, 0.0, 1.0);
        const double envelope = std::min({1.0, t / 1.5, (kSeconds - t) / 1.0});
        double v = 0;
        for (int n = 0; n < 3; ++n)
            v += (1 - k) * std::sin(kTwoPi * chordA[n] * t) + k * std::sin(kTwoPi * chordC[n] * t);
        const double level = 0.12 * std::max(envelope, 0.0) * v;
        const double pan = 0.15 * std::sin(kTwoPi * 0.2 * t);
        stereo[2 * i] = static_cast<std::int16_t>(std::lround(32767 * level * (1 - pan)));
        stereo[2 * i + 1] = static_cast<std::int16_t>(std::lround(32767 * level * (1 + pan)));
    }
}

bool WriteMovie(const std::filesystem::path& path, int width, int height) {
    moviesynth::MovieShape shape;
    shape.width = width;
    shape.height = height;
    shape.fps = kFps;
    shape.frames = kFrames;
    shape.quality = 4;
    auto draw = [&](int index, std::uint8_t* rgb) {
        DrawDawn(width, height, static_cast<double>(index) / (kFrames - 1), rgb);
    };
    std::string why;
    const std::vector<std::uint8_t> bytes = moviesynth::EncodeMovie(shape, draw, Sound, &why);
    if (bytes.empty()) {
        std::fprintf(stderr, "demo_opening: %s\n", why.c_str());
        return false;
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "demo_opening: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_opening OUTDIR\n");
        return 2;
    }
    const std::filesystem::path data = std::filesystem::path(argv[1]) / "DATA";
    return WriteMovie(data / "1" / "opening", 640, 480) &&
                   WriteMovie(data / "2" / "opening", 320, 240)
               ? 0
               : 1;
}
