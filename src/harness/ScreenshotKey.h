#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace harness {

// The player's screenshot key: the picture goes as a PNG into the folder
// "screenshots" under `folder` (made when missing), named by the local date
// and time "advplay-YYYYMMDD-HHMMSS.png"; when that name is taken, "-2",
// "-3" ... are added before ".png". An existing file is never replaced.
// Returns the path written, or an empty path with the reason in *why.
std::filesystem::path SaveScreenshotPng(const std::filesystem::path& folder, int width, int height,
                                        const std::vector<std::uint8_t>& rgb, std::string* why);

}  // namespace harness
