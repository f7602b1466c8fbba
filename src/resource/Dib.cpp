/*
 * Keeps the save thumbnail canvas and moves it to and from a 32-bit bitmap file. CreateCanvas and
 * Release own the pixel vector; BmpBytes builds the whole file image, which WriteBmp passes to an
 * atomic write. ReadBmp fetches a file's bytes and hands them to ParseBmp, which checks each
 * header field before copying the pixels into a new canvas. CaptureThumbnail makes a black canvas
 * and fills it by sampling a screen when the screen has the expected size.
 */
#include "resource/Dib.h"

#include <algorithm>
#include <cstring>

#include "platform/GameFiles.h"

namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPixelOffset = 57;
constexpr std::uint32_t kDeclaredHeaderBytes = 54;  // what the size field counts

// Little-endian: the low byte goes first, and Put32 writes the low half before the high half.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
std::uint32_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p) {
    return Get16(p) | Get16(p + 2) << 16;
}

bool Refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

// Release comes first, so a refused size leaves the canvas empty rather than keeping the old
// picture.
bool CDIB::CreateCanvas(int width, int height) {
    Release();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    width_ = width;
    height_ = height;
    bits_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

void CDIB::Release() {
    width_ = height_ = 0;
    bits_.clear();
    bits_.shrink_to_fit();
}

std::vector<std::uint8_t> CDIB::BmpBytes() const {
    if (Empty()) return {};
    // The vector starts zeroed, so the reserved fields and the three-byte gap at bytes 54 to 56
    // stay zero without explicit writes.
    std::vector<std::uint8_t> file(kFileHeaderBytes + bits_.size(), 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    // For a 160 x 120 canvas this writes 76 800 + 54 = 76 854, while the file is 76 857 bytes
    // long.
    Put32(h + 2, static_cast<std::uint32_t>(bits_.size()) + kDeclaredHeaderBytes);
    Put32(h + 10, kPixelOffset);
    Put32(h + 14, kInfoHeaderBytes);
    Put32(h + 18, static_cast<std::uint32_t>(width_));
    Put32(h + 22, static_cast<std::uint32_t>(height_));
    Put16(h + 26, 1);
    Put16(h + 28, 32);
    std::copy(bits_.begin(), bits_.end(), file.begin() + kPixelOffset);
    return file;
}

bool CDIB::WriteBmp(const std::filesystem::path& path, std::string* why) const {
    if (Empty()) return Refuse(why, "there is no picture to write");
    const std::vector<std::uint8_t> file = BmpBytes();
    return platform::WriteFileAtomic(path, file.data(), file.size(), why);
}

bool CDIB::ReadBmp(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* why) {
    Release();
    platform::FileRead file = platform::ReadRegularFile(path, maxBytes);
    // A missing file gets its own short reason; every other failing status passes on the
    // platform's reason.
    if (file.status == platform::FileStatus::Missing) return Refuse(why, "missing");
    if (file.status != platform::FileStatus::Ok) return Refuse(why, file.why);
    return ParseBmp(file.bytes.data(), file.bytes.size(), why);
}

bool CDIB::ParseBmp(const std::uint8_t* data, std::size_t size, std::string* why) {
    Release();
    if (size == 0) return Refuse(why, "empty");
    if (size < 14 + kInfoHeaderBytes) return Refuse(why, "shorter than its headers");
    if (data[0] != 'B' || data[1] != 'M') return Refuse(why, "not a bitmap (no \"BM\")");
    const std::uint32_t offset = Get32(data + 10);
    if (Get32(data + 14) != kInfoHeaderBytes) return Refuse(why, "header size is not 40");
    // The cast turns a stored value of 2^31 or more negative, so a negative (top-down) height
    // fails the range test below.
    const auto width = static_cast<std::int32_t>(Get32(data + 18));
    const auto height = static_cast<std::int32_t>(Get32(data + 22));
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return Refuse(why, "size " + std::to_string(width) + " x " + std::to_string(height) +
                               " is not supported");
    if (Get16(data + 26) != 1 || Get16(data + 28) != 32)
        return Refuse(why, "not one plane of 32 bits per pixel");
    if (Get32(data + 30) != 0) return Refuse(why, "compressed");
    // Because offset is no larger than size here, size - offset below cannot wrap around.
    if (offset < 14 + kInfoHeaderBytes || offset > size)
        return Refuse(why, "pixel offset " + std::to_string(offset) + " is outside the file");
    // Both sides are at most 4096, so this is at most 64 MiB and cannot overflow.
    const std::size_t pixelBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (size - offset < pixelBytes)
        return Refuse(why,
                      "pixels run past the end of the file (" + std::to_string(size) + " bytes)");
    // The sides were already checked against the same range, so this call cannot fail here.
    CreateCanvas(width, height);
    std::memcpy(bits_.data(), data + offset, pixelBytes);
    return true;
}

namespace resource {

bool CaptureThumbnail(const std::vector<std::uint8_t>& screenRgb, int screenWidth, int screenHeight,
                      CDIB* canvas) {
    if (!canvas->CreateCanvas(kThumbnailWidth, kThumbnailHeight)) return false;
    // Only an 800 x 600 screen with exactly 800 * 600 * 3 = 1 440 000 bytes is sampled.
    const bool fits = screenWidth == kThumbnailWidth * kThumbnailStep &&
                      screenHeight == kThumbnailHeight * kThumbnailStep &&
                      screenRgb.size() == static_cast<std::size_t>(screenWidth) *
                                              static_cast<std::size_t>(screenHeight) * 3;
    if (!fits) return true;  // blank: the canvas stays black
    std::uint8_t* out = canvas->Bits();
    for (int y = 0; y < kThumbnailHeight; ++y) {
        for (int x = 0; x < kThumbnailWidth; ++x, out += 4) {
            // The last sample, x = 159 and y = 119, reads screen pixel (795, 595), which lies
            // inside the screen.
            const std::size_t sx = static_cast<std::size_t>(x * kThumbnailStep);
            const std::size_t sy = static_cast<std::size_t>(y * kThumbnailStep);
            const std::uint8_t* in =
                screenRgb.data() + (sy * static_cast<std::size_t>(screenWidth) + sx) * 3;
            // The screen's red, green, blue order is reversed into the canvas's blue, green, red
            // order, and the fourth byte is set to zero.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 0;
        }
    }
    return true;
}

}  // namespace resource
