// The configuration screen's pictures of the demo, drawn from simple shapes.
#include "DemoConfigPictures.h"

#include <algorithm>
#include <cmath>

namespace demo {
namespace {

// Coverage of a point inside a rounded rectangle [x0, x1) x [y0, y1) with
// corner radius r: 1 inside, 0 outside, soft over one pixel.
double RoundedCover(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double dx = std::max({x0 + r - x, x - (x1 - r), 0.0});
    const double dy = std::max({y0 + r - y, y - (y1 - r), 0.0});
    const double inside = std::min({r - std::hypot(dx, dy), x - x0, x1 - x, y - y0, y1 - y});
    return std::clamp(inside + 0.5, 0.0, 1.0);
}

// A rounded box: a fill and a border ring `border` pixels wide inside its edge.
void RoundedBox(Picture& p, int x0, int y0, int x1, int y1, double r, double border, Rgb fill,
                double fillCover, Rgb edge) {
    p.Shape(x0, y0, x1, y1, fill,
            [&](double x, double y) { return fillCover * RoundedCover(x, y, x0, y0, x1, y1, r); });
    p.Shape(x0, y0, x1, y1, edge, [&](double x, double y) {
        return RoundedCover(x, y, x0, y0, x1, y1, r) - RoundedCover(x, y, x0 + border, y0 + border,
                                                                    x1 - border, y1 - border,
                                                                    std::max(r - border, 1.0));
    });
}

// Capitals stacked downwards, centred in a 16-pixel column.
void VerticalText(Picture& p, const char* text, int x, int y, Rgb c) {
    for (int i = 0; text[i]; ++i) {
        const char letter[2] = {text[i], '\0'};
        Text(p, letter, x + 3, y + 16 * i, 2, c);
    }
}

}  // namespace

Picture ConfigBackground() {
    Picture p(800, 600);
    p.VerticalGradient(0, 600, {70, 40, 30}, {150, 90, 50});
    // Soft lights scattered over the warm ground.
    for (unsigned i = 0; i < 40; ++i) {
        const double x = Hash(i * 2 + 1) % 800, y = Hash(i * 2 + 2) % 600;
        const double r = 6 + Hash(i + 97) % 18;
        p.Shape(static_cast<int>(x - r), static_cast<int>(y - r), static_cast<int>(x + r) + 1,
                static_cast<int>(y + r) + 1, {255, 220, 160}, [&](double px, double py) {
                    const double d = std::hypot(px - x, py - y) / r;
                    return d < 1 ? 0.35 * (1 - d) : 0.0;
                });
    }
    // Stripes under the tabs and the back button at the right edge.
    p.Rect(736, 0, 800, 600, {90, 50, 35});
    for (int y = 8; y < 600; y += 24) p.Rect(740, y, 796, y + 2, {170, 110, 70});
    return p;
}

void ConfigDialogPieces(Picture& dialog) {
    // The frame: one 96 x 96 rounded box whose 3 x 3 cut gives corners,
    // edges and a centre that tile seamlessly.
    RoundedBox(dialog, 0, 0, 96, 96, 14, 3, {40, 24, 16}, 0.9, {230, 170, 100});
    // The tabs: a 32 x 96 box each, rounded at both ends.
    RoundedBox(dialog, 96, 0, 128, 96, 10, 2, {240, 160, 80}, 1.0, {255, 230, 190});
    RoundedBox(dialog, 128, 0, 160, 96, 10, 2, {110, 100, 95}, 1.0, {180, 170, 160});
    // The labels, white capitals downwards.
    VerticalText(dialog, "GAME", 160, 16, {255, 255, 255});
    VerticalText(dialog, "SOUND", 176, 8, {255, 255, 255});
}

}  // namespace demo
