// The sound mode's pictures of the demo, drawn from simple shapes.
#include "DemoSoundModePictures.h"

#include <algorithm>
#include <cmath>

namespace demo {
namespace {

constexpr Rgb kFace{225, 230, 242};
constexpr Rgb kLit{255, 205, 150};
constexpr Rgb kIcon{40, 50, 90};

// A button face: a rounded box inside the piece (x, y, w, h) with a margin.
void Face(Picture& p, int x, int y, int w, int h, Rgb c) {
    const double r = 8, x0 = x + 3, y0 = y + 6, x1 = x + w - 3, y1 = y + h - 6;
    p.Shape(x, y, x + w, y + h, c, [=](double px, double py) {
        const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        return std::clamp(r - std::hypot(px - cx, py - cy) + 0.5, 0.0, 1.0);
    });
}

// A triangle pointing right (dir 1) or left (-1) with its tip at tipX.
void Arrow(Picture& p, double tipX, double cy, double length, double half, int dir) {
    const double baseX = tipX - dir * length;
    p.Shape(static_cast<int>(std::min(tipX, baseX)) - 1, static_cast<int>(cy - half) - 1,
            static_cast<int>(std::max(tipX, baseX)) + 2, static_cast<int>(cy + half) + 2, kIcon,
            [=](double x, double y) {
                const double along = (x - baseX) * dir;  // 0 at the base, length at the tip
                const double room = half * (1 - along / length) - std::fabs(y - cy);
                return std::clamp(std::min({room, along}) + 0.5, 0.0, 1.0);
            });
}

// The four buttons in one state: previous and next 32 x 64, play and stop
// 96 x 64. Normal pieces lie at x 96.. and lit ones at x 0.., as the screen
// takes them.
void Buttons(Picture& p, int left, Rgb face) {
    // Play: (left, 0), 96 x 64.
    Face(p, left, 0, 96, 64, face);
    Arrow(p, left + 60, 32, 24, 14, 1);
    // Previous: (left, 64), and next: (left + 64, 64), each 32 x 64.
    Face(p, left, 64, 32, 64, face);
    Arrow(p, left + 9, 96, 10, 9, -1);
    Arrow(p, left + 18, 96, 10, 9, -1);
    Face(p, left + 64, 64, 32, 64, face);
    Arrow(p, left + 64 + 23, 96, 10, 9, 1);
    Arrow(p, left + 64 + 14, 96, 10, 9, 1);
    // Stop: (left, 128), 96 x 64.
    Face(p, left, 128, 96, 64, face);
    p.Rect(left + 36, 148, left + 59, 171, kIcon);
}

}  // namespace

Picture SoundModeBackground() {
    Picture p(800, 600);
    p.VerticalGradient(0, 600, {30, 40, 90}, {10, 12, 30});
    // A stave of five lines across the top with a few notes on it.
    for (int line = 0; line < 5; ++line)
        p.Rect(40, 150 + line * 14, 760, 151 + line * 14, {120, 140, 200});
    for (int i = 0; i < 9; ++i) {
        const unsigned h = Hash(static_cast<unsigned>(i) * 2654435761u + 7u);
        const double x = 260 + i * 56, y = 150 + (h % 9) * 7;
        p.Ellipse(x, y, 7, 5, {230, 225, 200});
        p.Rect(x + 5, y - 34, x + 7, y, {230, 225, 200});
    }
    Text(p, "SOUND", 56, 60, 6, {250, 245, 235});
    return p;
}

void SoundModePieces(Picture& sheet) {
    // The top-left 192 x 192 of the sheet is the sound mode's alone.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x) sheet.rgba[(static_cast<size_t>(y) * 256 + x) * 4 + 3] = 0;
    Buttons(sheet, 96, kFace);
    Buttons(sheet, 0, kLit);
    // The corner of the bordered panel's border: a white quarter ring 3
    // pixels wide around (240, 232), tinted by the border's colour.
    sheet.Shape(232, 224, 240, 232, {255, 255, 255}, [](double x, double y) {
        const double d = std::hypot(x - 240, y - 232);
        return std::clamp(std::min(d - 5, 8 - d) + 0.5, 0.0, 1.0);
    });
}

}  // namespace demo
