// System picture 1 of the demo: the pieces of the story controls, the
// in-game menu and the text history, each at the place the engine cuts it
// from (pixels of the 256 x 256 sheet):
//   (64, 0) back, 64 x 16, hovered below at (64, 16);
//   (128, 0) jump, 128 x 16, hovered below at (128, 16);
//   (0, 32 + 32j) menu button j (save, load, config, title), 128 x 32,
//   hovered to its right at (128, 32 + 32j);
//   (32, 160) auto off, (32, 176) auto on; (96, 160) skip off, (96, 176)
//   skip on, 64 x 16 each;
//   (192, 160) the menu icon, hovered at (224, 160), 32 x 32;
//   (224, 192) the scroll bar's arrow (pointing up), (240, 192) its thumb,
//   16 x 16 each.
// System picture 3: the yes and no buttons of the questions (the overwrite,
// title and quit questions), 128 x 32 each on 32-pixel rows: yes at (0, 0),
// no at (0, 32), each hovered to its right at (128, 0) and (128, 32).
#include <cmath>
#include <cstdint>

#include "DemoCanvas.h"
#include "DemoMenuPictures.h"

namespace demo {
namespace {

const Rgb kFace{70, 90, 140}, kLit{150, 180, 240}, kInk{245, 245, 250}, kDark{30, 35, 60};
const Rgb kOn{240, 170, 80};

// The letters the shared font lacks, in its 5 x 7 form.
constexpr Glyph5x7 kExtra[] = {
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
};

void Letter(Picture& p, const Glyph5x7& g, int x, int y, int scale, Rgb c) {
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (g.rows[row] >> (4 - col) & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        p.Blend(x + col * scale + dx, y + row * scale + dy, c, 1.0);
}

// A word centred in the box (x, y, w, h).
void Word(Picture& p, const char* text, int x, int y, int w, int h, int scale, Rgb c) {
    int n = 0;
    for (const char* t = text; *t; ++t) ++n;
    int left = x + (w - (6 * n - 1) * scale) / 2;
    const int top = y + (h - 7 * scale) / 2;
    for (const char* t = text; *t; ++t, left += 6 * scale) {
        for (const Glyph5x7& g : kFont)
            if (g.c == *t) Letter(p, g, left, top, scale, c);
        for (const Glyph5x7& g : kExtra)
            if (g.c == *t) Letter(p, g, left, top, scale, c);
    }
}

// A rounded bar filling the box (x, y, w, h) with a word on it.
void Bar(Picture& p, int x, int y, int w, int h, Rgb fill, const char* word, int scale) {
    const double r = h / 2.0 - 1;
    p.Rect(x + r, y + 1, x + w - 1 - r, y + h - 2, fill);
    p.Ellipse(x + r + 0.5, y + h / 2.0, r, r, fill);
    p.Ellipse(x + w - r - 0.5, y + h / 2.0, r, r, fill);
    Word(p, word, x, y, w, h, scale, kInk);
}

// The icon: a cog of eight teeth around a ring, so that its turning shows.
void Cog(Picture& p, int x, int y, Rgb c) {
    const double cx = x + 16, cy = y + 16;
    p.Shape(x, y, x + 32, y + 32, c, [=](double px, double py) {
        const double d = std::hypot(px - cx, py - cy);
        const double a = std::atan2(py - cy, px - cx);
        const double outer = std::cos(8 * a) > 0 ? 14.5 : 11.5;
        return std::clamp(std::min(outer - d, d - 5.0) + 0.5, 0.0, 1.0);
    });
}

// A triangle pointing up in the 16 x 16 square at (x, y).
void Arrow(Picture& p, int x, int y, Rgb c) {
    p.Trapezoid(x + 8, y + 3, y + 12, 0.5, 6.5, c);
}

}  // namespace

Picture MenuSheet() {
    Picture p(256, 256);
    Bar(p, 64, 0, 64, 16, kFace, "BACK", 1);
    Bar(p, 64, 16, 64, 16, kLit, "BACK", 1);
    Bar(p, 128, 0, 128, 16, kFace, "JUMP", 1);
    Bar(p, 128, 16, 128, 16, kLit, "JUMP", 1);
    const char* words[4] = {"SAVE", "LOAD", "CONFIG", "TITLE"};
    for (int j = 0; j < 4; ++j) {
        Bar(p, 0, 32 + 32 * j, 128, 32, kFace, words[j], 2);
        Bar(p, 128, 32 + 32 * j, 128, 32, kLit, words[j], 2);
    }
    Bar(p, 32, 160, 64, 16, kFace, "AUTO", 1);
    Bar(p, 32, 176, 64, 16, kOn, "AUTO", 1);
    Bar(p, 96, 160, 64, 16, kFace, "SKIP", 1);
    Bar(p, 96, 176, 64, 16, kOn, "SKIP", 1);
    Cog(p, 192, 160, kFace);
    Cog(p, 224, 160, kLit);
    Arrow(p, 224, 192, kInk);
    p.Ellipse(248, 200, 6, 6, kInk);
    p.Ellipse(248, 200, 3, 3, kDark);
    return p;
}

Picture YesNoSheet() {
    const Rgb face{60, 120, 75}, lit{90, 185, 110};
    Picture p(256, 256);
    const char* words[2] = {"YES", "NO"};
    // A margin of two pixels keeps each button clear of its piece's edges.
    for (int row = 0; row < 2; ++row) {
        Bar(p, 2, 32 * row + 2, 124, 28, face, words[row], 2);
        Bar(p, 130, 32 * row + 2, 124, 28, lit, words[row], 2);
    }
    return p;
}

}  // namespace demo
