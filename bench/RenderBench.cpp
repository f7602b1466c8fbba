// Frame drawing and picture decoding costs, headless (offscreen video driver).
//
// 1. A full story frame drawn the way the scene draws it: a background of
//    1900 cells of 16 x 16, three characters of 1216 cells each, 100 message
//    window cells and 90 text cells; against the same pixels drawn as six
//    whole-picture quads. Target: tiled at most 1.5 x the whole-picture time.
// 2. Decoding an 800 x 600 RGBA PNG through the engine's reader against a
//    plain libpng decode into a buffer. Target: at most 1.1 x.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSetup.h"
#include "BenchTiming.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

namespace {

using bench::BestOf;

// A picture of width x height texels of a format, filled with a pattern.
std::unique_ptr<CTexture> MakeTexture(RenderDevice* device, int width, int height, int format) {
    auto texture = std::make_unique<CTexture>();
    if (!texture->Create(device, width, height, format)) return nullptr;
    const int bpp = CTexture::BytesPerPixelOf(format);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * height * bpp);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    texture->Upload(bytes.data());
    return texture;
}

// One layer cut into cells of cell x cell pixels, packed into 256 x 256
// textures in order, as the scene layers keep them.
struct TiledLayer {
    std::vector<std::unique_ptr<CTexture>> textures;
    std::vector<CSprite> cells;

    TiledLayer(RenderDevice* device, int left, int top, int columns, int rows, int cell,
               int format) {
        const int perRow = 256 / cell, perTexture = perRow * perRow;
        const int count = columns * rows;
        for (int t = 0; t * perTexture < count; ++t)
            textures.push_back(MakeTexture(device, 256, 256, format));
        cells.resize(static_cast<size_t>(count));
        const float unit = static_cast<float>(cell) / 256;
        for (int i = 0; i < count; ++i) {
            const int k = i % perTexture;
            const float u = (k % perRow) * unit, v = (k / perRow) * unit;
            cells[i].Set(static_cast<float>(left + (i % columns) * cell),
                         static_cast<float>(top + (i / columns) * cell), static_cast<float>(cell),
                         static_cast<float>(cell), u, v, u + unit, v + unit,
                         textures[static_cast<size_t>(i / perTexture)].get());
            cells[i].SetDevice(device);
        }
    }
    void Draw() {
        for (CSprite& s : cells) s.DrawSelf();
    }
};

// The same area as one quad from one texture of its whole size.
struct WholeLayer {
    std::unique_ptr<CTexture> texture;
    CSprite sprite;

    WholeLayer(RenderDevice* device, int left, int top, int width, int height, int format)
        : texture(MakeTexture(device, width, height, format)) {
        sprite.Set(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                   static_cast<float>(height), 0, 0, 1, 1, texture.get());
        sprite.SetDevice(device);
    }
    void Draw() { sprite.DrawSelf(); }
};

// Seconds per frame of each way, the best of rounds that alternate between
// them so that load from other programs hits both alike.
template <typename DrawA, typename DrawB>
void TimeFrames(RenderDevice* device, DrawA drawA, DrawB drawB, int frames, double* a, double* b) {
    *a = *b = 1e9;
    for (int round = 0; round < 8; ++round) {
        *a = std::min(*a, BestOf(1, frames, [&] { bench::DrawFrame(*device, drawA); }));
        *b = std::min(*b, BestOf(1, frames, [&] { bench::DrawFrame(*device, drawB); }));
    }
}

bool BenchFrame() {
    bench::Headless headless;
    if (!headless.Open("render bench")) return false;
    RenderDevice& device = headless.Device();
    CSprite::SetDepth(0.9f);
    bool ok = true;
    {
        // Background 50 x 38 cells, characters 32 x 38 cells (512 x 608),
        // window 25 x 4 cells of 32 (800 x 128), text 30 x 3 cells of 24.
        TiledLayer tiled[] = {
            {&device, 0, 0, 50, 38, 16, kFormatX8R8G8B8},
            {&device, -100, 0, 32, 38, 16, kFormatA8R8G8B8},
            {&device, 144, 0, 32, 38, 16, kFormatA8R8G8B8},
            {&device, 388, 0, 32, 38, 16, kFormatA8R8G8B8},
            {&device, 0, 472, 25, 4, 32, kFormatA8R8G8B8},
            {&device, 40, 490, 30, 3, 24, kFormatA4R4G4B4},
        };
        WholeLayer whole[] = {
            {&device, 0, 0, 800, 608, kFormatX8R8G8B8},
            {&device, -100, 0, 512, 608, kFormatA8R8G8B8},
            {&device, 144, 0, 512, 608, kFormatA8R8G8B8},
            {&device, 388, 0, 512, 608, kFormatA8R8G8B8},
            {&device, 0, 472, 800, 128, kFormatA8R8G8B8},
            {&device, 40, 490, 720, 72, kFormatA4R4G4B4},
        };
        size_t quads = 0;
        for (const TiledLayer& layer : tiled) quads += layer.cells.size();

        auto drawTiled = [&] {
            for (TiledLayer& layer : tiled) layer.Draw();
        };
        auto drawWhole = [&] {
            for (WholeLayer& layer : whole) layer.Draw();
        };
        // One frame to count what the queue makes of the tiles.
        device.BeginScene();
        drawTiled();
        const size_t queued = device.Quads().PendingQuads();
        const std::uint64_t callsBefore = device.Quads().DrawCalls();
        device.EndScene();
        const std::uint64_t calls = device.Quads().DrawCalls() - callsBefore;

        double tiledSeconds = 0, wholeSeconds = 0;
        TimeFrames(&device, drawTiled, drawWhole, 20, &tiledSeconds, &wholeSeconds);
        const double ratio = tiledSeconds / wholeSeconds;
        std::printf(
            "story frame, %zu tiled quads (queued as %zu, %llu draw calls): %8.1f frames/s\n",
            quads, queued, static_cast<unsigned long long>(calls), 1.0 / tiledSeconds);
        std::printf("story frame, 6 whole-picture quads:            %8.1f frames/s\n",
                    1.0 / wholeSeconds);
        ok = bench::ReportRatio("tiled / whole", ratio, 1.5);
    }
    return ok;
}

// An 800 x 600 RGBA picture with smooth areas and noise, as PNG bytes: the
// left half opaque, the right half's alpha a ramp down the rows.
std::vector<std::uint8_t> MakePng() {
    return bench::NoisyPng(800, 600, 12345, [](int x, int y) -> std::uint8_t {
        return static_cast<std::uint8_t>(x < 400 ? 255 : (y & 0xFF));
    });
}

struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->position + count > reader->bytes->size()) png_error(png, "read past the end");
    std::copy_n(reader->bytes->data() + reader->position, count, out);
    reader->position += count;
}

// libpng alone: the same blue, green, red, alpha rows into one buffer.
bool PlainDecode(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>* pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    pixels->resize(static_cast<size_t>(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels->data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool BenchDecode() {
    const std::vector<std::uint8_t> bytes = MakePng();
    if (bytes.empty()) return false;
    const int decodes = 10;
    double ours = 1e9, plain = 1e9;
    std::vector<std::uint8_t> buffer;
    CImage32 picture;
    if (picture.LoadPngFromMemory(bytes) != kImageOk || !PlainDecode(bytes, &buffer)) return false;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, BestOf(1, decodes, [&] { picture.LoadPngFromMemory(bytes); }));
        plain = std::min(plain, BestOf(1, decodes, [&] { PlainDecode(bytes, &buffer); }));
    }
    const double ratio = ours / plain;
    std::printf("800 x 600 RGBA PNG (%zu bytes): engine reader %.2f ms, plain libpng %.2f ms\n",
                bytes.size(), ours * 1000, plain * 1000);
    return bench::ReportRatio("reader / libpng", ratio, 1.1);
}

}  // namespace

int main() {
    const bool frameOk = BenchFrame();
    const bool decodeOk = BenchDecode();
    return frameOk && decodeOk ? 0 : 1;
}
