#include "resource/PngReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"

PngDecoder::PngDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &PngDecoder::OnError,
                                  &PngDecoder::OnWarning);
    if (png_ == nullptr) {
        SetWhy("libpng could not create its read structure");
        return;
    }
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
        SetWhy("libpng could not create its info structure");
        return;
    }
    png_set_read_fn(png_, this, &PngDecoder::ReadBytes);
    png_set_user_limits(png_, kMaxSide, kMaxSide);
}

PngDecoder::~PngDecoder() {
    if (png_ != nullptr)
        png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
}

// libpng reports an error by calling OnError, which jumps back to the
// setjmp of the step that is running. A jump must skip no destructor, so the
// two steps below hold no object that has one; all state lives in members.
bool PngDecoder::ReadHeader() {
    if (png_ == nullptr || info_ == nullptr || failed_ || headerRead_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_info(png_, info_);
    int interlace = 0;
    png_get_IHDR(png_, info_, &width_, &height_, &bitDepth_, &colorType_, &interlace, nullptr,
                 nullptr);
    if (std::uint64_t{width_} * height_ > kMaxPixels) {
        std::snprintf(why_, sizeof why_, "%u x %u pixels is larger than allowed",
                      static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        failed_ = true;
        return false;
    }
    headerRead_ = true;
    return true;
}

bool PngDecoder::ReadImage(std::uint8_t* const* rows, std::size_t expectedRowBytes) {
    if (!headerRead_ || failed_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    if (bgra_) {
        png_set_bgr(png_);
        if (colorType_ == PNG_COLOR_TYPE_RGB) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != expectedRowBytes) {
        SetWhy("the decoded rows do not have the expected size");
        failed_ = true;
        return false;
    }
    // libpng only writes through the row pointers; the table itself stays.
    png_read_image(png_, const_cast<png_bytepp>(rows));
    png_read_end(png_, nullptr);
    return true;
}

void PngDecoder::OnError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    self->SetWhy(message != nullptr ? message : "libpng error");
    self->failed_ = true;
    png_longjmp(png, 1);
}

// Warnings are about ancillary chunks the engine does not use; the picture
// itself is fine, so they are not worth a log line.
void PngDecoder::OnWarning(png_structp, png_const_charp) {}

void PngDecoder::ReadBytes(png_structp png, png_bytep out, std::size_t count) {
    auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (count == 0) return;
    if (count > self->bytes_.size() - self->position_)
        png_error(png, "the data ends before the end chunk");
    std::memcpy(out, self->bytes_.data() + self->position_, count);
    self->position_ += count;
}

void PngDecoder::SetWhy(const char* text) {
    std::snprintf(why_, sizeof why_, "%s", text);
}

namespace {

void LogFailure(std::string_view function, std::string_view name, const std::string& why) {
    std::string message(name);
    message += ": ";
    message += why;
    app::gLog.Line(2, function, 0, message);
}

// Row pointer table over a packed picture buffer; null when memory runs out.
std::unique_ptr<std::uint8_t* []> RowTable(std::uint8_t* pixels, int height, std::size_t rowBytes) {
    std::unique_ptr<std::uint8_t*[]> rows(new (std::nothrow) std::uint8_t*[height]);
    if (rows) {
        for (int i = 0; i < height; ++i) rows[i] = pixels + static_cast<std::size_t>(i) * rowBytes;
    }
    return rows;
}

// What one kind of picture accepts from a PNG and how its rows are laid out.
struct PictureFormat {
    int colorTypes[2];  // accepted colour types (repeat one when only one is)
    int bitDepth;
    int bytesPerPixel;
    bool bgra;  // 8-bit RGB(A) turned into blue, green, red, alpha; else samples as stored
    const char* description;
};

constexpr PictureFormat kBgraFormat = {
    {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}, 8, 4, true, "8-bit RGB or RGBA"};
constexpr PictureFormat kRawGrey16Format = {
    {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY}, 16, 2, false, "16-bit greyscale"};

// Decodes straight into the picture's rows: no buffer besides the picture.
template <typename Image>
int Decode(std::span<const std::uint8_t> bytes, const PictureFormat& format, Image* image,
           std::string* why) {
    PngDecoder decoder(bytes);
    if (!decoder.ReadHeader()) {
        *why = decoder.Why();
        return kImageRefused;
    }
    const int type = decoder.ColorType();
    if ((type != format.colorTypes[0] && type != format.colorTypes[1]) ||
        decoder.BitDepth() != format.bitDepth) {
        *why = "colour type " + std::to_string(type) + " with " +
               std::to_string(decoder.BitDepth()) + " bits per sample is not " + format.description;
        return kImageRefused;
    }
    if (!image->Create(decoder.Width(), decoder.Height())) {
        *why = "out of memory for the picture";
        return kImageOutOfMemory;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(decoder.Width()) * format.bytesPerPixel;
    auto rows = RowTable(image->Pixels(), decoder.Height(), rowBytes);
    if (!rows) {
        *why = "out of memory for the row table";
        return kImageOutOfMemory;
    }
    if (format.bgra)
        decoder.ConvertToBgra();
    else
        decoder.KeepSamples();
    if (!decoder.ReadImage(rows.get(), rowBytes)) {
        *why = decoder.Why();
        return kImageRefused;
    }
    return kImageOk;
}

// The whole entry, with the one spare byte every entry buffer gets.
int ReadPackEntry(std::string_view name, const PackArchive* pack,
                  std::unique_ptr<std::uint8_t[]>* data, std::size_t* size, std::string* why) {
    if (pack == nullptr) {
        *why = "no package";
        return kImageRefused;
    }
    const int entrySize = pack->EntrySize(name);
    if (entrySize < 0) {
        *why = "no such entry in " + pack->Path();
        return kImageRefused;
    }
    data->reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(entrySize) + 1]);
    if (!*data) {
        *why = "out of memory for the entry";
        return kImageOutOfMemory;
    }
    const int got = pack->ReadEntry(name, data->get());
    if (got < 0) {
        *why = "the entry cannot be read from " + pack->Path();
        return kImageRefused;
    }
    *size = static_cast<std::size_t>(got < entrySize ? got : entrySize);
    return kImageOk;
}

// A failed load leaves the picture empty rather than half written.
template <typename Image>
int Finish(Image* image, int result, std::string_view function, std::string_view name,
           const std::string& why) {
    if (result != kImageOk) {
        image->Release();
        LogFailure(function, name, why);
    }
    return result;
}

constexpr std::string_view kMemoryName = "(memory)";

}  // namespace

int CImage32::LoadPngFromPack(std::string_view entryName, const PackArchive* pack) {
    constexpr std::string_view kFunction = "CImage32::LoadPngFromPack";
    std::string why;
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    int result = ReadPackEntry(entryName, pack, &data, &size, &why);
    if (result == kImageOk) result = Decode({data.get(), size}, kBgraFormat, this, &why);
    return Finish(this, result, kFunction, entryName, why);
}

int CImage32::LoadPngFromFile(std::string_view relativeName) {
    constexpr std::string_view kFunction = "CImage32::LoadPngFromFile";
    std::string why;
    int result = kImageRefused;
    auto resolved = platform::ResolveGamePath(relativeName, &why);
    std::error_code error;
    // Only a regular file: reading a folder would make the whole-file read throw.
    const bool isFile =
        resolved && resolved->exists && std::filesystem::is_regular_file(resolved->path, error);
    if (resolved && !isFile) why = "no such file";
    if (isFile) {
        // Far more than the largest picture the decoder takes can need.
        constexpr std::uint64_t kMaxPngFileBytes = 256 * 1024 * 1024;
        auto data = platform::ReadWholeFile(resolved->path, kMaxPngFileBytes);
        if (data)
            result = Decode(*data, kBgraFormat, this, &why);
        else
            why = "the file cannot be read";
    }
    return Finish(this, result, kFunction, relativeName, why);
}

int CImage32::LoadPngFromMemory(std::span<const std::uint8_t> bytes) {
    std::string why;
    int result = Decode(bytes, kBgraFormat, this, &why);
    return Finish(this, result, "CImage32::LoadPngFromMemory", kMemoryName, why);
}

int CImage16::LoadRawPngFromPack(std::string_view entryName, const PackArchive* pack) {
    constexpr std::string_view kFunction = "CImage16::LoadRawPngFromPack";
    std::string why;
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    int result = ReadPackEntry(entryName, pack, &data, &size, &why);
    if (result == kImageOk) result = Decode({data.get(), size}, kRawGrey16Format, this, &why);
    return Finish(this, result, kFunction, entryName, why);
}

int CImage16::LoadRawPngFromMemory(std::span<const std::uint8_t> bytes) {
    std::string why;
    int result = Decode(bytes, kRawGrey16Format, this, &why);
    return Finish(this, result, "CImage16::LoadRawPngFromMemory", kMemoryName, why);
}
