#include "resource/Image.h"

#include <algorithm>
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

bool PixelBuffer::Create(int newWidth, int newHeight, int bytesPerPixel) {
    Release();
    std::int64_t bytes = PictureBytes(newWidth, newHeight, bytesPerPixel);
    if (bytes < 0) return false;
    pixels = AllocatePixels(bytes);
    if (!pixels) return false;
    width = newWidth;
    height = newHeight;
    byteSize = static_cast<std::int32_t>(bytes);
    return true;
}

void PixelBuffer::Release() {
    pixels.reset();
    width = 0;
    height = 0;
    byteSize = 0;
}

// Whole pixels only: the first is written, then what is written so far is
// copied after itself until the picture is full, a few long copies instead of
// one short copy for each pixel.
void PixelBuffer::Fill(const std::uint8_t* pixel, int bytesPerPixel) {
    if (!pixels || bytesPerPixel <= 0) return;
    const auto unit = static_cast<std::size_t>(bytesPerPixel);
    const auto size = static_cast<std::size_t>(byteSize);
    const std::size_t whole = size - size % unit;
    if (whole == 0) return;
    std::uint8_t* out = pixels.get();
    std::memcpy(out, pixel, unit);
    for (std::size_t done = unit; done < whole;) {
        const std::size_t n = std::min(done, whole - done);
        std::memcpy(out + done, out, n);
        done += n;
    }
}

bool CImage32::Create(int width, int height) {
    return buffer_.Create(width, height, 4);
}

void CImage32::Release() {
    buffer_.Release();
}

void CImage32::Fill(std::uint32_t value) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    buffer_.Fill(bytes, 4);
}

void CImage32::CopyRect(const CImage32& source, int destX, int destY, int width, int rows,
                        int sourceX, int sourceY) {
    if (width <= 0 || rows <= 0 || !buffer_.pixels || !source.buffer_.pixels) return;
    if (!InsidePicture(destX, destY, width, rows, buffer_.width, buffer_.height)) return;
    // The source is tested too: a rectangle reaching outside it would read
    // beyond its pixels.
    if (!InsidePicture(sourceX, sourceY, width, rows, source.buffer_.width, source.buffer_.height))
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Within one picture, moving down copies the bottom row first so that no
    // source row is overwritten before it is read.
    const bool bottomUp = &source == this && destY > sourceY;
    for (int i = 0; i < rows; ++i) {
        const int row = bottomUp ? rows - 1 - i : i;
        const std::uint8_t* from =
            source.buffer_.pixels.get() +
            (static_cast<std::size_t>(sourceY + row) * source.buffer_.width + sourceX) * 4;
        std::uint8_t* to = buffer_.pixels.get() +
                           (static_cast<std::size_t>(destY + row) * buffer_.width + destX) * 4;
        std::memmove(to, from, rowBytes);  // rows may overlap within one picture
    }
}

bool CImage16::Create(int width, int height) {
    return buffer_.Create(width, height, 2);
}

void CImage16::Release() {
    buffer_.Release();
}

void CImage16::Fill(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8)};
    buffer_.Fill(bytes, 2);
}
