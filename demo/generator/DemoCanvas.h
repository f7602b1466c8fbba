// The drawing canvas of the demo's picture generators: an RGBA picture
// painted with soft-edged shapes, a PNG writer, a small hash for scattered
// details and a 5 x 7 pixel font of capitals and digits.
#pragma once
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace demo {

struct Rgb {
    int r, g, b;
};

inline Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

// An RGBA picture with "over" painting: each shape gives a coverage per
// pixel (0..1, soft at the edges) and its colour is laid over what is there.
struct Picture {
    int width, height;
    std::vector<std::uint8_t> rgba;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

    void Blend(int x, int y, Rgb c, double cover) {
        if (x < 0 || y < 0 || x >= width || y >= height || cover <= 0) return;
        cover = std::min(cover, 1.0);
        std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        const double da = p[3] / 255.0;
        const double oa = cover + da * (1 - cover);
        auto channel = [&](int src, std::uint8_t dst) {
            return static_cast<std::uint8_t>(
                std::lround((src * cover + dst * da * (1 - cover)) / oa));
        };
        p[0] = channel(c.r, p[0]);
        p[1] = channel(c.g, p[1]);
        p[2] = channel(c.b, p[2]);
        p[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }

    // Paints every pixel of the box [x0, x1) x [y0, y1) with the coverage the
    // function gives for its centre.
    void Shape(int x0, int y0, int x1, int y1, Rgb c,
               const std::function<double(double, double)>& f) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, width), y1 = std::min(y1, height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Blend(x, y, c, f(x + 0.5, y + 0.5));
    }

    void Ellipse(double cx, double cy, double rx, double ry, Rgb c) {
        Shape(static_cast<int>(cx - rx - 2), static_cast<int>(cy - ry - 2),
              static_cast<int>(cx + rx + 2), static_cast<int>(cy + ry + 2), c,
              [=](double x, double y) {
                  const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
                  return std::clamp((1 - k) * std::min(rx, ry) + 0.5, 0.0, 1.0);
              });
    }

    void Rect(double x0, double y0, double x1, double y1, Rgb c) {
        Shape(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 + 1),
              static_cast<int>(y1 + 1), c, [=](double x, double y) {
                  return std::clamp(std::min({x - x0, x1 - x, y - y0, y1 - y}) + 0.5, 0.0, 1.0);
              });
    }

    // A shape symmetric about x = cx whose half width runs linearly from
    // topHalf at y0 to bottomHalf at y1.
    void Trapezoid(double cx, double y0, double y1, double topHalf, double bottomHalf, Rgb c) {
        const double widest = std::max(topHalf, bottomHalf);
        Shape(static_cast<int>(cx - widest - 2), static_cast<int>(y0),
              static_cast<int>(cx + widest + 2), static_cast<int>(y1 + 1), c,
              [=](double x, double y) {
                  const double half = topHalf + (bottomHalf - topHalf) * (y - y0) / (y1 - y0);
                  return std::clamp(std::min(half - std::fabs(x - cx), y1 - y) + 0.5, 0.0, 1.0);
              });
    }

    // A stroke along part of a circle: the angles (radians, y down) from a0 to a1.
    void Arc(double cx, double cy, double r, double a0, double a1, double thick, Rgb c) {
        Shape(static_cast<int>(cx - r - thick), static_cast<int>(cy - r - thick),
              static_cast<int>(cx + r + thick), static_cast<int>(cy + r + thick), c,
              [=](double x, double y) {
                  double a = std::atan2(y - cy, x - cx);
                  if (a < a0) a += 2 * M_PI;
                  if (a > a1) return 0.0;
                  const double d = std::fabs(std::hypot(x - cx, y - cy) - r);
                  return std::clamp(thick / 2 - d + 0.5, 0.0, 1.0);
              });
    }

    void VerticalGradient(int y0, int y1, Rgb top, Rgb bottom) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            const Rgb c = Mix(top, bottom, static_cast<double>(y - y0) / std::max(1, y1 - y0 - 1));
            for (int x = 0; x < width; ++x) Blend(x, y, c, 1.0);
        }
    }
};

inline bool WritePng(const std::filesystem::path& path, const Picture& pic) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width),
                 static_cast<png_uint_32>(pic.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y)
        png_write_row(png, &pic.rgba[static_cast<size_t>(y) * pic.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// A small deterministic hash for scattered details (stars, windows).
inline unsigned Hash(unsigned x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    return x ^ (x >> 16);
}

// A 5 x 7 pixel font of the capitals the menu needs, row by row, bit 4 the
// leftmost pixel.
struct Glyph5x7 {
    char c;
    std::uint8_t rows[7];
};
inline constexpr Glyph5x7 kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
};

// Writes capitals at (x, y) with pixels of `scale` x `scale`; a blank is a space.
inline void Text(Picture& p, const char* text, int x, int y, int scale, Rgb c) {
    for (; *text; ++text, x += 6 * scale) {
        for (const Glyph5x7& g : kFont) {
            if (g.c != *text) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[row] >> (4 - col) & 1)
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                p.Blend(x + col * scale + dx, y + row * scale + dy, c, 1.0);
        }
    }
}

// One picture of the demo: its path under the output folder and its drawing.
struct PictureJob {
    const char* path;
    std::function<Picture()> draw;
};

}  // namespace demo
