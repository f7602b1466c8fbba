// Opening the screens, headless (offscreen video driver): from the request
// (what the title's or the story's decision calls) to the screen's first
// drawn frame, finished on the device. Each round starts a fresh game object
// and brings it to the title first, so every opening is a first one: its
// pictures are read, cut into tiles and uploaded, its fonts draw their first
// glyphs. The window, the GL device and the game object's start-up are not
// counted.
//
// Screens: load (from the title), save (from the story), the sound mode
// with twenty tracks, the configuration screen, the text history with fifty
// pages and the in-game menu (from the story).
//
// Against: reading and decoding one 800 x 600 background from the package.
// Target: each opening at most 3 x that decode (the screen's own background
// is one such decode; its tiles, the other pictures and the first frame
// share the rest).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchSetup.h"
#include "BenchTiming.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"
#include "resource/PackArchive.h"
#include "script/TextRecords.h"

namespace {

using bench::Clock;
using bench::Seconds;
constexpr double kTarget = 3.0;

// The system package: the title's pictures, the system sheets, the message
// window, every screen's background and the dialog picture, the story
// script, and a sound mode list of twenty tracks.
bool MakeSystemPack(const std::filesystem::path& file) {
    bench::PackMaker pack;
    std::uint32_t seed = 1;
    auto add = [&](const std::string& name, int w, int h, int top, int bottom) {
        pack.Add(name, bench::NoisyPng(w, h, seed++, bench::OpaqueRows(top, bottom)));
    };
    add("SYSTEM\\TITLE\\title.png", 800, 600, 0, 600);
    add("SYSTEM\\blank.png", 800, 600, 0, 600);
    add("SYSTEM\\battle_select.png", 704, 192, 0, 192);
    add("SYSTEM\\dialog_base1.png", 256, 256, 0, 256);
    add("textbox\\textbox_bg1.png", 256, 256, 0, 256);
    add("textbox\\textbox_bg2.png", 256, 256, 0, 256);
    for (int i = 0; i < 7; ++i)
        add("SYSTEM\\TITLE\\" + std::to_string(i) + ".png", 256, 48, 12, 36);
    for (int i = 1; i <= 3; ++i)
        add("SYSTEM\\systex" + std::to_string(i) + ".png", 256, 256, 0, 256);
    for (const char* name : {"save", "load", "SOUNDMODE", "OPTION"})
        add(std::string("CONFIG\\") + name + ".png", 800, 600, 0, 600);
    std::string tracks;
    for (int i = 0; i < 20; ++i)
        tracks += platform::Sjis("第" + std::to_string(i + 1) + "曲　海辺の午後") + ",t" +
                  std::to_string(i) + ".ogg\r\n";
    pack.Add("CONFIG\\SOUNDMODE.TXT", bench::Bytes(tracks))
        .Add("SCP\\startup.scp", bench::Bytes("@wait 100000\r\n"));
    return pack.WriteAndOpen(file, &gSystemPack);
}

// Fifty pages of three lines with a speaker, as a long story leaves them.
void FillHistory(CADV& adv) {
    const std::string line = platform::Sjis("海辺の道を歩きながら、彼女は遠くの灯台を見ていた。");
    for (int page = 0; page < text::kHistoryPages; ++page) {
        text::HistoryPage& entry = adv.History.Begin();
        for (auto& field : entry.text.lines) text::CopyField(&field, line);
        text::CopyField(&entry.text.name, platform::Sjis("美香"));
        entry.text.nameShown = true;
        adv.History.Commit();
    }
}

struct Screen {
    const char* name;
    int mode;                          // the ScreenMode of its first frame
    std::function<void(CADV&)> open;   // the request
    std::function<void(CADV&)> where;  // where it is opened from, untimed; null: the title
};

// The two parts of one opening, in seconds.
struct Opening {
    double request = 1e9;  // the screen's preparation
    double frame = 1e9;    // its first frame, finished on the device
    double Total() const { return request + frame; }
};

// One opening: a fresh game object on its title (or where the screen is
// opened from), then the request and the first frame. False when the frame
// is not the screen's.
bool OpenOnce(bench::Headless& headless, const Screen& screen, Opening* out) {
    RenderDevice& device = headless.Device();
    bench::Game adv = bench::AttachGame(headless);
    adv->SetupFontsAndLine();
    adv->CreateDeviceResources();
    adv->Frame(16);
    if (screen.where) {
        screen.where(*adv);
        adv->Frame(16);
    }
    device.Finish();
    const auto start = Clock::now();
    screen.open(*adv);
    const auto requested = Clock::now();
    adv->Frame(16);
    device.Finish();
    const auto drawn = Clock::now();
    const bool shown = adv->ScreenMode == screen.mode;
    if (shown && Seconds(drawn - start) < out->Total()) {
        out->request = Seconds(requested - start);
        out->frame = Seconds(drawn - requested);
    }
    return shown;
}

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("screens bench")) return 1;
    bench::TempFolder dir("advplay-bench-screens");
    // The game object works in its folder: no "DATA" there, so no opening.
    dir.Enter();
    bool ok = MakeSystemPack(dir / "system.pkd");

    const std::vector<Screen> screens = {
        {"load (from the title)", 3, [](CADV& adv) { adv.OpenSaveLoad(6, false); }},
        {"save (from the story)", 3, [](CADV& adv) { adv.OpenSaveLoad(2, true); },
         [](CADV& adv) { adv.StartNewGame("SCP\\startup.scp"); }},
        {"sound mode (20 tracks)", 12,
         [](CADV& adv) {
             adv.PrepareSoundMode();
             adv.ScreenMode = 12;
         }},
        {"configuration", 4, [](CADV& adv) { adv.OpenConfig(6); }},
        {"text history (50 pages)", 5, [](CADV& adv) { adv.EnterHistory(); },
         [](CADV& adv) {
             adv.StartNewGame("SCP\\startup.scp");
             FillHistory(adv);
         }},
        {"in-game menu", 2,
         [](CADV& adv) {
             GameScreenHost host(adv);
             adv.Menu.Open(host);
         },
         [](CADV& adv) { adv.StartNewGame("SCP\\startup.scp"); }},
    };
    std::vector<Opening> best(screens.size());
    double decode = 1e9;
    // Rounds alternate the screens so that load from other programs hits
    // them alike.
    for (int round = 0; round < 10 && ok; ++round) {
        for (std::size_t i = 0; i < screens.size() && ok; ++i) {
            if (!OpenOnce(headless, screens[i], &best[i])) {
                std::fprintf(stderr, "%s: its first frame is not the screen's\n", screens[i].name);
                ok = false;
            }
        }
        decode = std::min(decode, bench::DecodeSeconds(&gSystemPack, {"CONFIG\\SOUNDMODE.png"}));
    }
    if (ok) {
        std::printf("reading and decoding one background: %7.2f ms\n", decode * 1e3);
        for (std::size_t i = 0; i < screens.size(); ++i) {
            const Opening& o = best[i];
            const double ratio = o.Total() / decode;
            std::printf(
                "opening %-24s %7.2f ms (request %6.2f, first frame %6.2f), %.2f x the decode "
                "(target <= %.2f) %s\n",
                screens[i].name, o.Total() * 1e3, o.request * 1e3, o.frame * 1e3, ratio, kTarget,
                ratio <= kTarget ? "ok" : "OVER");
            ok = ok && ratio <= kTarget;
        }
    }
    return ok ? 0 : 1;
}
