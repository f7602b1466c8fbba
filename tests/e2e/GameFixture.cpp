/*
 * Assembles a test game from named entries grouped by pack, writes each pack as a .pkd file, and
 * runs the engine headless with its log on stderr. Entries are added with AddText or AddBytes,
 * replaced by name, and written out only when Build runs, so Build must come before any run. Every
 * run uses the fixture's game folder and its own runtime folder. The free helpers read the
 * results: log lines, WAV peaks, screenshots and rows of white text, plus PNG encoders for test
 * pictures.
 */
#include "GameFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/Sjis.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"

// Indexing each of the four packs creates an empty list, so Build writes those packs even when a
// test adds nothing to them.
GameFixture::GameFixture() {
    AddText("system", "CONFIG\\APPDATA.TXT", "APP_TITLE\tテストゲーム\r\nLOG_PREFIX\ttest\r\n");
    for (const char* p : {"system", "bg", "chr", "thumb"}) entries_[p];
}

// Text is converted to Shift-JIS before it is stored, because the game reads its text files in
// that encoding.
void GameFixture::AddText(const std::string& pack, const std::string& name,
                          const std::string& utf8) {
    AddBytes(pack, name, platform::Sjis(utf8));
}

// A name already in the pack has its bytes replaced where it stands, so a later AddBytes of the
// same name overrides the earlier one. A new name is appended, and Build writes entries in the
// order they were added.
void GameFixture::AddBytes(const std::string& pack, const std::string& name,
                           const std::string& bytes) {
    auto& list = entries_[pack];
    for (auto& e : list)
        if (e.first == name) {
            e.second = bytes;
            return;
        }
    list.emplace_back(name, bytes);
}

void GameFixture::SetLogPrefix(const std::string& prefix) {
    // This relies on AddBytes replacing the constructor's APPDATA.TXT rather than adding a second
    // copy.
    AddText("system", "CONFIG\\APPDATA.TXT",
            "APP_TITLE\tテストゲーム\r\nLOG_PREFIX\t" + prefix + "\r\n");
}

std::filesystem::path GameFixture::WriteFile(const std::string& name,
                                             const std::string& text) const {
    std::filesystem::path path = dir_ / name;
    testsupport::WriteFile(path, text);
    return path;
}

void GameFixture::Omit(const std::string& pack) {
    omitted_[pack] = true;
}

void GameFixture::Build() {
    for (const auto& [pack, list] : entries_) {
        std::filesystem::path file = dir_ / (pack + ".pkd");
        // The old file is removed first so that an omitted pack leaves no file, not a stale one
        // from an earlier Build.
        std::filesystem::remove(file);
        if (omitted_[pack]) continue;
        PackWriter writer;
        std::string error;
        for (const auto& [name, bytes] : list)
            ASSERT_TRUE(writer.Add(platform::Sjis(name), {bytes.begin(), bytes.end()}, &error))
                << error;
        ASSERT_TRUE(writer.WriteFile(file, &error)) << error;
    }
}

testsupport::ProcessResult GameFixture::Run(const std::vector<std::string>& args,
                                            int timeoutSec) const {
    // Prepending --start sends the engine straight into the story; RunFromOpening without it
    // starts from the opening.
    std::vector<std::string> all = {"--start"};
    all.insert(all.end(), args.begin(), args.end());
    return RunFromOpening(all, timeoutSec);
}

testsupport::ProcessResult GameFixture::RunFromOpening(const std::vector<std::string>& args,
                                                       int timeoutSec) const {
    std::vector<std::string> all = {"--game", dir_.path().string(), "--headless", "--log-stderr"};
    all.insert(all.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = env_;
    // The runtime folder is set after copying env_, so it overrides any XDG_RUNTIME_DIR a test
    // placed there.
    env["XDG_RUNTIME_DIR"] = runtime_.path().string();
    return testsupport::RunProcess(ADVPLAY_EXE, all, dir_.path(), env, timeoutSec);
}

std::filesystem::path ProgramDir() {
    return std::filesystem::path(ADVPLAY_EXE).parent_path();
}

std::vector<std::string> LogLines(const std::string& stderrText) {
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("[", 0) == 0) lines.push_back(line);
    return lines;
}

long PeakOf(const std::string& wav, double from, double to) {
    long peak = 0;
    // This assumes a 44-byte header and 16-bit stereo at 44100 Hz, which is 4 bytes per frame;
    // from = 1.0 gives byte 176444. Both channels are scanned as little-endian samples.
    const auto first = static_cast<std::size_t>(from * 44100) * 4 + 44;
    const auto last = std::min(wav.size(), static_cast<std::size_t>(to * 44100) * 4 + 44);
    for (std::size_t i = first; i + 1 < last; i += 2)
        peak = std::max<long>(
            peak, std::abs(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[i]) |
                                                     static_cast<std::uint8_t>(wav[i + 1]) << 8)));
    return peak;
}

std::string PngOf(int width, int height, const std::vector<std::uint32_t>& argb) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    for (std::uint32_t v : argb) {
        // ARGB is reordered to RGBA bytes, so 0xFF305030 becomes 30 50 30 FF.
        rgba.push_back(static_cast<std::uint8_t>(v >> 16));
        rgba.push_back(static_cast<std::uint8_t>(v >> 8));
        rgba.push_back(static_cast<std::uint8_t>(v));
        rgba.push_back(static_cast<std::uint8_t>(v >> 24));
    }
    auto png = EncodePng(width, height, rgba.data(), PngSamples::Rgba);
    // A failed encoding yields an empty string.
    return png ? std::string(png->begin(), png->end()) : std::string();
}

std::string SolidPng(int width, int height, std::uint32_t argb) {
    return PngOf(width, height,
                 std::vector<std::uint32_t>(static_cast<size_t>(width) * height, argb));
}

std::string FigurePng(std::uint32_t rgb, int left, int right, int top) {
    std::vector<std::uint32_t> pixels(512u * 600u, 0);
    // The figure is opaque in columns [left, right) from row top to the bottom; every other pixel
    // is transparent.
    for (int y = top; y < 600; ++y)
        for (int x = left; x < right; ++x)
            pixels[static_cast<size_t>(y) * 512 + x] = 0xFF000000u | rgb;
    return PngOf(512, 600, pixels);
}

std::uint32_t Screenshot::At(int x, int y) const {
    // 0xFFFFFFFF cannot be a 24-bit colour, so outside the picture, or with no picture at all, At
    // never matches a real pixel.
    if (x < 0 || y < 0 || x >= width || y >= height || rgb.empty()) return 0xFFFFFFFFu;
    const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

Screenshot ReadScreenshot(const std::filesystem::path& path) {
    Screenshot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A failed read returns the screenshot with no pixels, so At gives 0xFFFFFFFF.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
    // Asking libpng for 8-bit RGB gives the 3 bytes per pixel that At indexes.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return shot;
    }
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb = std::move(pixels);
    return shot;
}

RowSpan WhiteTextRows(const Screenshot& shot, int left, int top, int right, int bottom) {
    RowSpan rows;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t c = shot.At(x, y);
            // The 0xFFFFFFFF sentinel is skipped first because its channels would otherwise pass
            // the 0xC0 test as white.
            if (c == 0xFFFFFFFFu || (c >> 16 & 0xFF) < 0xC0 || (c >> 8 & 0xFF) < 0xC0 ||
                (c & 0xFF) < 0xC0)
                continue;
            if (rows.first < 0) rows.first = y;
            rows.last = y;
            // One pixel with all channels at 0xC0 or above marks the row, so the scan moves to the
            // next row.
            break;
        }
    }
    return rows;
}
