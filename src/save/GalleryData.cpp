#include "save/GalleryData.h"

#include <algorithm>
#include <string>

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

bool ParseGalleryData(const std::uint8_t* bytes, std::size_t size, GalleryData* out,
                      ParseNotes* notes) {
    // Each flag is a byte of its own, so a cut-off file still holds valid
    // flags up to its end: keep them rather than lose the player's unlocks.
    // The next write restores the full size and loses nothing.
    std::array<std::uint8_t, GalleryData::kFileSize> image{};
    if (size < image.size() && notes)
        notes->Add("is " + std::to_string(size) + " bytes, shorter than " +
                       std::to_string(image.size()) + "; the missing flags are 0",
                   false);
    if (size > image.size() && notes)
        notes->Add("is " + std::to_string(size) + " bytes, longer than " +
                       std::to_string(image.size()) + "; the extra bytes are not used",
                   true);
    if (size > 0) std::copy_n(bytes, std::min(size, image.size()), image.begin());
    *out = GalleryData::Deserialize(image.data());
    return true;
}

bool ReadGalleryData(const std::string& folder, GalleryData* out) {
    const std::string path = GalleryDataPath(folder);
    *out = GalleryData{};
    DataFileRead file = ReadDataFile(path, "data.dat", kFixedDataFileMaxBytes);
    if (!file.bytes) return false;  // every flag 0; an unusable file is logged and kept
    ParseNotes notes;
    ParseGalleryData(file.bytes->data(), file.bytes->size(), out, &notes);
    for (const std::string& line : notes.lines) Log(2, line);
    // The flags go back at once in a file of the right size, after the
    // original has been put aside: the next run finds them either way.
    if (notes.lossy && KeepUnusableFile(path, "data.dat", "was not used as it is"))
        WriteGalleryData(folder, *out);
    return true;
}

bool WriteGalleryData(const std::string& folder, const GalleryData& data) {
    const auto bytes = data.Serialize();
    std::string why;
    if (platform::WriteFileAtomic(GalleryDataPath(folder), bytes.data(), bytes.size(), &why))
        return true;
    Log(2,
        "cannot be written (" + why + "); the gallery flags set since the last write are not kept");
    return false;
}

}  // namespace save
