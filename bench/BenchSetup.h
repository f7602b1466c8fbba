#pragma once
// The set-up the benchmarks share: the offscreen window and GL device, a
// temporary game folder, made pictures and packages. Nothing here is timed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "resource/PackWriter.h"

class PackArchive;

namespace bench {

// The hidden 800 x 600 window on SDL's offscreen video driver and its GL
// device. When this goes the device is released, the window destroyed and
// SDL video shut down, in that order and only as far as Open got.
class Headless {
  public:
    Headless() = default;
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // Starts video, creates the window titled `title`, then the device,
    // which draws every frame (no frame is left out for repeating the last).
    // False after printing on stderr which of them failed and why.
    bool Open(const char* title);

    platform::Window& Window() { return window_; }
    RenderDevice& Device() { return device_; }

  private:
    platform::Window window_;
    RenderDevice device_;
    bool videoStarted_ = false;
    bool deviceCreated_ = false;
};

// A fresh folder under the system's temporary folder: `name` and this
// process's id, so that two runs at once do not share it; anything left
// there by an earlier run is removed first. When this goes, the working
// folder it replaced (Enter) is restored and the folder removed with all it
// holds. Declare it before the objects that keep files in it open.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

    // Makes it the working folder: the game object looks for its packages,
    // "DATA" and "SAVE" there.
    void Enter();
    // Copies the contents of a folder (a built game) into it. False after
    // printing why on stderr.
    bool CopyFrom(const std::filesystem::path& source);

  private:
    std::filesystem::path path_;
    std::filesystem::path before_;  // the working folder Enter replaced
};

// Sets one pixel of a made picture, four bytes red, green, blue, alpha, from
// its place and the next number of the picture's noise sequence.
using PixelPainter = std::function<void(int x, int y, std::uint32_t noise, std::uint8_t* rgba)>;

// A width x height picture painted pixel by pixel, rows top first, with the
// noise sequence started from `seed`; as PNG bytes, empty when it cannot be
// encoded.
std::vector<std::uint8_t> PaintPng(int width, int height, std::uint32_t seed,
                                   const PixelPainter& paint);

// The alpha of a made picture's pixel by its place.
using AlphaOf = std::function<std::uint8_t(int x, int y)>;

// Opaque everywhere.
AlphaOf Opaque();
// Opaque in the rows [top, bottom), transparent elsewhere.
AlphaOf OpaqueRows(int top, int bottom);
// A character's figure: opaque in the middle half of the columns below the
// top sixth of the picture, a transparent margin elsewhere.
AlphaOf Figure(int width, int height);

// The benchmarks' usual picture, like a scene: gradients with some noise in
// the colours, its alpha from `alpha`; as PNG bytes.
std::vector<std::uint8_t> NoisyPng(int width, int height, std::uint32_t seed, const AlphaOf& alpha);

// Seconds to read and decode the named pictures from a package, one after
// the other, through the engine's picture reader.
double DecodeSeconds(const PackArchive* pack, const std::vector<std::string>& names);

// The plain decode the engine's loaders are measured against: PNG bytes from
// memory into a blue, green, red, alpha buffer by libpng's simple reader.
bool PlainDecode(const std::vector<std::uint8_t>& png, std::vector<std::uint8_t>* bgra);

std::vector<std::uint8_t> Bytes(const std::string& text);

// One frame on the device: cleared to black, drawn by `draw`, ended and
// finished (the GPU has done it all when this returns).
template <typename Draw>
void DrawFrame(RenderDevice& device, Draw draw) {
    device.Clear(0xFF000000u, 1.0f);
    device.BeginScene();
    draw();
    device.EndScene();
    device.Finish();
}

// Prints "<what> time ratio: <ratio> (target <= <target>) ok" (or OVER);
// true when the ratio meets the target.
bool ReportRatio(const char* what, double ratio, double target);

// One package made for a benchmark: entries added in order, then written and
// opened. The first entry refused is remembered and reported by the write.
class PackMaker {
  public:
    PackMaker& Add(std::string name, std::vector<std::uint8_t> bytes);
    // Writes the package to `file` and opens it in `pack`. False after
    // printing why on stderr.
    bool WriteAndOpen(const std::filesystem::path& file, PackArchive* pack);

  private:
    PackWriter writer_;
    bool ok_ = true;
    std::string error_;
};

}  // namespace bench
