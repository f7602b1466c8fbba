#include "resource/Image.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Byte size of a width x height picture of bytesPerPixel, or -1 when the
// size is negative or does not fit the 32-bit byte count.
std::int64_t PictureBytes(int width, int height, int bytesPerPixel) {
    if (width < 0 || height < 0) return -1;
    std::int64_t bytes = std::int64_t{width} * height * bytesPerPixel;
    if (bytes >= std::numeric_limits<std::int32_t>::max()) return -1;
    return bytes;
}

// One more byte than the pixels need, as every picture buffer has; zeroed.
std::unique_ptr<std::uint8_t[]> AllocatePixels(std::int64_t bytes) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow)
                                               std::uint8_t[static_cast<std::size_t>(bytes) + 1]());
}

bool InsidePicture(int x, int y, int width, int rows, int pictureWidth, int pictureHeight) {
    return x >= 0 && y >= 0 && std::int64_t{x} + width <= pictureWidth &&
           std::int64_t{y} + rows <= pictureHeight;
}

}  // namespace

bool CImage32::Create(int width, int height) {
    Release();
    std::int64_t bytes = PictureBytes(width, height, 4);
    if (bytes < 0) return false;
    pixels_ = AllocatePixels(bytes);
    if (!pixels_) return false;
    width_ = width;
    height_ = height;
    byteSize_ = static_cast<std::int32_t>(bytes);
    return true;
}

void CImage32::Release() {
    pixels_.reset();
    width_ = 0;
    height_ = 0;
    byteSize_ = 0;
}

void CImage32::Fill(std::uint32_t value) {
    if (!pixels_) return;
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    for (std::int32_t i = 0; i < byteSize_; i += 4) std::memcpy(pixels_.get() + i, bytes, 4);
}

void CImage32::CopyRect(const CImage32& source, int destX, int destY, int width, int rows,
                        int sourceX, int sourceY) {
    if (width <= 0 || rows <= 0 || !pixels_ || !source.pixels_) return;
    if (!InsidePicture(destX, destY, width, rows, width_, height_)) return;
    // The source is tested too: a rectangle reaching outside it would read
    // beyond its pixels.
    if (!InsidePicture(sourceX, sourceY, width, rows, source.width_, source.height_)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Within one picture, moving down copies the bottom row first so that no
    // source row is overwritten before it is read.
    const bool bottomUp = &source == this && destY > sourceY;
    for (int i = 0; i < rows; ++i) {
        const int row = bottomUp ? rows - 1 - i : i;
        const std::uint8_t* from =
            source.pixels_.get() +
            (static_cast<std::size_t>(sourceY + row) * source.width_ + sourceX) * 4;
        std::uint8_t* to =
            pixels_.get() + (static_cast<std::size_t>(destY + row) * width_ + destX) * 4;
        std::memmove(to, from, rowBytes);  // rows may overlap within one picture
    }
}

bool CImage16::Create(int width, int height) {
    Release();
    std::int64_t bytes = PictureBytes(width, height, 2);
    if (bytes < 0) return false;
    pixels_ = AllocatePixels(bytes);
    if (!pixels_) return false;
    width_ = width;
    height_ = height;
    byteSize_ = static_cast<std::int32_t>(bytes);
    return true;
}

void CImage16::Release() {
    pixels_.reset();
    width_ = 0;
    height_ = 0;
    byteSize_ = 0;
}

void CImage16::Fill(std::uint16_t value) {
    if (!pixels_) return;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8)};
    for (std::int32_t i = 0; i < byteSize_; i += 2) std::memcpy(pixels_.get() + i, bytes, 2);
}
