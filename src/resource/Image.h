#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class PackArchive;

// The pixel store both picture classes share: width x height pixels of a
// fixed byte count, rows without padding, one spare byte after them.
struct PixelBuffer {
    // Releases the old pixels and makes a zeroed picture. False (and empty)
    // when the size is negative, does not fit the 32-bit byte count, or the
    // memory runs out.
    bool Create(int width, int height, int bytesPerPixel);
    void Release();
    // Repeats one pixel's bytes over the whole picture.
    void Fill(const std::uint8_t* pixel, int bytesPerPixel);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t byteSize = 0;
    std::unique_ptr<std::uint8_t[]> pixels;  // byteSize + 1 bytes
};

// Results of the picture loaders.
inline constexpr int kImageOk = 0;
inline constexpr int kImageRefused = -1;      // missing, not a PNG, unsupported or damaged
inline constexpr int kImageOutOfMemory = -2;  // the picture or its decode buffer

// A 32-bit picture in system memory: rows top to bottom without padding, each
// pixel the bytes blue, green, red, alpha (the little-endian value
// 0xAARRGGBB, as an A8R8G8B8 texture stores it).
class CImage32 {
  public:
    CImage32() = default;
    virtual ~CImage32() = default;
    CImage32(const CImage32&) = delete;
    CImage32& operator=(const CImage32&) = delete;
    CImage32(CImage32&&) noexcept = default;
    CImage32& operator=(CImage32&&) noexcept = default;

    // Releases the old pixels and makes a width x height picture of zero
    // (transparent black) pixels. False when the size is negative or too
    // large, or the memory runs out; the picture is then empty.
    bool Create(int width, int height);
    // Frees the pixels and zeroes the size; harmless when already empty.
    void Release();
    // Sets every pixel to the 0xAARRGGBB value.
    void Fill(std::uint32_t value);
    // Copies width x rows pixels from source (top left at sourceX, sourceY)
    // to this picture at destX, destY. Copies nothing unless both rectangles
    // lie wholly inside their pictures.
    void CopyRect(const CImage32& source, int destX, int destY, int width, int rows, int sourceX,
                  int sourceY);

    // PNG readers. Accept 8-bit RGB (made opaque) and 8-bit RGBA, any
    // interlacing; anything else is refused. 0 on success (the picture has
    // the PNG's size), kImageRefused or kImageOutOfMemory; on failure the
    // picture's content must not be used.
    int LoadPngFromPack(std::string_view entryName, const PackArchive* pack);
    // A loose file of the game folder (backslash game path, any letter case).
    int LoadPngFromFile(std::string_view relativeName);
    int LoadPngFromMemory(std::span<const std::uint8_t> bytes);

    int Width() const { return buffer_.width; }
    int Height() const { return buffer_.height; }
    std::int16_t BitsPerPixel() const { return 32; }
    std::int32_t ByteSize() const { return buffer_.byteSize; }
    // Null while empty.
    std::uint8_t* Pixels() { return buffer_.pixels.get(); }
    const std::uint8_t* Pixels() const { return buffer_.pixels.get(); }

  private:
    PixelBuffer buffer_;
};

// A 16-bit picture in system memory: rows top to bottom without padding, each
// pixel a little-endian A4R4G4B4 value (bits 15-12 alpha, 11-8 red, 7-4
// green, 3-0 blue).
class CImage16 {
  public:
    CImage16() = default;
    virtual ~CImage16() = default;
    CImage16(const CImage16&) = delete;
    CImage16& operator=(const CImage16&) = delete;
    CImage16(CImage16&&) noexcept = default;
    CImage16& operator=(CImage16&&) noexcept = default;

    // Releases the old pixels and makes a width x height picture (zeroed).
    // False when the size is negative or too large, or the memory runs out.
    bool Create(int width, int height);
    void Release();
    void Fill(std::uint16_t value);

    // Reads a 16-bit greyscale PNG and keeps each sample's two bytes in file
    // order: a sample stored as bytes H, L becomes the pixel value L * 256 + H.
    // Any other colour type or depth is refused. Results as CImage32's.
    int LoadRawPngFromPack(std::string_view entryName, const PackArchive* pack);
    int LoadRawPngFromMemory(std::span<const std::uint8_t> bytes);

    int Width() const { return buffer_.width; }
    int Height() const { return buffer_.height; }
    std::int32_t ByteSize() const { return buffer_.byteSize; }
    std::uint8_t* Pixels() { return buffer_.pixels.get(); }
    const std::uint8_t* Pixels() const { return buffer_.pixels.get(); }

  private:
    PixelBuffer buffer_;
};
