/*
 * Builds the window icons and the mouse cursor from character art held in the source. FromArt maps
 * each character through ColourOf to an ARGB pixel and scales it into a square image, and
 * LoadBuiltinImage picks the art, size and scale by resource number.
 */
#include "platform/BuiltinImages.h"

#include <string_view>

namespace platform {
namespace {

// Pixel art, one character a pixel: '.' transparent, 'k' outline, 'w' white,
// 'p' page, 'r' accent, 's' shade.
std::uint32_t ColourOf(char c) {
    switch (c) {
        case 'k':
            return 0xFF1A1A2Eu;
        case 'w':
            return 0xFFFFFFFFu;
        case 'p':
            return 0xFFF4EEDCu;
        case 'r':
            return 0xFFC8324Bu;
        case 's':
            return 0xFF8A8FA8u;
        default:
            // Any character not listed, '.' included, is fully transparent.
            return 0x00000000u;
    }
}

constexpr std::string_view kIcon16[] = {
    "................", ".kkkkkkkkkkkkkk.", ".kppppppppppppk.", ".kprrrrrrrrrrpk.",
    ".kppppppppppppk.", ".kpsssssssssspk.", ".kppppppppppppk.", ".kpssssssssppppk",
    ".kppppppppppppk.", ".kpsssssssssspk.", ".kppppppppppppk.", ".kkkkkkkkkkkkkk.",
    "......kkkk......", ".....kssssk.....", "....kkkkkkkk....", "................",
};

constexpr std::string_view kCursor[] = {
    "k...........", "kk..........", "kwk.........", "kwwk........", "kwwwk.......",
    "kwwwwk......", "kwwwwwk.....", "kwwwwwwk....", "kwwwwwwwk...", "kwwwwwwwwk..",
    "kwwwwwwwwwk.", "kwwwwwwkkkkk", "kwwwkwwk....", "kwwkkwwk....", "kwk..kwwk...",
    "kk...kwwk...", "k.....kwwk..", "......kwwk..", ".......kk...",
};

template <size_t Rows>
BuiltinImage FromArt(const std::string_view (&rows)[Rows], int size, int scale) {
    BuiltinImage img;
    img.width = size;
    img.height = size;
    // Pixels the art does not reach stay zero, so transparent; the 12-wide, 19-row cursor fills
    // only the top-left of its 32 x 32 image.
    img.argb.assign(static_cast<size_t>(size) * size, 0);
    for (size_t y = 0; y < Rows; ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            std::uint32_t c = ColourOf(rows[y][x]);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    size_t px = x * scale + dx, py = y * scale + dy;
                    // Clipping drops art that would fall outside the square, so a row longer than
                    // size divided by scale cannot write past the buffer.
                    if (px < static_cast<size_t>(size) && py < static_cast<size_t>(size))
                        img.argb[py * size + px] = c;
                }
        }
    }
    return img;
}

}  // namespace

BuiltinImage LoadBuiltinImage(int id) {
    switch (id) {
        case 107:
            // The 16 x 16 art doubled fills 32 x 32 exactly.
            return FromArt(kIcon16, 32, 2);
        case 108:
            return FromArt(kIcon16, 16, 1);
        case 130:
            // The hot spot stays at 0, 0, the art's top-left tip.
            return FromArt(kCursor, 32, 1);
        default:
            return {};
    }
}

}  // namespace platform
