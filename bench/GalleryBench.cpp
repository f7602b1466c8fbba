// Opening the CG gallery and the memories gallery, headless (offscreen video
// driver), each with all its thumbnails: 30 CG entries and 20 memories.
//
// Timed: from the title's request (its state 30 or 40) to the gallery's
// first drawn frame, finished on the device: the frame that prepares the
// gallery and the frame that draws it. The thumbnails (read and cut into
// the atlases) are read at the first opening of a run and kept in their
// tiles; the backgrounds are read on threads of their own and uploaded
// while the title menu shows. The first opening (after the device objects
// were released: thumbnails, counts, drawing) is measured twice: with the
// request 0.1 s after the title menu showed (quicker than a player's
// choice; the background is ready), against the target, and with the
// request in the frame right after it (the background still being read),
// shown beside it. A later opening (counts and drawing) is shown too.
//
// Against: reading and decoding the same thumbnails (and the locked
// picture) from the packages, one after the other, after the title was
// shown as for the first opening (and, beside it, straight after the other
// measures). Target: the first opening at most 1.5 x that.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchGame.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "render/RenderDevice.h"
#include "resource/PackArchive.h"

namespace {

using bench::Clock;
using bench::Seconds;

// A picture with gradients and some noise, like a reduced scene.
std::vector<std::uint8_t> MakePng(int w, int h, std::uint32_t seed) {
    return bench::PaintPng(w, h, seed, [](int x, int y, std::uint32_t noise, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x + (noise >> 29));
        p[1] = static_cast<std::uint8_t>(y * 2 + (noise >> 30));
        p[2] = static_cast<std::uint8_t>((x + y) / 2);
        p[3] = 255;
    });
}

std::string Thumb(const char* folder, int n) {
    char name[48];
    std::snprintf(name, sizeof name, "THUMB\\%s\\%02d.png", folder, n);
    return name;
}

bool MakePacks(const bench::TempFolder& dir) {
    std::string cgList;
    for (int i = 0; i < 30; ++i)
        cgList += "cg" + std::to_string(i) + ",cg" + std::to_string(i) + "b\r\n";
    bench::PackMaker system, thumbs;
    system.Add("CONFIG\\CGMODE.TXT", bench::Bytes(cgList))
        .Add("CONFIG\\OMOIDEMODE.TXT", bench::Bytes("20,4\r\n"))
        .Add("CONFIG\\CGMODE.png", MakePng(800, 600, 1))
        .Add("CONFIG\\OMOIDEMODE.png", MakePng(800, 600, 2))
        .Add("CONFIG\\no_release.png", MakePng(160, 120, 3))
        .Add("SYSTEM\\dialog_base1.png", MakePng(256, 256, 4));
    for (int n = 1; n <= 30; ++n) thumbs.Add(Thumb("CGMODE", n), MakePng(160, 120, 100u + n));
    for (int n = 1; n <= 20; ++n) thumbs.Add(Thumb("OMOIDEMODE", n), MakePng(160, 120, 200u + n));
    return system.WriteAndOpen(dir / "system.pkd", &gSystemPack) &&
           thumbs.WriteAndOpen(dir / "thumb.pkd", &gThumbPack);
}

// The title menu shown for that long, a frame each 16 ms as the engine
// runs it: its first frame starts reading the backgrounds.
void ShowTitle(CADV& adv, RenderDevice& device, std::chrono::milliseconds shown) {
    adv.ScreenMode = 6;
    adv.Title.Wait();
    const auto end = Clock::now() + shown;
    do {
        const auto next = Clock::now() + std::chrono::milliseconds(16);
        adv.Frame(16);
        device.Finish();
        if (shown.count() > 0) std::this_thread::sleep_until(next);
    } while (Clock::now() < end);
}

// The title's request to the gallery's first drawn frame. False when that
// frame is not the gallery's.
bool OpenGallery(CADV& adv, RenderDevice& device, int titleState, int mode) {
    adv.ScreenMode = 6;
    GameScreenHost host(adv);
    adv.Title.Activate(titleState == 30 ? 2 : 3, host);
    adv.Frame(16);
    adv.Frame(16);
    device.Finish();
    return adv.ScreenMode == mode;
}

// A first opening of a run: the device objects released, the title menu
// shown, the request after the wait.
double FirstOpening(CADV& adv, RenderDevice& device, int titleState, int mode,
                    std::chrono::milliseconds wait, bool* ok) {
    adv.CgGallery.Release();
    adv.MemoriesGallery.Release();
    ShowTitle(adv, device, wait);
    const auto t0 = Clock::now();
    *ok = *ok && OpenGallery(adv, device, titleState, mode);
    return Seconds(Clock::now() - t0);
}

// Thumbnails 1..count of a folder.
std::vector<std::string> ThumbnailNames(const char* folder, int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) names.push_back(Thumb(folder, n));
    return names;
}

// The locked picture and the thumbnails, decoded one after the other.
double DecodeThumbnails(const char* folder, int count) {
    return bench::DecodeSeconds(&gSystemPack, {"CONFIG\\no_release.png"}) +
           bench::DecodeSeconds(&gThumbPack, ThumbnailNames(folder, count));
}

struct Gallery {
    const char* name;
    const char* folder;
    const char* background;
    int count, titleState, mode;
    double first = 1e9, atOnce = 1e9, later = 1e9;
    // The thumbnails' decode straight after the others, and after the
    // title was shown as for the first opening.
    double decode = 1e9, decodeFromTitle = 1e9, backgroundDecode = 1e9;
};

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("gallery bench")) return 1;
    bench::TempFolder dir("advplay-bench-gallery");
    dir.Enter();
    bool ok = MakePacks(dir);
    bench::Game adv = bench::AttachGame(headless);
    if (ok) adv->CreateDeviceResources();
    RenderDevice& device = headless.Device();
    Gallery galleries[] = {{"CG gallery", "CGMODE", "CONFIG\\CGMODE.png", 30, 30, 8},
                           {"memories gallery", "OMOIDEMODE", "CONFIG\\OMOIDEMODE.png", 20, 40, 9}};
    // Alternate the runs so that load from other programs hits them alike.
    for (int round = 0; round < 8 && ok; ++round) {
        for (Gallery& g : galleries) {
            using std::chrono::milliseconds;
            g.first = std::min(
                g.first, FirstOpening(*adv, device, g.titleState, g.mode, milliseconds(100), &ok));
            g.atOnce = std::min(
                g.atOnce, FirstOpening(*adv, device, g.titleState, g.mode, milliseconds(0), &ok));
            const auto t0 = Clock::now();
            ok = ok && OpenGallery(*adv, device, g.titleState, g.mode);
            g.later = std::min(g.later, Seconds(Clock::now() - t0));
            g.decode = std::min(g.decode, DecodeThumbnails(g.folder, g.count));
            ShowTitle(*adv, device, milliseconds(100));
            g.decodeFromTitle = std::min(g.decodeFromTitle, DecodeThumbnails(g.folder, g.count));
            g.backgroundDecode =
                std::min(g.backgroundDecode, bench::DecodeSeconds(&gSystemPack, {g.background}));
        }
    }
    if (!ok) std::fprintf(stderr, "a gallery did not open\n");
    bool met = ok;
    for (const Gallery& g : galleries) {
        if (!ok) break;
        std::printf("%s, first opening of a run:     %7.2f ms (%.2f x the thumbnails)\n", g.name,
                    g.first * 1e3, g.first / g.decodeFromTitle);
        std::printf(
            "%s, the same at once:           %7.2f ms (%.2f x, %.2f x the thumbnails and the "
            "background)\n",
            g.name, g.atOnce * 1e3, g.atOnce / g.decode,
            g.atOnce / (g.decode + g.backgroundDecode));
        std::printf("%s, later opening:              %7.2f ms (%.2f x)\n", g.name, g.later * 1e3,
                    g.later / g.decode);
        std::printf(
            "%s, decoding %2d thumbnails + 1: %7.2f ms from the title, %7.2f ms straight after "
            "the others, the background %7.2f ms\n",
            g.name, g.count, g.decodeFromTitle * 1e3, g.decode * 1e3, g.backgroundDecode * 1e3);
        const std::string what = std::string(g.name) + ": first opening / thumbnails' decode";
        met = bench::ReportRatio(what.c_str(), g.first / g.decodeFromTitle, 1.5) && met;
    }
    return ok && met ? 0 : 1;
}
