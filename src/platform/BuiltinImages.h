#pragma once
#include <cstdint>
#include <vector>

// Pictures built into the program, by the resource numbers the game uses:
// 107 large window icon, 108 small window icon, 130 the game's mouse cursor.
namespace platform {

struct BuiltinImage {
    int width = 0;
    int height = 0;
    int hotX = 0;  // cursor hot spot
    int hotY = 0;
    std::vector<std::uint32_t> argb;  // row-major, 0xAARRGGBB
};

// An empty image for an unknown id.
BuiltinImage LoadBuiltinImage(int id);

}  // namespace platform
