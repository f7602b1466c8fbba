#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "save/KeptFile.h"

// The gallery unlock flags, kept in "data.dat" in the game folder: 316
// bytes, one byte per flag, 1 = unlocked.
namespace save {

struct GalleryData {
    static constexpr std::size_t kFileSize = 316;
    static constexpr std::size_t kCgOffset = 0;
    static constexpr std::size_t kMemoriesOffset = 256;
    static constexpr std::size_t kMoviesOffset = 286;

    std::array<std::uint8_t, 256> cg{};       // by index in the CG gallery list
    std::array<std::uint8_t, 20> memories{};  // flag n - 1 for "@OMOIDE_FLAG_SET" n
    std::array<std::uint8_t, 9> movies{};     // flag k for "f<k+1>add.mpg"

    // The file image; the gaps after the memories and movie flags are zero.
    std::array<std::uint8_t, kFileSize> Serialize() const;
    // Reads a file image; bytes points at kFileSize bytes.
    static GalleryData Deserialize(const std::uint8_t* bytes);

    bool operator==(const GalleryData&) const = default;
};

// folder + "/data.dat".
std::string GalleryDataPath(const std::string& folder);

// Parses a file image of any size into *out: a short image keeps the flags
// it holds (the rest are 0); bytes past the layout are not used. Notes each
// of those in *notes (a longer image as lossy). Always true.
bool ParseGalleryData(const std::uint8_t* bytes, std::size_t size, GalleryData* out,
                      ParseNotes* notes);

// Reads folder/data.dat into *out. A missing file leaves every flag 0 and
// returns false; so does a file that cannot be read, which is logged and
// kept (moved aside as data.dat.bad, or left in place when it is not a
// regular file). A short file keeps the flags it holds (the rest are 0) with
// a log line, and returns true. A longer file is logged, moved aside as
// data.dat.bad, and its flags are written back at once.
bool ReadGalleryData(const std::string& folder, GalleryData* out);

// Replaces folder/data.dat atomically. False (and a log line) on failure.
bool WriteGalleryData(const std::string& folder, const GalleryData& data);

}  // namespace save
