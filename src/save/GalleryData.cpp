#include "save/GalleryData.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/Log.h"
#include "platform/GameFiles.h"

namespace save {
namespace {

void Log(int level, const std::string& message) {
    app::gLog.Line(level, "data.dat", 0, message);
}

}  // namespace

std::array<std::uint8_t, GalleryData::kFileSize> GalleryData::Serialize() const {
    std::array<std::uint8_t, kFileSize> bytes{};
    std::copy(cg.begin(), cg.end(), bytes.begin() + kCgOffset);
    std::copy(memories.begin(), memories.end(), bytes.begin() + kMemoriesOffset);
    std::copy(movies.begin(), movies.end(), bytes.begin() + kMoviesOffset);
    return bytes;
}

GalleryData GalleryData::Deserialize(const std::uint8_t* bytes) {
    GalleryData d;
    std::copy_n(bytes + kCgOffset, d.cg.size(), d.cg.begin());
    std::copy_n(bytes + kMemoriesOffset, d.memories.size(), d.memories.begin());
    std::copy_n(bytes + kMoviesOffset, d.movies.size(), d.movies.begin());
    return d;
}

std::string GalleryDataPath(const std::string& folder) {
    return folder + "/data.dat";
}

bool ReadGalleryData(const std::string& folder, GalleryData* out) {
    const std::string path = GalleryDataPath(folder);
    std::optional<std::vector<std::uint8_t>> bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) Log(2, "cannot be read; every gallery flag is 0");
        *out = GalleryData{};
        return false;
    }
    // Each flag is a byte of its own, so a cut-off file still holds valid
    // flags up to its end: keep them rather than lose the player's unlocks.
    // The next write restores the full size.
    std::array<std::uint8_t, GalleryData::kFileSize> image{};
    if (bytes->size() < image.size())
        Log(2, "is " + std::to_string(bytes->size()) + " bytes, shorter than " +
                   std::to_string(image.size()) + "; the missing flags are 0");
    std::copy_n(bytes->begin(), std::min(bytes->size(), image.size()), image.begin());
    *out = GalleryData::Deserialize(image.data());
    return true;
}

bool WriteGalleryData(const std::string& folder, const GalleryData& data) {
    const auto bytes = data.Serialize();
    if (platform::WriteFileAtomic(GalleryDataPath(folder), bytes.data(), bytes.size())) return true;
    Log(2, "cannot be written; the gallery flags set since the last write are not kept");
    return false;
}

}  // namespace save
