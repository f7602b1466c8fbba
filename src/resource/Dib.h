#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A plain 32-bit canvas: rows of width x 4 bytes without padding, each pixel
// blue, green, red and an unused byte. The game keeps one for the save
// thumbnails, written to and read from bitmap files next to the slot files.
//
// The file (all integers little-endian): "BM", a size field of
// width x height x 4 + 54, 4 zero bytes, the pixel offset 57, a 40-byte
// information header (width, positive height, 1 plane, 32 bits, the rest 0),
// 3 zero bytes, then the canvas memory row by row in memory order. The size
// field is 3 less than the file (the pixels start at 57, not 54); it is
// written so for files other readers already hold and never trusted on
// reading, which takes the offset at 10 instead. Memory row 0, the first row
// in the file, is the top of the picture.
class CDIB {
  public:
    static constexpr int kMaxSide = 4096;  // larger sides are refused on reading
    static constexpr std::size_t kFileHeaderBytes = 57;

    // Releases a previous canvas and makes a black one. False for sides
    // outside 1..kMaxSide.
    bool CreateCanvas(int width, int height);
    void Release();
    bool Empty() const { return bits_.empty(); }

    // The file's bytes for the current canvas (empty when there is none).
    std::vector<std::uint8_t> BmpBytes() const;
    // Writes the file through a temporary file and a rename, so that an
    // interrupted write leaves the old file whole. False with the reason.
    bool WriteBmp(const std::filesystem::path& path, std::string* why) const;
    // Reads a file written as above. Refused with the reason, leaving the
    // canvas empty: a missing, empty or short file, another signature,
    // header size, plane count or depth, compression, a side outside
    // 1..kMaxSide or a negative height, a pixel offset inside the headers,
    // and pixels that would run past the end of the file; also a file of
    // more than maxBytes, before it is read.
    bool ReadBmp(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* why);
    bool ParseBmp(const std::uint8_t* data, std::size_t size, std::string* why);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t ByteSize() const { return bits_.size(); }
    std::uint8_t* Bits() { return bits_.data(); }
    const std::uint8_t* Bits() const { return bits_.data(); }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
};

namespace resource {

inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;
inline constexpr int kThumbnailStep = 5;  // every fifth pixel of every fifth row
// A thumbnail's file is 76 857 bytes; a file far longer is not one.
inline constexpr std::uint64_t kThumbnailFileMaxBytes = 256 * 1024;

// Makes the canvas a 160 x 120 thumbnail of an 800 x 600 screen given as RGB
// rows, top row first: canvas pixel (x, y) is screen pixel (5x, 5y), without
// filtering, and memory row 0 is the top of the screen. A screen of another
// size, or none (blank), leaves the thumbnail black.
bool CaptureThumbnail(const std::vector<std::uint8_t>& screenRgb, int screenWidth, int screenHeight,
                      CDIB* canvas);

}  // namespace resource
