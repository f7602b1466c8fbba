// The galleries' pictures of the demo: the CG gallery's and the memories
// gallery's backgrounds (CONFIG\CGMODE.png, CONFIG\OMOIDEMODE.png), the
// locked picture (CONFIG\no_release.png) and the thumbnails
// (THUMB\CGMODE\%02d.png, THUMB\OMOIDEMODE\%02d.png) as reductions of the
// backgrounds the entries show.
#include "DemoGalleryPictures.h"

#include <cstdio>
#include <list>
#include <string>

namespace demo {
namespace {

// A 160 x 120 reduction: each pixel the mean of its 5 x 5 block.
Picture Reduce(const Picture& big) {
    Picture small(160, 120);
    const int fx = big.width / 160, fy = big.height / 120;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < fy; ++dy)
                for (int dx = 0; dx < fx; ++dx) {
                    const std::uint8_t* p =
                        &big.rgba[(static_cast<size_t>(y * fy + dy) * big.width + x * fx + dx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            std::uint8_t* q = &small.rgba[(static_cast<size_t>(y) * 160 + x) * 4];
            for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>(sum[c] / (fx * fy));
        }
    return small;
}

// A thin light frame inside the thumbnail's edge.
void Frame(Picture& p, Rgb c) {
    for (int x = 0; x < p.width; ++x) p.Blend(x, 0, c, 0.8), p.Blend(x, p.height - 1, c, 0.8);
    for (int y = 0; y < p.height; ++y) p.Blend(0, y, c, 0.8), p.Blend(p.width - 1, y, c, 0.8);
}

// A gallery's background: a soft gradient, a band for the title, and a
// lighter strip where the page buttons and the back button sit.
Picture Background(Rgb top, Rgb bottom, const char* title) {
    Picture p(800, 600);
    p.VerticalGradient(0, 600, top, bottom);
    p.Rect(0, 40, 799, 100, Mix(top, {255, 255, 255}, 0.25));
    Text(p, title, 60, 52, 5, {255, 255, 255});
    for (int i = 0; i < 40; ++i) {
        const unsigned h = Hash(static_cast<unsigned>(i) + 77u);
        p.Ellipse(h % 800, 110 + (h >> 10) % 480, 2 + (h >> 20) % 3, 2 + (h >> 20) % 3,
                  Mix(top, {255, 255, 255}, 0.5));
    }
    p.Rect(590, 500, 799, 599, Mix(bottom, {255, 255, 255}, 0.15));
    return p;
}

Picture Locked() {
    Picture p(160, 120);
    p.VerticalGradient(0, 120, {70, 70, 80}, {40, 40, 48});
    // A padlock over the word.
    p.Arc(80, 44, 14, M_PI, 2 * M_PI, 5, {180, 180, 190});
    p.Rect(62, 44, 98, 72, {180, 180, 190});
    p.Ellipse(80, 56, 4, 4, {60, 60, 70});
    Text(p, "LOCKED", 80 - 6 * 6 + 1, 88, 2, {200, 200, 210});
    Frame(p, {120, 120, 130});
    return p;
}

}  // namespace

void AddGalleryPictures(std::vector<PictureJob>& jobs) {
    auto background = [&jobs](const char* name) {
        const std::string path = std::string("bg/BG/") + name + ".png";
        for (const PictureJob& job : jobs)
            if (path == job.path) return job.draw;
        return std::function<Picture()>([] { return Picture(800, 600); });
    };
    // The entries of CONFIG\CGMODE.TXT and the memories of the demo's
    // scenes, by the background each one shows first.
    static const char* const kCgs[] = {"room_morning", "meadow_day", "sea_dusk", "station_evening"};
    static const char* const kMemories[] = {"room_morning", "meadow_day", "sea_dusk", "sea_dusk",
                                            "city_night"};
    static std::list<std::string> paths;  // PictureJob keeps a pointer to its path
    auto thumbnail = [&](const char* folder, int n, const char* name, Rgb frame) {
        char path[64];
        std::snprintf(path, sizeof path, "thumb/THUMB/%s/%02d.png", folder, n);
        paths.emplace_back(path);
        const std::function<Picture()> draw = background(name);
        jobs.push_back({paths.back().c_str(), [draw, frame] {
                            Picture p = Reduce(draw());
                            Frame(p, frame);
                            return p;
                        }});
    };
    for (int i = 0; i < 4; ++i) thumbnail("CGMODE", i + 1, kCgs[i], {230, 220, 255});
    for (int i = 0; i < 5; ++i) thumbnail("OMOIDEMODE", i + 1, kMemories[i], {255, 220, 200});
    jobs.push_back({"system/CONFIG/CGMODE.png", [] {
                        return Background({60, 40, 110}, {20, 15, 50}, "CG MODE");
                    }});
    jobs.push_back({"system/CONFIG/OMOIDEMODE.png", [] {
                        return Background({120, 50, 50}, {40, 15, 20}, "MEMORIES");
                    }});
    jobs.push_back({"system/CONFIG/no_release.png", Locked});
}

}  // namespace demo
