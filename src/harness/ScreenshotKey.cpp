/*
 * Saves a player's screenshot without ever replacing a file: the picture is encoded, written to a
 * fixed temporary file in the screenshots folder, then hard-linked under the first free name
 * stamped with the local time, and the temporary is removed. A taken name makes the link fail with
 * file_exists, which moves on to the next suffix.
 */
#include "harness/ScreenshotKey.h"

#include <ctime>
#include <system_error>

#include "platform/GameFiles.h"
#include "resource/PngWriter.h"

namespace harness {
namespace {

namespace fs = std::filesystem;

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct instead of a shared buffer.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Links the finished temporary file under the first free name: a link never
// replaces an existing file, and a reader never sees half a picture.
fs::path LinkUnderFreeName(const fs::path& dir, const fs::path& temp, std::string* why) {
    const std::string stem = "advplay-" + LocalStamp();
    // At most 999 names a second: the bare name, then "-2" up to "-999".
    for (int n = 1; n <= 999; ++n) {
        const fs::path target =
            dir / (n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png");
        std::error_code ec;
        fs::create_hard_link(temp, target, ec);
        if (!ec) return target;
        // Any error other than a taken name ends the search with that error as the reason.
        if (ec != std::errc::file_exists) {
            *why = target.string() + ": " + ec.message();
            return {};
        }
    }
    *why = "every name of this second is taken";
    return {};
}

}  // namespace

fs::path SaveScreenshotPng(const fs::path& folder, int width, int height,
                           const std::vector<std::uint8_t>& rgb, std::string* why) {
    std::string reason;
    // A null why is pointed at a local string, so every step below can write its reason.
    if (!why) why = &reason;
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        *why = "the picture has the wrong size";
        return {};
    }
    auto png = EncodePng(width, height, rgb.data(), PngSamples::Rgb);
    if (!png) {
        *why = "the PNG encoder failed";
        return {};
    }
    const fs::path dir = folder / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *why = dir.string() + ": " + ec.message();
        return {};
    }
    const fs::path temp = dir / ".advplay-screenshot.tmp";
    if (!platform::WriteFileAtomic(temp, png->data(), png->size(), why)) {
        *why = temp.string() + ": " + *why;
        return {};
    }
    fs::path written = LinkUnderFreeName(dir, temp, why);
    // The temporary is removed whether or not a link was made; the link keeps the data under its
    // new name, and a failed removal is not reported.
    fs::remove(temp, ec);
    return written;
}

}  // namespace harness
