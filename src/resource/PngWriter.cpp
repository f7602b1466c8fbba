/*
 * Turns a packed buffer of 8-bit RGB or RGBA samples into PNG bytes in memory through libpng's
 * simplified write interface, in two passes: one to measure, one to write.
 */
#include "resource/PngWriter.h"

#include <png.h>

std::optional<std::vector<std::uint8_t>> EncodePng(int width, int height,
                                                   const std::uint8_t* samples, PngSamples layout) {
    if (width <= 0 || height <= 0 || !samples) return std::nullopt;
    // libpng's simplified interface keeps its error handling to itself.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = layout == PngSamples::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call only stores in size the byte count the PNG needs; the stride of
    // 0 means packed rows, width times 3 or 4 bytes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples, 0, nullptr))
        return std::nullopt;
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, samples, 0, nullptr))
        return std::nullopt;
    // The second call leaves the actual length in size, so the vector is trimmed to the bytes
    // written.
    out.resize(size);
    return out;
}
