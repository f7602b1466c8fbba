// Draws the demo game's pictures. Every picture is made here from simple
// shapes and gradients, so the demo carries no art of anybody else's.
//
// usage: demo_pictures OUTDIR
//   writes OUTDIR/bg/BG/..., OUTDIR/chr/CHR/..., OUTDIR/system/SYSTEM/...,
//   OUTDIR/system/textbox/...
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoCanvas.h"
#include "DemoConfigPictures.h"
#include "DemoGalleryPictures.h"
#include "DemoMenuPictures.h"
#include "DemoSoundModePictures.h"

namespace {

using namespace demo;

// ---- Backgrounds (800 x 600, opaque) --------------------------------------

// An evening sky over a platform: gradient, sun, rails.
Picture StationEvening() {
    Picture p(800, 600);
    p.VerticalGradient(0, 430, {40, 40, 110}, {250, 150, 90});
    p.Ellipse(600, 380, 60, 60, {255, 210, 120});
    p.Rect(0, 430, 800, 600, {60, 55, 70});
    for (int y = 434; y < 600; y += 40) p.Rect(0, y, 800, y + 3, {150, 140, 150});
    p.Rect(80, 250, 96, 430, {40, 36, 50});  // a lamp post
    p.Ellipse(88, 246, 18, 10, {255, 240, 190});
    return p;
}

// A bedroom in the morning: wall, floor boards, a window with sky, a shelf.
Picture RoomMorning() {
    Picture p(800, 600);
    p.VerticalGradient(0, 420, {245, 232, 210}, {225, 205, 180});
    p.VerticalGradient(420, 600, {170, 120, 80}, {120, 80, 50});
    for (int x = 0; x < 800; x += 100) p.Rect(x, 420, x + 2, 600, {100, 65, 40});
    p.Rect(470, 70, 730, 330, {255, 255, 255});
    p.Rect(482, 82, 718, 318, {150, 200, 250});
    p.Ellipse(560, 150, 45, 18, {250, 250, 255});
    p.Ellipse(620, 170, 55, 20, {250, 250, 255});
    p.Rect(596, 82, 604, 318, {255, 255, 255});
    p.Rect(482, 196, 718, 204, {255, 255, 255});
    p.Rect(60, 160, 300, 176, {140, 95, 60});  // shelf with books
    const Rgb books[] = {{200, 70, 70}, {70, 120, 200}, {90, 170, 90}, {220, 190, 80}};
    for (int i = 0; i < 8; ++i)
        p.Rect(70 + i * 26, 100 + (i % 3) * 6, 92 + i * 26, 160, books[i % 4]);
    return p;
}

// Green hills under a blue sky with clouds and the sun.
Picture MeadowDay() {
    Picture p(800, 600);
    p.VerticalGradient(0, 600, {80, 150, 235}, {200, 230, 255});
    p.Ellipse(680, 90, 50, 50, {255, 250, 200});
    for (int i = 0; i < 4; ++i) {
        const double cx = 120 + i * 170, cy = 80 + (i % 2) * 50;
        p.Ellipse(cx, cy, 60, 22, {255, 255, 255});
        p.Ellipse(cx + 30, cy - 14, 36, 20, {255, 255, 255});
    }
    p.Shape(0, 300, 800, 600, {120, 190, 90}, [](double x, double y) {
        return std::clamp(y - (380 + 40 * std::sin(x / 130.0)) + 0.5, 0.0, 1.0);
    });
    p.Shape(0, 380, 800, 600, {80, 160, 70}, [](double x, double y) {
        return std::clamp(y - (450 + 30 * std::sin(x / 90.0 + 1.5)) + 0.5, 0.0, 1.0);
    });
    for (int i = 0; i < 40; ++i) {  // flowers
        const unsigned h = Hash(static_cast<unsigned>(i) + 11);
        p.Ellipse(h % 800, 480 + (h >> 10) % 110, 4, 4,
                  i % 2 ? Rgb{255, 240, 120} : Rgb{250, 150, 190});
    }
    return p;
}

// The sea at dusk: sky, a low sun, stripes of light on the water, sand.
Picture SeaDusk() {
    Picture p(800, 600);
    p.VerticalGradient(0, 330, {90, 60, 140}, {250, 130, 110});
    p.Ellipse(400, 330, 70, 70, {255, 200, 120});
    p.VerticalGradient(330, 500, {60, 80, 150}, {30, 50, 110});
    for (int i = 0; i < 12; ++i) {
        const double y = 340 + i * 13, half = 80 - i * 5;
        p.Rect(400 - half, y, 400 + half, y + 3, {255, 190, 130});
    }
    p.Shape(0, 480, 800, 600, {220, 190, 140}, [](double x, double y) {
        return std::clamp(y - (520 - 20 * std::cos(x / 200.0)) + 0.5, 0.0, 1.0);
    });
    return p;
}

// A city at night: stars, buildings with lit windows, a moon.
Picture CityNight() {
    Picture p(800, 600);
    p.VerticalGradient(0, 600, {10, 15, 40}, {50, 40, 90});
    for (unsigned i = 0; i < 120; ++i) {
        const unsigned h = Hash(i + 101);
        p.Ellipse(h % 800, (h >> 12) % 300, 1.2, 1.2, {255, 255, 230});
    }
    p.Ellipse(140, 110, 40, 40, {250, 245, 210});
    p.Ellipse(156, 100, 36, 36, {20, 25, 55});  // the dark side of a crescent
    int x = 0;
    for (unsigned i = 0; x < 800; ++i) {
        const unsigned h = Hash(i + 7);
        const int w = 70 + static_cast<int>(h % 60), top = 250 + static_cast<int>((h >> 8) % 200);
        p.Rect(x, top, x + w - 4, 600, {25 + static_cast<int>(i % 3) * 8, 25, 45});
        for (int wy = top + 14; wy < 590; wy += 24)
            for (int wx = x + 10; wx < x + w - 18; wx += 18)
                if (Hash(static_cast<unsigned>(wx * 31 + wy)) % 3 == 0)
                    p.Rect(wx, wy, wx + 8, wy + 12, {255, 220, 120});
        x += w;
    }
    return p;
}

// ---- Characters (512 x 600, transparent around the figure) ----------------

// HalfOpen and Closed are the middle and last pictures of a blink; the
// open eyes are Normal's.
enum class Face { Normal, Smile, Surprised, Sad, HalfOpen, Closed };

struct Look {
    Rgb hair, clothes, accent, eyes;
    bool longHair;
    bool ears;  // a pair of cat ears on the hair
};

void DrawEyes(Picture& p, Face face, Rgb iris) {
    const Rgb dark{40, 30, 40};
    for (int side = -1; side <= 1; side += 2) {
        const double ex = 256 + side * 38, ey = 236;
        switch (face) {
            case Face::Smile:
                p.Arc(ex, ey + 8, 16, M_PI * 1.1, M_PI * 1.9, 5, dark);
                break;
            case Face::Surprised:
                p.Ellipse(ex, ey, 17, 22, {255, 255, 255});
                p.Ellipse(ex, ey, 9, 11, iris);
                p.Arc(ex, ey - 34, 14, M_PI * 1.15, M_PI * 1.85, 4, dark);  // raised brow
                break;
            case Face::Sad:
                p.Ellipse(ex, ey + 4, 13, 14, iris);
                p.Ellipse(ex + 3, ey, 4, 4, {255, 255, 255});
                p.Shape(static_cast<int>(ex - 22), static_cast<int>(ey - 40),
                        static_cast<int>(ex + 22), static_cast<int>(ey - 10), dark,
                        [=](double x, double y) {  // brows slanting down outward
                            const double line = ey - 26 + side * (x - ex) * 0.35;
                            return std::clamp(2.5 - std::fabs(y - line) + 0.5, 0.0, 1.0) *
                                   (std::fabs(x - ex) < 16 ? 1.0 : 0.0);
                        });
                break;
            case Face::Normal:
                p.Ellipse(ex, ey, 13, 18, iris);
                p.Ellipse(ex + 4, ey - 6, 4, 5, {255, 255, 255});
                break;
            case Face::HalfOpen:
                // The lower half of the open eye under a lowered lid.
                p.Shape(static_cast<int>(ex - 14), static_cast<int>(ey - 1),
                        static_cast<int>(ex + 14), static_cast<int>(ey + 19), iris,
                        [=](double x, double y) {
                            const double d = std::hypot((x - ex) / 13, (y - ey) / 18);
                            return std::clamp((1 - d) * 13 + 0.5, 0.0, 1.0);
                        });
                p.Rect(ex - 16, ey - 3, ex + 16, ey + 1, dark);
                break;
            case Face::Closed:
                p.Arc(ex, ey - 6, 15, M_PI * 0.15, M_PI * 0.85, 4, dark);
                break;
        }
    }
}

void DrawMouth(Picture& p, Face face) {
    const Rgb mouth{170, 60, 70};
    switch (face) {
        case Face::Smile:
            p.Arc(256, 272, 22, M_PI * 0.15, M_PI * 0.85, 5, mouth);
            p.Ellipse(206, 272, 16, 8, {250, 160, 160});
            p.Ellipse(306, 272, 16, 8, {250, 160, 160});
            break;
        case Face::Surprised:
            p.Ellipse(256, 298, 10, 13, mouth);
            break;
        case Face::Sad:
            p.Arc(256, 312, 16, M_PI * 1.2, M_PI * 1.8, 4, mouth);
            break;
        case Face::Normal:
        case Face::HalfOpen:
        case Face::Closed:
            p.Rect(244, 296, 268, 299, mouth);
            break;
    }
}

Picture Figure(const Look& look, Face face) {
    Picture p(512, 600);
    const Rgb skin{250, 222, 200};
    if (look.longHair) p.Trapezoid(256, 200, 470, 108, 140, look.hair);
    if (look.ears)
        for (int side = -1; side <= 1; side += 2)
            p.Trapezoid(256 + side * 62, 92, 170, 3, 34, look.hair);
    p.Trapezoid(256, 360, 600, 95, 170, look.clothes);  // body
    p.Trapezoid(256, 360, 420, 40, 20, look.accent);    // collar
    p.Rect(236, 300, 276, 372, skin);                   // neck
    p.Ellipse(256, 240, 96, 108, skin);                 // head
    p.Shape(150, 120, 362, 230, look.hair, [](double x, double y) {
        // a cap of hair with a fringe cut in three curves
        const double top = std::hypot((x - 256) / 104, (y - 232) / 116);
        const double fringe = 190 + 16 * std::fabs(std::sin((x - 256) / 30.0));
        return std::clamp(std::min((1 - top) * 104, fringe - y) + 0.5, 0.0, 1.0);
    });
    DrawEyes(p, face, look.eyes);
    DrawMouth(p, face);
    return p;
}

const Look kMika{{120, 70, 40}, {230, 120, 140}, {255, 255, 255}, {90, 60, 40}, true, false};
const Look kSora{{40, 50, 80}, {70, 110, 170}, {230, 230, 240}, {40, 70, 120}, false, false};
const Look kNeko{{240, 200, 90}, {100, 170, 110}, {250, 240, 200}, {60, 120, 60}, false, true};

// ---- System pictures (256 x 256) -----------------------------------------

// Button faces in two states on a shared sheet: rounded bars and round icons.
Picture SystemSheet(Rgb face, Rgb lit) {
    Picture p(256, 256);
    for (int i = 0; i < 4; ++i) {
        const double y = 8 + i * 40;
        for (int state = 0; state < 2; ++state) {
            const double x = 4 + state * 128;
            const Rgb c = state ? lit : face;
            p.Rect(x + 8, y, x + 112, y + 30, c);
            p.Ellipse(x + 8, y + 15, 8, 15, c);
            p.Ellipse(x + 112, y + 15, 8, 15, c);
        }
    }
    for (int i = 0; i < 4; ++i) p.Ellipse(24 + i * 40, 200, 15, 15, i % 2 ? lit : face);
    return p;
}

// ---- Title (system package, "SYSTEM\TITLE\") -----------------------------

// The title picture: a calm sea under a sky going from deep blue to a warm
// horizon, a lighthouse on a headland with its beam, and a round emblem with
// a wave over it at the top right.
Picture TitlePicture() {
    Picture p(800, 600);
    p.VerticalGradient(0, 380, {16, 24, 70}, {235, 160, 120});
    p.VerticalGradient(380, 600, {40, 70, 120}, {10, 20, 50});
    for (int i = 0; i < 60; ++i) {
        const unsigned h = Hash(static_cast<unsigned>(i) * 7919u + 3u);
        p.Ellipse(h % 800, (h >> 10) % 200, 1.2, 1.2, {255, 255, 230});
    }
    // Glints on the water.
    for (int i = 0; i < 90; ++i) {
        const unsigned h = Hash(static_cast<unsigned>(i) * 104729u + 11u);
        const double y = 390 + (h >> 8) % 200;
        const double x = 420 + static_cast<double>(h % 300) - 150 + (y - 390) * 0.2;
        p.Rect(x, y, x + 6 + (h >> 20) % 14, y + 1, {250, 210, 170});
    }
    // The headland and the lighthouse.
    p.Shape(520, 300, 800, 390, {20, 24, 40}, [](double x, double y) {
        const double top = 390 - 80 * std::sqrt(std::max(0.0, (x - 520) / 280));
        return std::clamp(y - top + 0.5, 0.0, 1.0);
    });
    p.Trapezoid(700, 220, 320, 9, 14, {235, 235, 225});
    p.Rect(690, 250, 710, 262, {190, 60, 60});
    p.Rect(690, 284, 710, 296, {190, 60, 60});
    p.Rect(688, 206, 712, 222, {255, 240, 170});
    p.Trapezoid(700, 196, 208, 4, 14, {60, 50, 60});
    p.Shape(430, 190, 700, 240, {255, 240, 180}, [](double x, double y) {
        const double half = (700 - x) * 0.09;
        return 0.35 * std::clamp(half - std::fabs(y - 214) + 0.5, 0.0, 1.0);
    });
    // The emblem.
    p.Ellipse(620, 100, 64, 64, {250, 245, 235});
    p.Ellipse(620, 100, 56, 56, {40, 60, 120});
    p.Arc(620, 112, 30, M_PI, 2 * M_PI, 6, {250, 245, 235});
    p.Arc(590, 112, 15, 0, M_PI, 5, {250, 245, 235});
    p.Arc(650, 112, 15, 0, M_PI, 5, {250, 245, 235});
    p.Ellipse(620, 78, 10, 10, {255, 200, 120});
    return p;
}

// Menu item i, 256 x 48: a light rounded bar in rows 12..35 with its word;
// the rows it shares with its neighbours (0..11, 36..47) stay transparent.
Picture TitleItem(int item) {
    static const char* const kWords[] = {"NEW GAME", "LOAD",   "CG",  "MEMORIES",
                                         "SOUND",    "CONFIG", "QUIT"};
    Picture p(256, 48);
    for (int y = 12; y < 36; ++y) {
        const Rgb c = Mix({255, 255, 255}, {205, 215, 235}, (y - 12) / 23.0);
        p.Shape(0, y, 256, y + 1, c, [y](double x, double) {
            // Round ends of radius 12 centred at x 14 and 242.
            const double cx = std::clamp(x, 14.0, 242.0);
            return std::clamp(12 - std::hypot(x - cx, y + 0.5 - 24) + 0.5, 0.0, 1.0);
        });
    }
    Text(p, kWords[item], 28, 17, 2, {40, 50, 90});
    return p;
}

// ---- Save/load screen (system package) ------------------------------------

// Page buttons 1..5 of system sheet 2: 32 x 32 squares along (32p, 192);
// and the corner piece of the screens' rounded panels.
void PageButtons(Picture& p) {
    for (int y = 192; y < 224; ++y)
        for (int x = 0; x < 160; ++x) p.rgba[(static_cast<size_t>(y) * 256 + x) * 4 + 3] = 0;
    for (int page = 0; page < 5; ++page) {
        const int x = 32 * page;
        p.Rect(x + 2, 194, x + 29, 221, {235, 235, 240});
        const char digit[2] = {static_cast<char>('1' + page), '\0'};
        Text(p, digit, x + 11, 201, 2, {40, 50, 90});
    }
    // The rounded panel's 8 x 8 corner at (224, 224): a white quarter disc
    // around (232, 232), tinted by the panel's colour when drawn.
    p.Shape(224, 224, 232, 232, {255, 255, 255}, [](double x, double y) {
        return std::clamp(8.5 - std::hypot(x - 232, y - 232), 0.0, 1.0);
    });
}

// The background of the save (lit red) or load (lit blue) screen, 800 x 600,
// with its word at the top left.
Picture SaveLoadBackground(bool save) {
    Picture p(800, 600);
    const Rgb top = save ? Rgb{120, 50, 60} : Rgb{40, 60, 120};
    const Rgb bottom = save ? Rgb{40, 16, 24} : Rgb{12, 20, 48};
    p.VerticalGradient(0, 600, top, bottom);
    Text(p, save ? "SAVE" : "LOAD", 56, 60, 6, {250, 245, 235});
    return p;
}

// The dialog picture: the back button (normal, lit) at (192, 64) and
// (192, 128), the overwrite toggle (off, on) at (192, 192) and (192, 224).
Picture DialogPicture() {
    Picture p(256, 256);
    for (int lit = 0; lit < 2; ++lit) {
        const double y = 64 + 64 * lit;
        p.Ellipse(224, y + 32, 28, 28, lit ? Rgb{250, 200, 120} : Rgb{200, 210, 230});
        Text(p, "BACK", 201, static_cast<int>(y) + 26, 2, {40, 50, 90});
    }
    for (int on = 0; on < 2; ++on) {
        const double y = 192 + 32 * on;
        p.Rect(196, y + 4, 219, y + 27, {235, 235, 240});
        if (on) p.Rect(201, y + 9, 214, y + 22, {60, 150, 80});
    }
    ConfigDialogPieces(p);
    return p;
}

// ---- Message window (system package, "textbox\") -------------------------

const Rgb kWindowTop{44, 56, 100};
const Rgb kWindowBottom{14, 18, 40};
const Rgb kWindowEdge{205, 220, 250};

// A translucent dark band, lighter towards the top, inside a thin light
// border inset by 3 pixels; corners cut round by radius r.
void DrawPanel(Picture& p, int x0, int y0, int w, int h, double r) {
    for (int y = 0; y < h; ++y) {
        const Rgb c = Mix(kWindowTop, kWindowBottom, static_cast<double>(y) / (h - 1));
        for (int x = 0; x < w; ++x) {
            // Distance inside the rounded rectangle (negative outside).
            const double dx = std::max({r - x - 0.5, x + 0.5 - (w - r), 0.0});
            const double dy = std::max({r - y - 0.5, y + 0.5 - (h - r), 0.0});
            const double inside = r - std::hypot(dx, dy);
            const double cover = std::clamp(inside + 0.5, 0.0, 1.0);
            p.Blend(x0 + x, y0 + y, c, 0.8 * cover);
            // The border: a one-pixel line 3 pixels inside the edge.
            const double line = std::clamp(1.0 - std::fabs(inside - 3.5), 0.0, 1.0);
            p.Blend(x0 + x, y0 + y, kWindowEdge, 0.85 * line);
        }
    }
}

// The 800 x 128 window and the 224 x 48 name plate, cut into the two
// 256 x 256 pictures the window reads: window columns 0-255 and 256-511 in
// the halves of the first; 512-767 and 768-799 in the halves of the second,
// whose bottom half also holds the plate at x 32-255.
void CopyInto(Picture& to, const Picture& from, int fromX, int fromY, int w, int h, int toX,
              int toY) {
    for (int y = 0; y < h; ++y)
        std::copy_n(&from.rgba[(static_cast<size_t>(fromY + y) * from.width + fromX) * 4], w * 4,
                    &to.rgba[(static_cast<size_t>(toY + y) * to.width + toX) * 4]);
}

Picture WindowBand() {
    Picture band(800, 128);
    DrawPanel(band, 0, 0, 800, 128, 10);
    return band;
}

Picture WindowPicture1() {
    const Picture band = WindowBand();
    Picture p(256, 256);
    CopyInto(p, band, 0, 0, 256, 128, 0, 0);
    CopyInto(p, band, 256, 0, 256, 128, 0, 128);
    return p;
}

Picture WindowPicture2() {
    const Picture band = WindowBand();
    Picture p(256, 256);
    CopyInto(p, band, 512, 0, 256, 128, 0, 0);
    CopyInto(p, band, 768, 0, 32, 128, 0, 128);
    DrawPanel(p, 32, 128, 224, 48, 8);
    return p;
}

// ---- Battle panel (system package, "SYSTEM\battle_select.png") ------------

// The panel of the timed choice, 704 x 192, drawn by the engine at (48, 172)
// as 44 x 12 tiles. Positions below are inside the picture: the time bar's
// 30 cells (16 x 16, 10 apart) cover x 138-444, y 19-35; the four answer
// rows are highlighted at x 16-686, y 46 + 32 k to 76 + 32 k.
constexpr int kBattleWidth = 704, kBattleHeight = 192;
constexpr int kBattleCut = 14;  // the corners are cut off at 45 degrees
const Rgb kBattleGold{236, 196, 112};

// Distance inside the panel's outline, an octagon (negative outside).
double InsideBattlePanel(double x, double y) {
    const double w = kBattleWidth, h = kBattleHeight, c = kBattleCut;
    const double corner = std::min({x + y, (w - x) + y, x + (h - y), (w - x) + (h - y)});
    return std::min({x, w - x, y, h - y, (corner - c) / std::sqrt(2.0)});
}

// Coverage of a line `half` pixels either side of the distance `at`.
double Band(double distance, double at, double half) {
    return std::clamp(half + 0.5 - std::fabs(distance - at), 0.0, 1.0);
}

// A rectangle with rounded corners: fill at `alpha` inside a one-pixel rim.
void RoundedBox(Picture& p, double x0, double y0, double x1, double y1, double r, Rgb fill,
                double alpha, Rgb rim, double rimAlpha) {
    auto inside = [=](double x, double y) {
        const double dx = std::max({x0 + r - x, x - (x1 - r), 0.0});
        const double dy = std::max({y0 + r - y, y - (y1 - r), 0.0});
        return std::min({r - std::hypot(dx, dy), x - x0, x1 - x, y - y0, y1 - y});
    };
    const int left = static_cast<int>(x0), top = static_cast<int>(y0);
    const int right = static_cast<int>(x1 + 1), bottom = static_cast<int>(y1 + 1);
    p.Shape(left, top, right, bottom, fill,
            [=](double x, double y) { return alpha * std::clamp(inside(x, y) - 0.5, 0.0, 1.0); });
    p.Shape(left, top, right, bottom, rim,
            [=](double x, double y) { return rimAlpha * Band(inside(x, y), 0.5, 0.5); });
}

// A stopwatch beside the time bar: a ring, a crown and one hand.
void Stopwatch(Picture& p, double cx, double cy, Rgb c) {
    p.Arc(cx, cy, 8, -M_PI, M_PI, 2.2, c);
    p.Rect(cx - 2, cy - 14, cx + 2, cy - 11, c);
    p.Rect(cx - 0.5, cy - 11, cx + 0.5, cy - 9, c);
    p.Rect(cx - 0.6, cy - 6, cx + 0.6, cy, c);
    p.Rect(cx, cy - 0.6, cx + 4, cy + 0.6, c);
}

Picture BattlePanel() {
    Picture p(kBattleWidth, kBattleHeight);
    // Body: the message window's dark blue, translucent, lighter at the top;
    // a light outer line and a thin gold inner line follow the cut corners.
    for (int y = 0; y < kBattleHeight; ++y) {
        const Rgb c = Mix(kWindowTop, kWindowBottom, static_cast<double>(y) / (kBattleHeight - 1));
        for (int x = 0; x < kBattleWidth; ++x) {
            const double inside = InsideBattlePanel(x + 0.5, y + 0.5);
            p.Blend(x, y, c, 0.9 * std::clamp(inside + 0.5, 0.0, 1.0));
            p.Blend(x, y, kWindowEdge, 0.9 * Band(inside, 3.0, 1.0));
            p.Blend(x, y, kBattleGold, 0.75 * Band(inside, 7.0, 0.5));
        }
    }
    // A small gold diamond on each cut corner.
    const double d = kBattleCut / 2.0 + 1;
    // (Plain pairs, not structured bindings: older clang cannot capture
    // those in a lambda.)
    for (const std::pair<double, double>& corner :
         {std::pair{d, d}, std::pair{kBattleWidth - d, d}, std::pair{d, kBattleHeight - d},
          std::pair{kBattleWidth - d, kBattleHeight - d}}) {
        const double cx = corner.first;
        const double cy = corner.second;
        p.Shape(static_cast<int>(cx - 5), static_cast<int>(cy - 5), static_cast<int>(cx + 6),
                static_cast<int>(cy + 6), kBattleGold, [=](double x, double y) {
                    return std::clamp(3.0 - std::fabs(x - cx) - std::fabs(y - cy) + 0.5, 0.0, 1.0);
                });
    }

    // The time bar's slot: a dark groove with a light rim around the cells,
    // the stopwatch to its left.
    RoundedBox(p, 132, 14, 450, 40, 5, {6, 8, 20}, 0.85, kWindowEdge, 0.7);
    Stopwatch(p, 112, 29, kWindowEdge);
    // Short tapering gold rules either side of the header.
    struct Rule {
        double x0, x1;
        bool fadeRight;
    };
    for (const Rule& rule : {Rule{28.0, 92.0, false}, Rule{466.0, 676.0, true}}) {
        const double x0 = rule.x0, x1 = rule.x1;
        const bool fadeRight = rule.fadeRight;
        p.Shape(static_cast<int>(x0), 26, static_cast<int>(x1), 29, kBattleGold,
                [=](double x, double y) {
                    const double t = (x - x0) / (x1 - x0);
                    return 0.7 * (fadeRight ? 1 - t : t) * Band(y, 27.5, 0.5);
                });
    }
    // A rule under the header.
    p.Shape(16, 42, 688, 44, kWindowEdge, [](double x, double y) {
        const double t = std::min(x - 16, 688 - x) / 80;
        return 0.45 * std::clamp(t, 0.0, 1.0) * Band(y, 43.0, 0.5);
    });

    // The four answer slots, faintly lit, exactly under the highlight.
    for (int k = 0; k < 4; ++k) {
        const double top = 46 + 32 * k;
        RoundedBox(p, 16, top, 686, top + 30, 4, {120, 140, 210}, 0.12, {150, 170, 230}, 0.3);
    }
    return p;
}

// The glyph table: empty cells (the window draws its glyphs there) and the
// 14 frames of the page-wait mark in row 3, columns 2-7, and row 4: a small
// downward chevron that bobs and brightens over one cycle.
std::vector<std::uint16_t> GlyphTable() {
    std::vector<std::uint16_t> table(256 * 256, 0);
    for (int f = 0; f < 14; ++f) {
        const double phase = 2 * M_PI * f / 14;
        Picture cell(32, 32);
        const double top = 12 + 3 * std::sin(phase);
        const Rgb c = Mix({150, 170, 230}, {250, 250, 255}, 0.5 + 0.5 * std::cos(phase));
        cell.Trapezoid(16, top, top + 8, 7, 0, c);
        cell.Rect(9, top + 11, 23, top + 12, c);
        const int slot = 3 * 8 + 2 + f;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint8_t* px = &cell.rgba[(static_cast<size_t>(y) * 32 + x) * 4];
                auto nibble = [](int v) { return static_cast<std::uint16_t>((v + 8) / 17); };
                table[(32 * (slot / 8) + y) * 256 + 32 * (slot % 8) + x] =
                    static_cast<std::uint16_t>(nibble(px[3]) << 12 | nibble(px[0]) << 8 |
                                               nibble(px[1]) << 4 | nibble(px[2]));
            }
        }
    }
    return table;
}

// A 16-bit greyscale PNG that the engine reads raw as A4R4G4B4: each
// sample's first byte is the value's low byte.
bool WriteRawGrey16Png(const std::filesystem::path& path, const std::vector<std::uint16_t>& values,
                       int size) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 16,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<size_t>(size) * 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint16_t v = values[static_cast<size_t>(y) * size + x];
            row[2 * x] = static_cast<std::uint8_t>(v & 0xFF);
            row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures OUTDIR\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    std::vector<PictureJob> jobs = {
        {"bg/BG/station_evening.png", StationEvening},
        {"bg/BG/room_morning.png", RoomMorning},
        {"bg/BG/meadow_day.png", MeadowDay},
        {"bg/BG/sea_dusk.png", SeaDusk},
        {"bg/BG/city_night.png", CityNight},
        {"chr/CHR/mika_normal.png", [] { return Figure(kMika, Face::Normal); }},
        {"chr/CHR/mika_smile.png", [] { return Figure(kMika, Face::Smile); }},
        {"chr/CHR/mika_sad.png", [] { return Figure(kMika, Face::Sad); }},
        {"chr/CHR/sora_normal.png", [] { return Figure(kSora, Face::Normal); }},
        {"chr/CHR/sora_smile.png", [] { return Figure(kSora, Face::Smile); }},
        {"chr/CHR/sora_surprised.png", [] { return Figure(kSora, Face::Surprised); }},
        {"chr/CHR/sora_blink_half.png", [] { return Figure(kSora, Face::HalfOpen); }},
        {"chr/CHR/sora_blink_closed.png", [] { return Figure(kSora, Face::Closed); }},
        {"chr/CHR/neko_normal.png", [] { return Figure(kNeko, Face::Normal); }},
        {"chr/CHR/neko_smile.png", [] { return Figure(kNeko, Face::Smile); }},
        {"system/SYSTEM/systex1.png", MenuSheet},
        {"system/SYSTEM/systex2.png",
         [] {
             Picture p = SystemSheet({160, 90, 110}, {240, 150, 180});
             PageButtons(p);
             SoundModePieces(p);
             return p;
         }},
        {"system/SYSTEM/systex3.png", YesNoSheet},
        {"system/SYSTEM/battle_select.png", BattlePanel},
        {"system/SYSTEM/TITLE/title.png", TitlePicture},
        {"system/SYSTEM/TITLE/0.png", [] { return TitleItem(0); }},
        {"system/SYSTEM/TITLE/1.png", [] { return TitleItem(1); }},
        {"system/SYSTEM/TITLE/2.png", [] { return TitleItem(2); }},
        {"system/SYSTEM/TITLE/3.png", [] { return TitleItem(3); }},
        {"system/SYSTEM/TITLE/4.png", [] { return TitleItem(4); }},
        {"system/SYSTEM/TITLE/5.png", [] { return TitleItem(5); }},
        {"system/SYSTEM/TITLE/6.png", [] { return TitleItem(6); }},
        // What a wipe or page out leaves on the background: opaque black.
        {"system/SYSTEM/blank.png",
         [] {
             Picture p(800, 600);
             for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
             return p;
         }},
        {"system/CONFIG/save.png", [] { return SaveLoadBackground(true); }},
        {"system/CONFIG/load.png", [] { return SaveLoadBackground(false); }},
        {"system/CONFIG/SOUNDMODE.png", SoundModeBackground},
        {"system/SYSTEM/dialog_base1.png", DialogPicture},
        {"system/CONFIG/OPTION.png", ConfigBackground},
        {"system/textbox/textbox_bg1.png", WindowPicture1},
        {"system/textbox/textbox_bg2.png", WindowPicture2},
    };
    AddGalleryPictures(jobs);
    for (const PictureJob& job : jobs) {
        if (!WritePng(out / job.path, job.draw())) {
            std::fprintf(stderr, "demo_pictures: cannot write %s\n", job.path);
            return 1;
        }
    }
    if (!WriteRawGrey16Png(out / "system/textbox/text_table1.png", GlyphTable(), 256)) {
        std::fprintf(stderr, "demo_pictures: cannot write the glyph table\n");
        return 1;
    }
    return 0;
}
