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
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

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

// One frame: clear, draw, end, and wait for the GPU.
template <typename DrawFn>
void Frame(RenderDevice* device, DrawFn draw) {
    device->Clear(0xFF000000u, 1.0f);
    device->BeginScene();
    draw();
    device->EndScene();
    device->Finish();
}

// Seconds per frame of each way, the best of rounds that alternate between
// them so that load from other programs hits both alike.
template <typename DrawA, typename DrawB>
void TimeFrames(RenderDevice* device, DrawA drawA, DrawB drawB, int frames, double* a, double* b) {
    *a = *b = 1e9;
    for (int round = 0; round < 8; ++round) {
        auto start = Clock::now();
        for (int f = 0; f < frames; ++f) Frame(device, drawA);
        *a = std::min(*a, Seconds(Clock::now() - start) / frames);
        start = Clock::now();
        for (int f = 0; f < frames; ++f) Frame(device, drawB);
        *b = std::min(*b, Seconds(Clock::now() - start) / frames);
    }
}

bool BenchFrame() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("render bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return false;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return false;
    }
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
        std::printf("tiled / whole time ratio: %.2f (target <= 1.50) %s\n", ratio,
                    ratio <= 1.5 ? "ok" : "OVER");
        ok = ratio <= 1.5;
    }
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok;
}

// An 800 x 600 RGBA picture with smooth areas and noise, as PNG bytes.
std::vector<std::uint8_t> MakePng() {
    const int w = 800, h = 600;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x / 4 + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(y / 3 + (seed >> 30));
            p[2] = static_cast<std::uint8_t>((x + y) / 6);
            p[3] = static_cast<std::uint8_t>(x < 400 ? 255 : (y & 0xFF));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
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
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < decodes; ++i)
            if (picture.LoadPngFromMemory(bytes) != kImageOk) return false;
        ours = std::min(ours, Seconds(Clock::now() - start) / decodes);
        start = Clock::now();
        for (int i = 0; i < decodes; ++i)
            if (!PlainDecode(bytes, &buffer)) return false;
        plain = std::min(plain, Seconds(Clock::now() - start) / decodes);
    }
    const double ratio = ours / plain;
    std::printf("800 x 600 RGBA PNG (%zu bytes): engine reader %.2f ms, plain libpng %.2f ms\n",
                bytes.size(), ours * 1000, plain * 1000);
    std::printf("reader / libpng time ratio: %.2f (target <= 1.10) %s\n", ratio,
                ratio <= 1.1 ? "ok" : "OVER");
    return ratio <= 1.1;
}

}  // namespace

int main() {
    const bool frameOk = BenchFrame();
    const bool decodeOk = BenchDecode();
    return frameOk && decodeOk ? 0 : 1;
}
