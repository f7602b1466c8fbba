#include "app/Screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "render/RenderDevice.h"

namespace app {
namespace {

struct PngOut {
    std::vector<std::uint8_t> bytes;
    char why[200] = "";
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<PngOut*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

void FlushNothing(png_structp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* out = static_cast<PngOut*>(png_get_error_ptr(png));
    std::snprintf(out->why, sizeof out->why, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump: nothing with a destructor may live
// in this frame across the calls.
bool Encode(int width, int height, const std::uint8_t* rgb, png_bytep* rows, PngOut* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, out, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgb + static_cast<std::size_t>(y) * width * 3);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngRgb(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::uint8_t>& rgb, std::string* why) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        if (why) *why = "the picture has the wrong size";
        return false;
    }
    PngOut out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    if (!Encode(width, height, rgb.data(), rows.data(), &out)) {
        if (why) *why = *out.why ? out.why : "the PNG encoder failed";
        return false;
    }
    if (!platform::WriteFileAtomic(path, out.bytes.data(), out.bytes.size())) {
        if (why) *why = "cannot write the file";
        return false;
    }
    return true;
}

void Screenshots::AfterDraw(int frame, const RenderDevice& device) {
    taken_.resize(requests_.size(), false);
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        if (requests_[i].frame != frame) continue;
        taken_[i] = true;
        std::string why;
        if (!WritePngRgb(requests_[i].path, RenderDevice::kWidth, RenderDevice::kHeight,
                         device.ReadPixelsRgb(), &why))
            gLog.Line(2, "Screenshot", frame, requests_[i].path.string() + ": " + why);
    }
}

void Screenshots::ReportMissed() const {
    for (std::size_t i = 0; i < requests_.size(); ++i)
        if (i >= taken_.size() || !taken_[i])
            gLog.Line(2, "Screenshot", requests_[i].frame,
                      requests_[i].path.string() + ": the run ended before this frame");
}

}  // namespace app
