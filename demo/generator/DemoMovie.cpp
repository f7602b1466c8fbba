// Makes the demo game's movie: the lights of the city passing a train
// window at night, with a counter of the seconds in a corner and a soft
// rhythm of the wheels, drawn and synthesised here and encoded as an MPEG-1
// system stream.
//
// usage: demo_movie OUTDIR
//   writes OUTDIR/MOVIE/lights.mpg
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

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 25;
constexpr int kSeconds = 4;
constexpr int kRate = 44100;

struct Canvas {
    std::uint8_t* rgb;

    void Add(int x, int y, int r, int g, int b) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        std::uint8_t* p = rgb + (y * kWidth + x) * 3;
        p[0] = static_cast<std::uint8_t>(std::min(255, p[0] + r));
        p[1] = static_cast<std::uint8_t>(std::min(255, p[1] + g));
        p[2] = static_cast<std::uint8_t>(std::min(255, p[2] + b));
    }
    void Fill(int x0, int y0, int w, int h, int r, int g, int b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Add(x, y, r, g, b);
    }
    // A soft round light: brightest at the centre, gone at `radius`.
    void Light(double cx, double cy, double radius, int r, int g, int b) {
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                const double d = std::hypot(x - cx, y - cy) / radius;
                if (d >= 1) continue;
                const double k = (1 - d) * (1 - d);
                Add(x, y, static_cast<int>(r * k), static_cast<int>(g * k),
                    static_cast<int>(b * k));
            }
    }
};

// The seven segments of each digit, bits a..g.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void Digit(Canvas& c, int digit, int x, int y) {
    const std::uint8_t s = kSegments[digit % 10];
    constexpr int w = 12, h = 3, l = 12;
    auto on = [&](int bit) { return (s >> bit & 1) != 0; };
    if (on(0)) c.Fill(x + h, y, w, h, 200, 200, 120);
    if (on(1)) c.Fill(x + w + h, y + h, h, l, 200, 200, 120);
    if (on(2)) c.Fill(x + w + h, y + 2 * h + l, h, l, 200, 200, 120);
    if (on(3)) c.Fill(x + h, y + 2 * (h + l), w, h, 200, 200, 120);
    if (on(4)) c.Fill(x, y + 2 * h + l, h, l, 200, 200, 120);
    if (on(5)) c.Fill(x, y + h, h, l, 200, 200, 120);
    if (on(6)) c.Fill(x + h, y + h + l, w, h, 200, 200, 120);
}

// Picture `index`: rows of lights at three distances drifting left at
// their own speeds (near ones faster), a counter of the seconds.
void Draw(int index, std::uint8_t* rgb) {
    std::fill(rgb, rgb + kWidth * kHeight * 3, std::uint8_t{0});
    Canvas c{rgb};
    const double t = static_cast<double>(index) / kFps;
    struct Row {
        double y, speed, spacing, radius;
        int r, g, b;
    };
    const Row rows[] = {{70, 30, 40, 5, 120, 110, 160},
                        {120, 80, 70, 9, 200, 160, 80},
                        {180, 200, 130, 16, 220, 120, 60}};
    for (const Row& row : rows) {
        const double shift = std::fmod(row.speed * t, row.spacing);
        for (double x = -shift; x < kWidth + row.spacing; x += row.spacing) {
            // A small sway so the rows do not look ruled.
            const double wobble = 6 * std::sin((x + row.speed * t) * 0.05);
            c.Light(x, row.y + wobble, row.radius, row.r, row.g, row.b);
        }
    }
    Digit(c, index / kFps, kWidth - 28, 10);
}

// A low hum with the wheels' double beat every half second.
void Sound(std::int64_t first, std::int16_t* stereo, int count) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / kRate;
        double v = 0.10 * std::sin(kTwoPi * 110 * t) + 0.05 * std::sin(kTwoPi * 165 * t);
        const double beat = std::fmod(t, 0.5);
        for (double at : {0.0, 0.12})
            if (beat >= at && beat < at + 0.08)
                v += 0.25 * std::exp(-(beat - at) * 60) * std::sin(kTwoPi * 70 * (beat - at));
        const double fade = std::min({1.0, t / 0.3, (kSeconds - t) / 0.5});
        const auto s = static_cast<std::int16_t>(std::lround(32767 * v * std::max(fade, 0.0)));
        stereo[2 * i] = s;
        stereo[2 * i + 1] = s;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_movie OUTDIR\n");
        return 2;
    }
    moviesynth::MovieShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.fps = kFps;
    shape.frames = kFps * kSeconds;
    shape.quality = 4;
    std::string why;
    const std::vector<std::uint8_t> bytes = moviesynth::EncodeMovie(shape, Draw, Sound, &why);
    if (bytes.empty()) {
        std::fprintf(stderr, "demo_movie: %s\n", why.c_str());
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "MOVIE";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "lights.mpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "demo_movie: cannot write %s\n", (folder / "lights.mpg").c_str());
        return 1;
    }
    return 0;
}
