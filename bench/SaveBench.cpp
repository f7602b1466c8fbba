// Saved games, headless (offscreen video driver).
//
// 1. Saving a slot: the readback of the frame, the 160 x 120 thumbnail, the
//    thumbnail and the record written through temporary files, flushed and
//    renamed.
// 2. Loading a slot: the record read and checked, the background and a
//    character decoded and uploaded again, the script reopened.
// 3. A plain libpng decode of the background alone, and of the two pictures
//    the load restores. Target: the load at most 1.5 x the plain decode of
//    the pictures it restores.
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

// A page of the story on a background with one character, as a page
// records it.
void SetUpScene(CADV& adv) {
    adv.SubBGLoadFromPNG(0, "BG\\bench.png");
    adv.SubChrLoadFromPNG(0, 0, "CHR\\figure.png");
    std::snprintf(adv.Scene.bgNames[0], kSceneNameBytes, "bench.png");
    std::snprintf(adv.Scene.chrNames[0][0], kSceneNameBytes, "figure.png");
    adv.Scene.chr[0].visible = true;
    adv.Scene.chr[0].position = 2;
    adv.Reader.Open("SCP\\bench.scp");
    adv.CaptureSceneRecord(0);
}

bool BenchSaveAndLoad(CADV& adv, RenderDevice& device, const std::vector<std::uint8_t>& bg,
                      const std::vector<std::uint8_t>& figure) {
    SetUpScene(adv);
    device.Clear(0xFF000000u, 1.0f);
    device.BeginScene();
    adv.DrawStoryLayers();
    device.EndScene();
    std::vector<std::uint8_t> decoded;
    if (!adv.SaveSlot(0) || !adv.LoadSlot(0) || !PlainDecode(bg, &decoded)) {
        std::fprintf(stderr, "the slot does not save or load\n");
        return false;
    }
    double save = 1e9, load = 1e9, decodeBg = 1e9, decodeBoth = 1e9;
    // Alternate them so that load from other programs hits all alike.
    for (int round = 0; round < 5; ++round) {
        save = std::min(save, BestOf(1, 5, [&] { adv.SaveSlot(0); }));
        load = std::min(load, BestOf(1, 5, [&] {
                            adv.LoadSlot(0);
                            device.Finish();
                        }));
        decodeBg = std::min(decodeBg, BestOf(1, 5, [&] { PlainDecode(bg, &decoded); }));
        decodeBoth = std::min(decodeBoth, BestOf(1, 5, [&] {
                                  PlainDecode(bg, &decoded);
                                  PlainDecode(figure, &decoded);
                              }));
    }
    const double ratio = load / decodeBoth;
    std::printf("save a slot (readback, thumbnail, two atomic writes): %7.2f ms\n", save * 1e3);
    std::printf("load a slot (record, background, character, script):  %7.2f ms\n", load * 1e3);
    std::printf("plain decode of the background PNG:                    %7.2f ms\n",
                decodeBg * 1e3);
    std::printf("plain decode of the two pictures the load restores:    %7.2f ms\n",
                decodeBoth * 1e3);
    std::printf("load / decode time ratio: %.2f (target <= 1.50) %s\n", ratio,
                ratio <= 1.5 ? "ok" : "OVER");
    return ratio <= 1.5;
}

}  // namespace

int main() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("save bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return 1;
    }
    CSprite::SetDepth(0.9f);
    const auto dir = std::filesystem::temp_directory_path() / "advplay-bench-save";
    std::filesystem::create_directories(dir);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // the slots go to SAVE in the game folder
    const std::vector<std::uint8_t> background = MakePng(800, 600, false);
    const std::vector<std::uint8_t> figure = MakePng(512, 600, true);
    const std::string script = "@text,0 { page }\r\n";
    bool ok = MakePack(&gBgPack, dir / "bg.pkd", {{"BG\\bench.png", background}}) &&
              MakePack(&gChrPack, dir / "chr.pkd", {{"CHR\\figure.png", figure}}) &&
              MakePack(&gSystemPack, dir / "system.pkd",
                       {{"SCP\\bench.scp", {script.begin(), script.end()}}});
    if (!ok) std::fprintf(stderr, "cannot write the packages in %s\n", dir.c_str());
    if (ok) {
        // The game object is large (every tile is a sprite): on the heap.
        auto adv = std::make_unique<CADV>();
        adv->Attach(&window, &device, nullptr);
        adv->InitSceneLayers();
        adv->ScreenMode = 2;
        ok = BenchSaveAndLoad(*adv, device, background, figure);
        adv->ReleaseDeviceObjects();
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(dir);
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok ? 0 : 1;
}
