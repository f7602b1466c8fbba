// Writes the engine's built-in window icon as the PNG files a desktop's
// icon theme takes: OUT/NxN.png for each size given, each pixel of the
// 16 x 16 picture drawn as a square block, so the icon stays sharp.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/BuiltinImages.h"
#include "resource/PngWriter.h"

// The arguments are the output folder, then one or more sizes. The exit status is 2 for bad usage
// or a bad size, and 1 when a PNG cannot be made or written; files written before a failure stay.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: advplay_make_icons OUT SIZE...\n");
        return 2;
    }
    const platform::BuiltinImage icon = platform::LoadBuiltinImage(108);
    for (int a = 2; a < argc; ++a) {
        const int size = std::atoi(argv[a]);
        // atoi gives 0 for text that is not a number, which fails the first test; if the width is
        // 16, then 48 passes (scale 3) and 40 does not.
        if (size < icon.width || size % icon.width != 0) {
            std::fprintf(stderr, "advplay_make_icons: %s is not a multiple of %d\n", argv[a],
                         icon.width);
            return 2;
        }
        const int scale = size / icon.width;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Each source pixel covers a scale x scale block: at scale 3, output pixel (47, 5)
                // reads source pixel (15, 1).
                const std::uint32_t c =
                    icon.argb[static_cast<std::size_t>(y / scale * icon.width + x / scale)];
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
                // The packed ARGB value is split into R, G, B, A bytes, with alpha taken from the
                // top byte.
                p[0] = static_cast<std::uint8_t>(c >> 16);
                p[1] = static_cast<std::uint8_t>(c >> 8);
                p[2] = static_cast<std::uint8_t>(c);
                p[3] = static_cast<std::uint8_t>(c >> 24);
            }
        const auto png = EncodePng(size, size, rgba.data(), PngSamples::Rgba);
        // The file name reuses the argument's text as typed.
        const std::string path = std::string(argv[1]) + "/" + argv[a] + "x" + argv[a] + ".png";
        std::ofstream out(path, std::ios::binary);
        if (!png || !out.write(reinterpret_cast<const char*>(png->data()),
                               static_cast<std::streamsize>(png->size()))) {
            std::fprintf(stderr, "advplay_make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
