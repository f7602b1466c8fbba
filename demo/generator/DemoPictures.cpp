// Draws the demo game's pictures. Every picture is made here from simple
// shapes, so the demo carries no art of anybody else's.
//
// usage: demo_pictures OUTDIR   (writes OUTDIR/bg/..., OUTDIR/chr/..., OUTDIR/thumb/...)
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width, height;
    std::vector<std::uint8_t> rgba;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

bool WritePng(const std::filesystem::path& path, const Picture& pic) {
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

std::uint8_t Mix(int a, int b, double t) {
    return static_cast<std::uint8_t>(a + (b - a) * t);
}

// An evening sky over a platform: gradient, sun, rails.
Picture StationEvening() {
    Picture p(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            double t = y / 599.0;
            p.Set(x, y, Mix(40, 250, t), Mix(40, 150, t), Mix(110, 90, t));
            double dx = x - 600, dy = y - 380;
            if (dx * dx + dy * dy < 60 * 60) p.Set(x, y, 255, 210, 120);
            if (y > 430) p.Set(x, y, 60, 55, 70);
            if (y > 430 && (y - 430) % 40 < 4) p.Set(x, y, 150, 140, 150);
        }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures OUTDIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    struct Job {
        const char* path;
        std::function<Picture()> draw;
    };
    const Job jobs[] = {
        {"bg/BG/station_evening.png", StationEvening},
    };
    for (const Job& job : jobs) {
        if (!WritePng(out / job.path, job.draw())) {
            std::fprintf(stderr, "demo_pictures: cannot write %s\n", job.path);
            return 1;
        }
    }
    return 0;
}
