#pragma once
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One PNG decode over a memory buffer, in two steps (header, then pixels),
// with every libpng error turned into a false result instead of a crash.
// The picture loaders of CImage32 and CImage16 are built on it.
class PngDecoder {
  public:
    // Pictures larger than this are refused before any pixel memory is taken.
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;

    // The buffer must outlive the decoder.
    explicit PngDecoder(std::span<const std::uint8_t> bytes);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads the signature and the chunks before the image data. False when
    // the bytes are not a PNG or are damaged, or the picture is too large.
    bool ReadHeader();
    int Width() const { return static_cast<int>(width_); }
    int Height() const { return static_cast<int>(height_); }
    int BitDepth() const { return bitDepth_; }
    int ColorType() const { return colorType_; }

    // Output layout of the rows; chosen after ReadHeader, before ReadImage.
    // The PNG's own samples: 16-bit samples stay most significant byte first.
    void KeepSamples() { bgra_ = false; }
    // 8-bit RGB or RGBA as blue, green, red, alpha bytes; RGB gets alpha 255.
    void ConvertToBgra() { bgra_ = true; }

    // Decodes every row (all interlace passes) into rows[0 .. Height() - 1],
    // each expectedRowBytes long, then reads up to the end chunk. False when
    // the data is damaged or the rows would not be expectedRowBytes long.
    bool ReadImage(std::uint8_t* const* rows, std::size_t expectedRowBytes);

    // Why the last step failed, for the log.
    std::string_view Why() const { return why_; }

  private:
    static void OnError(png_structp png, png_const_charp message);
    static void OnWarning(png_structp png, png_const_charp message);
    static void ReadBytes(png_structp png, png_bytep out, std::size_t count);
    void SetWhy(const char* text);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_uint_32 width_ = 0;
    png_uint_32 height_ = 0;
    int bitDepth_ = 0;
    int colorType_ = 0;
    bool headerRead_ = false;
    bool failed_ = false;  // after a libpng error the structures are not used again
    bool bgra_ = false;
    char why_[200] = "";
};
