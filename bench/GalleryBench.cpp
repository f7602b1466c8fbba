// Opening the CG gallery and the memories gallery, headless (offscreen video
// driver), each with all its thumbnails: 30 CG entries and 20 memories.
//
// Timed: from the title's request (TitleState 30 or 40) to the gallery's
// first drawn frame, finished on the device: the frame that prepares the
// gallery and the frame that draws it. The thumbnails (read and cut into
// the atlases) and the background are read at the first opening of a run
// and kept in their tiles. The first opening (after the device objects were
// released: thumbnails, background, counts, drawing) is measured against
// the target; a later one (counts and drawing) is shown beside it.
//
// Against: reading and decoding the same thumbnails (and the locked
// picture) from the packages. Target: the first opening at most 1.5 x.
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
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A picture with gradients and some noise, like a reduced scene.
std::vector<std::uint8_t> MakePng(int w, int h, std::uint32_t seed) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(y * 2 + (seed >> 30));
            p[2] = static_cast<std::uint8_t>((x + y) / 2);
            p[3] = 255;
        }
    return EncodePng(w, h, rgba.data(), PngSamples::Rgba).value_or(std::vector<std::uint8_t>{});
}

std::string Thumb(const char* folder, int n) {
    char name[48];
    std::snprintf(name, sizeof name, "THUMB\\%s\\%02d.png", folder, n);
    return name;
}

bool MakePacks(const std::filesystem::path& dir) {
    PackWriter system, thumbs;
    std::string error, cgList;
    for (int i = 0; i < 30; ++i)
        cgList += "cg" + std::to_string(i) + ",cg" + std::to_string(i) + "b\r\n";
    const std::string memories = "20,4\r\n";
    bool ok = system.Add("CONFIG\\CGMODE.TXT",
                         std::vector<std::uint8_t>(cgList.begin(), cgList.end()), &error) &&
              system.Add("CONFIG\\OMOIDEMODE.TXT",
                         std::vector<std::uint8_t>(memories.begin(), memories.end()), &error) &&
              system.Add("CONFIG\\CGMODE.png", MakePng(800, 600, 1), &error) &&
              system.Add("CONFIG\\OMOIDEMODE.png", MakePng(800, 600, 2), &error) &&
              system.Add("CONFIG\\no_release.png", MakePng(160, 120, 3), &error) &&
              system.Add("SYSTEM\\dialog_base1.png", MakePng(256, 256, 4), &error);
    for (int n = 1; n <= 30 && ok; ++n)
        ok = thumbs.Add(Thumb("CGMODE", n), MakePng(160, 120, 100u + n), &error);
    for (int n = 1; n <= 20 && ok; ++n)
        ok = thumbs.Add(Thumb("OMOIDEMODE", n), MakePng(160, 120, 200u + n), &error);
    if (!ok || !system.WriteFile(dir / "system.pkd", &error) ||
        !thumbs.WriteFile(dir / "thumb.pkd", &error)) {
        std::fprintf(stderr, "cannot write the packages: %s\n", error.c_str());
        return false;
    }
    return gSystemPack.Open((dir / "system.pkd").string()) &&
           gThumbPack.Open((dir / "thumb.pkd").string());
}

// The title's request to the gallery's first drawn frame. False when that
// frame is not the gallery's.
bool OpenGallery(CADV& adv, RenderDevice& device, int titleState, int mode) {
    adv.ScreenMode = 6;
    adv.TitleState = titleState;
    adv.Frame(16);
    adv.Frame(16);
    device.Finish();
    return adv.ScreenMode == mode;
}

double DecodeBackground(const char* name) {
    const auto start = Clock::now();
    CImage32 picture;
    picture.LoadPngFromPack(name, &gSystemPack);
    return Seconds(Clock::now() - start);
}

double DecodeThumbnails(const char* folder, int count) {
    const auto start = Clock::now();
    CImage32 locked;
    locked.LoadPngFromPack("CONFIG\\no_release.png", &gSystemPack);
    for (int n = 1; n <= count; ++n) {
        CImage32 picture;
        picture.LoadPngFromPack(Thumb(folder, n), &gThumbPack);
    }
    return Seconds(Clock::now() - start);
}

struct Gallery {
    const char* name;
    const char* folder;
    const char* background;
    int count, titleState, mode;
    double first = 1e9, later = 1e9, decode = 1e9, backgroundDecode = 1e9;
};

}  // namespace

int main() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("gallery bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / "advplay-bench-gallery";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    bool ok = MakePacks(dir);
    auto adv = std::make_unique<CADV>();
    adv->Attach(&window, &device, nullptr);
    if (ok) adv->CreateDeviceResources();
    Gallery galleries[] = {{"CG gallery", "CGMODE", "CONFIG\\CGMODE.png", 30, 30, 8},
                           {"memories gallery", "OMOIDEMODE", "CONFIG\\OMOIDEMODE.png", 20, 40, 9}};
    // Alternate the runs so that load from other programs hits them alike.
    for (int round = 0; round < 8 && ok; ++round) {
        for (Gallery& g : galleries) {
            adv->ReleaseGalleryTextures();
            auto t0 = Clock::now();
            ok = ok && OpenGallery(*adv, device, g.titleState, g.mode);
            g.first = std::min(g.first, Seconds(Clock::now() - t0));
            t0 = Clock::now();
            ok = ok && OpenGallery(*adv, device, g.titleState, g.mode);
            g.later = std::min(g.later, Seconds(Clock::now() - t0));
            g.decode = std::min(g.decode, DecodeThumbnails(g.folder, g.count));
            g.backgroundDecode = std::min(g.backgroundDecode, DecodeBackground(g.background));
        }
    }
    if (!ok) std::fprintf(stderr, "a gallery did not open\n");
    bool met = ok;
    for (const Gallery& g : galleries) {
        if (!ok) break;
        // The first opening also reads its background, which the thumbnails'
        // decode does not: the target is taken against both decodes.
        const double pictures = g.decode + g.backgroundDecode;
        const double ratio = g.first / pictures;
        std::printf("%s, first opening of a run:     %7.2f ms (%.2f x the thumbnails alone)\n",
                    g.name, g.first * 1e3, g.first / g.decode);
        std::printf("%s, later opening:              %7.2f ms (%.2f x)\n", g.name, g.later * 1e3,
                    g.later / g.decode);
        std::printf("%s, decoding %2d thumbnails + 1: %7.2f ms, the background %7.2f ms\n", g.name,
                    g.count, g.decode * 1e3, g.backgroundDecode * 1e3);
        std::printf("%s: first opening / decode time ratio %.2f (target <= 1.50) %s\n", g.name,
                    ratio, ratio <= 1.5 ? "ok" : "OVER");
        met = met && ratio <= 1.5;
    }
    ok = ok && met;
    adv->ReleaseDeviceObjects();
    adv.reset();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok ? 0 : 1;
}
