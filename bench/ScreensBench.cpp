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
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Adv.h"
#include "platform/Sjis.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"
#include "script/TextRecords.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 3.0;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A width x height picture with gradients and some noise; rows outside
// [opaqueTop, opaqueBottom) transparent.
std::vector<std::uint8_t> MakePng(int w, int h, int opaqueTop, int opaqueBottom, unsigned seed) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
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

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The system package: the title's pictures, the system sheets, the message
// window, every screen's background and the dialog picture, the story
// script, and a sound mode list of twenty tracks.
bool MakeSystemPack(const std::filesystem::path& file) {
    PackWriter writer;
    std::string error;
    unsigned seed = 1;
    auto add = [&](const std::string& name, int w, int h, int top, int bottom) {
        return writer.Add(name, MakePng(w, h, top, bottom, seed++), &error);
    };
    bool ok = add("SYSTEM\\TITLE\\title.png", 800, 600, 0, 600) &&
              add("SYSTEM\\blank.png", 800, 600, 0, 600) &&
              add("SYSTEM\\battle_select.png", 704, 192, 0, 192) &&
              add("SYSTEM\\dialog_base1.png", 256, 256, 0, 256) &&
              add("textbox\\textbox_bg1.png", 256, 256, 0, 256) &&
              add("textbox\\textbox_bg2.png", 256, 256, 0, 256);
    for (int i = 0; i < 7 && ok; ++i)
        ok = add("SYSTEM\\TITLE\\" + std::to_string(i) + ".png", 256, 48, 12, 36);
    for (int i = 1; i <= 3 && ok; ++i)
        ok = add("SYSTEM\\systex" + std::to_string(i) + ".png", 256, 256, 0, 256);
    for (const char* name : {"save", "load", "SOUNDMODE", "OPTION"})
        ok = ok && add(std::string("CONFIG\\") + name + ".png", 800, 600, 0, 600);
    std::string tracks;
    for (int i = 0; i < 20; ++i)
        tracks += platform::Sjis("第" + std::to_string(i + 1) + "曲　海辺の午後") + ",t" +
                  std::to_string(i) + ".ogg\r\n";
    ok = ok && writer.Add("CONFIG\\SOUNDMODE.TXT", Bytes(tracks), &error) &&
         writer.Add("SCP\\startup.scp", Bytes("@wait 100000\r\n"), &error);
    if (!ok || !writer.WriteFile(file, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return gSystemPack.Open(file.string());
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
bool OpenOnce(platform::Window& window, RenderDevice& device, const Screen& screen, Opening* out) {
    auto adv = std::make_unique<CADV>();
    adv->Attach(&window, &device, nullptr);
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
    adv->ReleaseDeviceObjects();
    if (shown && Seconds(drawn - start) < out->Total()) {
        out->request = Seconds(requested - start);
        out->frame = Seconds(drawn - requested);
    }
    return shown;
}

double DecodeBackground() {
    const auto start = Clock::now();
    CImage32 picture;
    picture.LoadPngFromPack("CONFIG\\SOUNDMODE.png", &gSystemPack);
    return Seconds(Clock::now() - start);
}

}  // namespace

int main() {
    std::string why;
    platform::Window window;
    if (!platform::Window::InitVideo(true, &why) ||
        !window.Create("screens bench", 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    RenderDevice device;
    if (!device.Create(&window, &why)) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / "advplay-bench-screens";
    std::filesystem::create_directories(dir);
    // The game object works in its folder: no "DATA" there, so no opening.
    std::filesystem::current_path(dir);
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
        {"in-game menu", 2, [](CADV& adv) { adv.OpenInGameMenu(); },
         [](CADV& adv) { adv.StartNewGame("SCP\\startup.scp"); }},
    };
    std::vector<Opening> best(screens.size());
    double decode = 1e9;
    // Rounds alternate the screens so that load from other programs hits
    // them alike.
    for (int round = 0; round < 10 && ok; ++round) {
        for (std::size_t i = 0; i < screens.size() && ok; ++i) {
            if (!OpenOnce(window, device, screens[i], &best[i])) {
                std::fprintf(stderr, "%s: its first frame is not the screen's\n", screens[i].name);
                ok = false;
            }
        }
        decode = std::min(decode, DecodeBackground());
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
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    device.Release();
    window.Destroy();
    platform::Window::QuitVideo();
    return ok ? 0 : 1;
}
