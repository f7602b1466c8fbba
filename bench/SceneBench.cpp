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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"
#include "resource/PackArchive.h"

namespace {

using bench::BestOf;
using bench::PlainDecode;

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
    return bench::ReportRatio("load / decode", ratio, 1.3);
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
    for (CGlyphString& text : adv.ChoiceArt.strings) {
        text.SetText(choice);
        text.Build();
    }
    adv.Choice.count = script::kChoiceMax;
    for (bool choices : {false, true}) {
        for (int style : {1, 2}) {
            box.SetTextStyle(style);
            const double seconds = BestOf(8, 20, [&] {
                bench::DrawFrame(device, [&] {
                    adv.DrawStoryLayers();
                    if (choices) adv.DrawChoiceRows();
                    box.Draw(0);
                });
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
    auto frame = [&] { bench::DrawFrame(device, [&] { adv.DrawStoryLayers(); }); };
    const double plain = BestOf(8, 20, frame);
    // A wave that stands still: the frame time is 0.
    adv.Effects.raster.background = adv.Effects.raster.allLayers = true;
    adv.Effects.raster.frequency = 20;
    adv.Effects.raster.amplitude = 8000;
    adv.Effects.wipe.remaining = 100000;
    const double wavy = BestOf(8, 20, frame);
    adv.Effects.raster = {};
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
    const double seconds =
        BestOf(8, 20, [&] { bench::DrawFrame(device, [&] { adv.DrawStoryLayers(); }); });
    std::printf("full scene frame (cross-fade + 3 characters):      %7.2f ms (%.0f frames/s)\n",
                seconds * 1e3, 1.0 / seconds);
    BenchStoryFrame(adv, device, seconds);
    BenchRasterFrame(adv, device);
}

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("scene bench")) return 1;
    CSprite::SetDepth(0.9f);
    bench::TempFolder dir("advplay-bench-scene");
    const std::vector<std::uint8_t> background = bench::NoisyPng(800, 600, 12345, bench::Opaque());
    const std::vector<std::uint8_t> windowPicture =
        bench::NoisyPng(256, 256, 12345, bench::Opaque());
    bool ok = bench::PackMaker()
                  .Add("BG\\bench.png", background)
                  .WriteAndOpen(dir / "bg.pkd", &gBgPack) &&
              bench::PackMaker()
                  .Add("textbox\\textbox_bg1.png", windowPicture)
                  .Add("textbox\\textbox_bg2.png", windowPicture)
                  .WriteAndOpen(dir / "system.pkd", &gSystemPack) &&
              bench::PackMaker()
                  .Add("CHR\\figure.png", bench::NoisyPng(512, 600, 12345, bench::Figure(512, 600)))
                  .WriteAndOpen(dir / "chr.pkd", &gChrPack);
    {
        bench::Game adv = bench::AttachGame(headless);
        adv->InitSceneLayers();
        // The frame costs are printed even when the load misses its target.
        const bool made = ok;
        if (made) ok = BenchLoad(*adv, headless.Device(), background);
        if (made) BenchFullFrame(*adv, headless.Device());
    }
    return ok ? 0 : 1;
}
