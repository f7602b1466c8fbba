/*
 * Implements the shared bench setup. Headless starts video, then the window, then the device. It
 * records how far it got, so its destructor undoes only the steps that succeeded. TempFolder makes
 * a per-process folder, can make it the working folder, and on destruction restores the old
 * working folder and removes its own. PaintPng feeds one seeded number sequence through a painter
 * callback, with NoisyPng and the alpha helpers supplying painters. DecodeSeconds and PlainDecode
 * time the two sides of the decode ratios. PackMaker carries its first failure across Add calls up
 * to WriteAndOpen.
 */
#include "BenchSetup.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "BenchTiming.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "resource/PngWriter.h"

namespace bench {

Headless::~Headless() {
    // The device is released before the window it was created on is destroyed, and video is shut
    // down last.
    if (deviceCreated_) device_.Release();
    window_.Destroy();
    if (videoStarted_) platform::Window::QuitVideo();
}

bool Headless::Open(const char* title) {
    std::string why;
    // If the window fails, videoStarted_ is already true, so the destructor still shuts video
    // down.
    videoStarted_ = platform::Window::InitVideo(true, &why);
    if (!videoStarted_ ||
        !window_.Create(title, 0, 0, RenderDevice::kWidth, RenderDevice::kHeight, &why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return false;
    }
    deviceCreated_ = device_.Create(&window_, &why);
    if (!deviceCreated_) {
        std::fprintf(stderr, "no render device: %s\n", why.c_str());
        return false;
    }
    // Benchmarks time drawing: a frame that repeats the last one is drawn
    // all the same, as the engine's --redraw-always does, not left out.
    device_.SetSkipUnchanged(false);
    return true;
}

TempFolder::TempFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            (name + "-" + std::to_string(static_cast<long>(getpid())))) {
    // Anything left by an earlier process with the same name and id is cleared. These calls take
    // no error_code, so a failure here throws out of the constructor.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // No throwing from here: a folder that cannot be removed stays behind.
    std::error_code ignored;
    // An empty before_ means Enter was never called. The old working folder is restored before the
    // folder is removed, so the process is not left inside a removed path.
    if (!before_.empty()) std::filesystem::current_path(before_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Enter() {
    // Only the first Enter records the folder it replaces, so repeated calls still restore the
    // original working folder.
    if (before_.empty()) before_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

bool TempFolder::CopyFrom(const std::filesystem::path& source) {
    std::error_code error;
    // Recursive copy of the source folder's contents into path_. With no overwrite option given, a
    // file that already exists there is reported as an error.
    std::filesystem::copy(source, path_, std::filesystem::copy_options::recursive, error);
    if (error)
        std::fprintf(stderr, "cannot copy %s into %s: %s\n", source.c_str(), path_.c_str(),
                     error.message().c_str());
    return !error;
}

std::vector<std::uint8_t> PaintPng(int width, int height, std::uint32_t seed,
                                   const PixelPainter& paint) {
    // The size is computed in size_t, so width * height * 4 cannot overflow int.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The seed advances once per pixel in row order, wrapping modulo 2^32. The same seed
            // and size therefore always give the same noise.
            seed = seed * 1664525u + 1013904223u;
            paint(x, y, seed, rgba.data() + (static_cast<size_t>(y) * width + x) * 4);
        }
    return EncodePng(width, height, rgba.data(), PngSamples::Rgba)
        .value_or(std::vector<std::uint8_t>{});
}

AlphaOf Opaque() {
    return [](int, int) -> std::uint8_t { return 255; };
}

// Rows from top to bottom - 1 are opaque. OpaqueRows(100, 200) makes row 199 opaque and row 200
// transparent.
AlphaOf OpaqueRows(int top, int bottom) {
    return [top, bottom](int, int y) -> std::uint8_t { return y >= top && y < bottom ? 255 : 0; };
}

AlphaOf Figure(int width, int height) {
    // For 160 x 120 the opaque pixels have x from 41 to 119 and y from 21 to 119.
    return [width, height](int x, int y) -> std::uint8_t {
        return x > width / 4 && x < width * 3 / 4 && y > height / 6 ? 255 : 0;
    };
}

std::vector<std::uint8_t> NoisyPng(int width, int height, std::uint32_t seed,
                                   const AlphaOf& alpha) {
    return PaintPng(width, height, seed, [&](int x, int y, std::uint32_t noise, std::uint8_t* p) {
        // noise >> 29 adds 0 to 7 to red and noise >> 30 adds 0 to 3 to green, on top of gradients
        // by place.
        p[0] = static_cast<std::uint8_t>(x / 4 + (noise >> 29));
        p[1] = static_cast<std::uint8_t>(y / 3 + (noise >> 30));
        p[2] = static_cast<std::uint8_t>((x + y) / 6);
        p[3] = alpha(x, y);
    });
}

double DecodeSeconds(const PackArchive* pack, const std::vector<std::string>& names) {
    const auto start = Clock::now();
    for (const std::string& name : names) {
        CImage32 picture;
        // Each picture is destroyed at the end of its iteration, so its release is timed with it.
        // Whether the load succeeded is not checked.
        picture.LoadPngFromPack(name, pack);
    }
    return Seconds(Clock::now() - start);
}

bool PlainDecode(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>* bgra) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_BGRA;
    bgra->resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed row size that PNG_IMAGE_SIZE sized the buffer
    // for.
    return png_image_finish_read(&image, nullptr, bgra->data(), 0, nullptr) != 0;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool ReportRatio(const char* what, double ratio, double target) {
    const bool met = ratio <= target;
    std::printf("%s time ratio: %.2f (target <= %.2f) %s\n", what, ratio, target,
                met ? "ok" : "OVER");
    return met;
}

PackMaker& PackMaker::Add(std::string name, std::vector<std::uint8_t> bytes) {
    // After the first refusal ok_ stays false and later entries are skipped, so error_ keeps that
    // first reason.
    if (ok_) ok_ = writer_.Add(std::move(name), std::move(bytes), &error_);
    return *this;
}

bool PackMaker::WriteAndOpen(const std::filesystem::path& file, PackArchive* pack) {
    // Nothing is written after a refused entry, and the message printed then carries the refusal's
    // reason.
    ok_ = ok_ && writer_.WriteFile(file, &error_);
    if (!ok_) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error_.c_str());
        return false;
    }
    if (!pack->Open(file.string())) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace bench
