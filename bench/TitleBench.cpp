// Start-up of the game object to the first drawn title frame, headless
// (offscreen video driver), with no opening movie in the folder so that the
// title follows at once.
//
// Timed: a fresh game object creating its resources (message window, system
// textures, scene layers, choices, the title's preparation: the menu items
// and the battle panel cut into the atlases, the title pictures on the
// background layer) and its first frame, which enters the title and draws
// it, finished on the device. The window, the GL device and the interface
// fonts exist before the game object and are not counted.
//
// Against: reading and decoding the title's pictures from the package
// (title, blank, seven menu items, the battle panel). Target: at most 2 x.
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
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A width x height picture with gradients and some noise; rows outside
// [opaqueTop, opaqueBottom) transparent.
std::vector<std::uint8_t> MakePng(int w, int h, int opaqueTop, int opaqueBottom) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    std::uint32_t seed = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x / 4 + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(y / 3 + (seed >> 30));
            p[2] = static_cast<std::uint8_t>((x + y) / 6);
            p[3] = y >= opaqueTop && y < opaqueBottom ? 255 : 0;
        }
    return EncodePng(w, h, rgba.data(), PngSamples::Rgba).value_or(std::vector<std::uint8_t>{});
}

std::vector<std::string> TitlePictureNames() {
    std::vector<std::string> names = {"SYSTEM\\TITLE\\title.png", "SYSTEM\\blank.png",
                                      "SYSTEM\\battle_select.png"};
    for (int i = 0; i < 7; ++i) names.push_back("SYSTEM\\TITLE\\" + std::to_string(i) + ".png");
    return names;
}

bool MakeSystemPack(const std::filesystem::path& file) {
    PackWriter writer;
    std::string error;
    bool ok = writer.Add("SYSTEM\\TITLE\\title.png", MakePng(800, 600, 0, 600), &error) &&
              writer.Add("SYSTEM\\blank.png", MakePng(800, 600, 0, 600), &error) &&
              writer.Add("SYSTEM\\battle_select.png", MakePng(704, 192, 0, 192), &error);
    for (int i = 0; i < 7 && ok; ++i)
        ok = writer.Add("SYSTEM\\TITLE\\" + std::to_string(i) + ".png", MakePng(256, 48, 12, 36),
                        &error);
    for (int i = 1; i <= 3 && ok; ++i)
        ok = writer.Add("SYSTEM\\systex" + std::to_string(i) + ".png", MakePng(256, 256, 0, 256),
                        &error);
    ok = ok && writer.Add("textbox\\textbox_bg1.png", MakePng(256, 256, 0, 256), &error) &&
         writer.Add("textbox\\textbox_bg2.png", MakePng(256, 256, 0, 256), &error);
    if (!ok || !writer.WriteFile(file, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return gSystemPack.Open(file.string());
}

// One start: a new game object to its first title frame. False when the
// frame is not the title's.
bool StartToTitle(platform::Window& window, RenderDevice& device) {
    auto adv = std::make_unique<CADV>();
    adv->Attach(&window, &device, nullptr);
    adv->CreateDeviceResources();
    adv->Frame(16);
    device.Finish();
    const bool title = adv->ScreenMode == 6;
    adv->ReleaseDeviceObjects();
    return title;
}

double DecodeTitlePictures(const std::vector<std::string>& names) {
    const auto start = Clock::now();
    for (const std::string& name : names) {
        CImage32 picture;
        picture.LoadPngFromPack(name, &gSystemPack);
    }
    return Seconds(Clock::now() - start);
}

}  // namespace

int main() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("title bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / "advplay-bench-title";
    std::filesystem::create_directories(dir);
    // The game object works in its folder: no "DATA" there, so no opening.
    std::filesystem::current_path(dir);
    bool ok = MakeSystemPack(dir / "system.pkd");
    double start = 1e9, decode = 1e9;
    const std::vector<std::string> names = TitlePictureNames();
    // Alternate the two so that load from other programs hits both alike.
    for (int round = 0; round < 8 && ok; ++round) {
        const auto t0 = Clock::now();
        if (!StartToTitle(window, device)) {
            std::fprintf(stderr, "the first frame is not the title\n");
            ok = false;
        }
        start = std::min(start, Seconds(Clock::now() - t0));
        decode = std::min(decode, DecodeTitlePictures(names));
    }
    if (ok) {
        const double ratio = start / decode;
        std::printf("start-up to the first title frame:      %7.2f ms\n", start * 1e3);
        std::printf("reading and decoding the title pictures: %7.2f ms\n", decode * 1e3);
        std::printf("start-up / decode time ratio: %.2f (target <= 2.00) %s\n", ratio,
                    ratio <= 2.0 ? "ok" : "OVER");
        ok = ratio <= 2.0;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok ? 0 : 1;
}
