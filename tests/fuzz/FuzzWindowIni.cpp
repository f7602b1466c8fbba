// Reads arbitrary text as window.ini, the remembered window beside the saves:
// nothing may crash or read out of bounds; a placement that is taken keeps
// every value in its range, writes back to a file read as the same
// placement, and is checked against a few sets of displays without any sum
// overflowing. A refusal gives its reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowPlacement.h"

namespace {

bool Same(const platform::WindowPlacement& a, const platform::WindowPlacement& b) {
    return a.display == b.display && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.fullScreen == b.fullScreen;
}

// No display, one common one, and two side by side with the second left of
// and above the first.
const std::vector<platform::Rect> kDisplaySets[] = {
    {},
    {{0, 0, 1920, 1080}},
    {{0, 0, 2560, 1440}, {-1280, -200, 1280, 1024}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto placement = platform::ParseWindowPlacement(text, &why);
    if (!placement) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    const platform::WindowPlacement& p = *placement;
    if (p.display < 0 || p.display > 63 || p.x < -100000 || p.x > 100000 || p.y < -100000 ||
        p.y > 100000 || p.width < 160 || p.width > 16384 || p.height < 120 || p.height > 16384)
        __builtin_trap();
    const auto again = platform::ParseWindowPlacement(platform::FormatWindowPlacement(p), &why);
    if (!again || !Same(*again, p)) __builtin_trap();
    for (const auto& displays : kDisplaySets) {
        std::string reason;
        if (!platform::PlacementFits(p, displays, &reason) && reason.empty()) __builtin_trap();
    }
    return 0;
}
