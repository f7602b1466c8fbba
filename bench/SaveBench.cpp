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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "game/Adv.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"
#include "resource/PackArchive.h"

namespace {

using bench::BestOf;
using bench::PlainDecode;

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
    bench::DrawFrame(device, [&] { adv.DrawStoryLayers(); });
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
    return bench::ReportRatio("load / decode", ratio, 1.5);
}

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("save bench")) return 1;
    CSprite::SetDepth(0.9f);
    bench::TempFolder dir("advplay-bench-save");
    dir.Enter();  // the slots go to SAVE in the game folder
    const std::vector<std::uint8_t> background = bench::NoisyPng(800, 600, 12345, bench::Opaque());
    const std::vector<std::uint8_t> figure =
        bench::NoisyPng(512, 600, 12345, bench::Figure(512, 600));
    const std::string script = "@text,0 { page }\r\n";
    bool ok = bench::PackMaker()
                  .Add("BG\\bench.png", background)
                  .WriteAndOpen(dir / "bg.pkd", &gBgPack) &&
              bench::PackMaker()
                  .Add("CHR\\figure.png", figure)
                  .WriteAndOpen(dir / "chr.pkd", &gChrPack) &&
              bench::PackMaker()
                  .Add("SCP\\bench.scp", bench::Bytes(script))
                  .WriteAndOpen(dir / "system.pkd", &gSystemPack);
    if (ok) {
        bench::Game adv = bench::AttachGame(headless);
        adv->InitSceneLayers();
        adv->ScreenMode = 2;
        ok = BenchSaveAndLoad(*adv, headless.Device(), background, figure);
    }
    return ok ? 0 : 1;
}
