// Story scene costs, headless (offscreen video driver).
//
// 1. A background load through the scene loader (package read, descramble,
//    PNG decode, tile copy into the staging page, upload of eight pages)
//    against a plain libpng decode of the same PNG bytes from memory.
//    Target: the scene load at most 1.3 x the plain decode.
// 2. One frame of a full scene: a background cross-fade (both channels, 3800
//    tiles) and three characters (1216 tiles each).
// 3. The same frame as the story draws it with the message window over it: a
//    full page (90 characters, drop shadow and outline styles), the name
//    plate with a 7-character name and the wait mark; printed next to 2.
// 4. The plain scene frame against the same frame with the raster wave on
//    all layers (every tile a free quad); the ratio is printed.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Adv.h"
#include "platform/Sjis.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A width x height picture with smooth areas and some noise, as PNG bytes;
// opaque, or with a transparent margin around a figure.
std::vector<std::uint8_t> MakePng(int w, int h, bool figure) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x / 4 + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(y / 3 + (seed >> 30));
            p[2] = static_cast<std::uint8_t>((x + y) / 6);
            p[3] = !figure || (x > w / 4 && x < w * 3 / 4 && y > h / 6) ? 255 : 0;
        }
    return EncodePng(w, h, rgba.data(), PngSamples::Rgba).value_or(std::vector<std::uint8_t>{});
}

// The plain decode: the PNG bytes from memory into a BGRA buffer.
bool PlainDecode(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    out->resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->data(), 0, nullptr) != 0;
}

// Writes one package holding the given entries and opens it.
bool MakePack(PackArchive* pack, const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    PackWriter writer;
    std::string error;
    for (const auto& [name, bytes] : entries)
        if (!writer.Add(name, bytes, &error)) return false;
    return writer.WriteFile(file, &error) && pack->Open(file.string());
}

// Best time per call of fn over rounds of n calls.
template <typename Fn>
double BestOf(int rounds, int n, Fn fn) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        for (int i = 0; i < n; ++i) fn();
        best = std::min(best, Seconds(Clock::now() - start) / n);
    }
    return best;
}

bool BenchLoad(CADV& adv, RenderDevice& device, const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> decoded;
    if (!PlainDecode(png, &decoded) || !adv.SubBGLoadFromPNG(1, "BG\\bench.png")) {
        std::fprintf(stderr, "the picture does not load\n");
        return false;
    }
    double load = 1e9, decode = 1e9;
    // Alternate the two so that load from other programs hits both alike.
    for (int round = 0; round < 6; ++round) {
        load = std::min(load, BestOf(1, 10, [&] {
                            // Another name each time: the loader's cache
                            // must not answer.
                            adv.Scene.bg.channels[1].fileName.clear();
                            adv.SubBGLoadFromPNG(1, "BG\\bench.png");
                            device.Finish();
                        }));
        decode = std::min(decode, BestOf(1, 10, [&] { PlainDecode(png, &decoded); }));
    }
    const double ratio = load / decode;
    std::printf("background load (package, decode, tiles, upload): %7.2f ms\n", load * 1e3);
    std::printf("plain decode of the same PNG:                      %7.2f ms\n", decode * 1e3);
    std::printf("load / decode time ratio: %.2f (target <= 1.30) %s\n", ratio,
                ratio <= 1.3 ? "ok" : "OVER");
    return ratio <= 1.3;
}

// The full scene of BenchFullFrame with the message window drawn over it.
void BenchStoryFrame(CADV& adv, RenderDevice& device, double sceneSeconds) {
    CTEXTBOX& box = adv.TextBox;
    box.Create(&device, 1);
    box.SetPosition(0, 444);
    box.Reveal(-1);
    // 30 characters, the most a line holds.
    const std::string line =
        platform::Sjis("あいうえおかきくけこ漢字の文章が三行ぎっしり並ぶ一頁ですね。");
    for (int i = 0; i < 3; ++i) box.SetLine(i, line);
    box.SetName(platform::Sjis("とても長い名前"));
    box.ShowName(true);
    box.Reveal(1);
    box.ShowWaitMark(true);
    // Four choices of fourteen characters on screen over the page.
    adv.InitChoices();
    const std::string choice = platform::Sjis("海に行って夕日を見るのもいい");
    for (CGlyphString& text : adv.ChoiceStrings) {
        text.SetText(choice);
        text.Build();
    }
    adv.Choice.count = CADV::kChoiceMax;
    for (bool choices : {false, true}) {
        for (int style : {1, 2}) {
            box.SetTextStyle(style);
            const double seconds = BestOf(8, 20, [&] {
                device.Clear(0xFF000000u, 1.0f);
                device.BeginScene();
                adv.DrawStoryLayers();
                if (choices) adv.DrawChoiceRows();
                box.Draw(0);
                device.EndScene();
                device.Finish();
            });
            std::printf(
                "story frame (scene + %d-character page, name, style %d%s): %7.2f ms "
                "(%+.2f ms, %.2f x the scene frame)\n",
                box.CellCount(), style, choices ? ", 4 choices" : "", seconds * 1e3,
                (seconds - sceneSeconds) * 1e3, seconds / sceneSeconds);
        }
    }
    adv.ReleaseChoices();
    box.Release();
}

// The plain scene (background and three characters) against the same scene
// with the raster on all layers: every tile a free quad instead of a
// rectangle that widens its neighbour's.
void BenchRasterFrame(CADV& adv, RenderDevice& device) {
    adv.Scene.bg.fade = {};
    auto frame = [&] {
        device.Clear(0xFF000000u, 1.0f);
        device.BeginScene();
        adv.DrawStoryLayers();
        device.EndScene();
        device.Finish();
    };
    const double plain = BestOf(8, 20, frame);
    // A wave that stands still: the frame time is 0.
    adv.Raster.background = adv.Raster.allLayers = true;
    adv.Raster.frequency = 20;
    adv.Raster.amplitude = 8000;
    adv.Wipe.remaining = 100000;
    const double wavy = BestOf(8, 20, frame);
    adv.Raster = {};
    std::printf("plain scene frame (background + 3 characters):     %7.2f ms\n", plain * 1e3);
    std::printf(
        "the same with the raster on all layers:            %7.2f ms (%.2f x the plain frame)\n",
        wavy * 1e3, wavy / plain);
}

void BenchFullFrame(CADV& adv, RenderDevice& device) {
    adv.SubBGLoadFromPNG(0, "BG\\bench.png");
    for (int slot = 0; slot < 3; ++slot) {
        ChrSlot& s = adv.Scene.chr[slot];
        adv.SubChrLoadFromPNG(slot, 0, "CHR\\figure.png");
        s.current = 0;
        s.visible = true;
        s.position = slot * 2;
    }
    // A cross-fade that never ends: the frame time stays 0.
    adv.FrameMs = 0;
    adv.Scene.bg.fade.active = true;
    adv.Scene.bg.fade.remaining = 1000;
    adv.Scene.bg.fade.step = 255.0f / 2000;
    auto frame = [&] {
        device.Clear(0xFF000000u, 1.0f);
        device.BeginScene();
        adv.DrawStoryLayers();
        device.EndScene();
        device.Finish();
    };
    const double seconds = BestOf(8, 20, frame);
    std::printf("full scene frame (cross-fade + 3 characters):      %7.2f ms (%.0f frames/s)\n",
                seconds * 1e3, 1.0 / seconds);
    BenchStoryFrame(adv, device, seconds);
    BenchRasterFrame(adv, device);
}

}  // namespace

int main() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("scene bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return 1;
    }
    CSprite::SetDepth(0.9f);
    const auto dir = std::filesystem::temp_directory_path() / "advplay-bench-scene";
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> background = MakePng(800, 600, false);
    bool ok = MakePack(&gBgPack, dir / "bg.pkd", {{"BG\\bench.png", background}}) &&
              MakePack(&gSystemPack, dir / "system.pkd",
                       {{"textbox\\textbox_bg1.png", MakePng(256, 256, false)},
                        {"textbox\\textbox_bg2.png", MakePng(256, 256, false)}}) &&
              MakePack(&gChrPack, dir / "chr.pkd", {{"CHR\\figure.png", MakePng(512, 600, true)}});
    if (!ok) std::fprintf(stderr, "cannot write the packages in %s\n", dir.c_str());
    {
        // The game object is large (every tile is a sprite): on the heap.
        auto adv = std::make_unique<CADV>();
        adv->Attach(&window, &device, nullptr);
        adv->InitSceneLayers();
        // The frame costs are printed even when the load misses its target.
        const bool made = ok;
        if (made) ok = BenchLoad(*adv, device, background);
        if (made) BenchFullFrame(*adv, device);
        adv->ReleaseDeviceObjects();
    }
    std::filesystem::remove_all(dir);
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok ? 0 : 1;
}
