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
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "game/Adv.h"
#include "render/RenderDevice.h"
#include "resource/PackArchive.h"

namespace {

using bench::Clock;
using bench::Seconds;

// The title's pictures: rows outside [opaqueTop, opaqueBottom) transparent.
std::vector<std::uint8_t> MakePng(int w, int h, int opaqueTop, int opaqueBottom) {
    return bench::NoisyPng(w, h, 777, bench::OpaqueRows(opaqueTop, opaqueBottom));
}

std::vector<std::string> TitlePictureNames() {
    std::vector<std::string> names = {"SYSTEM\\TITLE\\title.png", "SYSTEM\\blank.png",
                                      "SYSTEM\\battle_select.png"};
    for (int i = 0; i < 7; ++i) names.push_back("SYSTEM\\TITLE\\" + std::to_string(i) + ".png");
    return names;
}

bool MakeSystemPack(const std::filesystem::path& file) {
    bench::PackMaker pack;
    pack.Add("SYSTEM\\TITLE\\title.png", MakePng(800, 600, 0, 600))
        .Add("SYSTEM\\blank.png", MakePng(800, 600, 0, 600))
        .Add("SYSTEM\\battle_select.png", MakePng(704, 192, 0, 192));
    for (int i = 0; i < 7; ++i)
        pack.Add("SYSTEM\\TITLE\\" + std::to_string(i) + ".png", MakePng(256, 48, 12, 36));
    for (int i = 1; i <= 3; ++i)
        pack.Add("SYSTEM\\systex" + std::to_string(i) + ".png", MakePng(256, 256, 0, 256));
    pack.Add("textbox\\textbox_bg1.png", MakePng(256, 256, 0, 256))
        .Add("textbox\\textbox_bg2.png", MakePng(256, 256, 0, 256));
    return pack.WriteAndOpen(file, &gSystemPack);
}

// One start: a new game object to its first title frame. False when the
// frame is not the title's.
bool StartToTitle(bench::Headless& headless) {
    bench::Game adv = bench::AttachGame(headless);
    adv->CreateDeviceResources();
    adv->Frame(16);
    headless.Device().Finish();
    return adv->ScreenMode == 6;
}

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("title bench")) return 1;
    bench::TempFolder dir("advplay-bench-title");
    // The game object works in its folder: no "DATA" there, so no opening.
    dir.Enter();
    bool ok = MakeSystemPack(dir / "system.pkd");
    double start = 1e9, decode = 1e9;
    const std::vector<std::string> names = TitlePictureNames();
    // Alternate the two so that load from other programs hits both alike.
    for (int round = 0; round < 8 && ok; ++round) {
        const auto t0 = Clock::now();
        if (!StartToTitle(headless)) {
            std::fprintf(stderr, "the first frame is not the title\n");
            ok = false;
        }
        start = std::min(start, Seconds(Clock::now() - t0));
        decode = std::min(decode, bench::DecodeSeconds(&gSystemPack, names));
    }
    if (ok) {
        const double ratio = start / decode;
        std::printf("start-up to the first title frame:      %7.2f ms\n", start * 1e3);
        std::printf("reading and decoding the title pictures: %7.2f ms\n", decode * 1e3);
        ok = bench::ReportRatio("start-up / decode", ratio, 2.0);
    }
    return ok ? 0 : 1;
}
