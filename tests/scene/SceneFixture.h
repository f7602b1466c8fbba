#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RenderFixture.h"
#include "TestSupport.h"
#include "game/Adv.h"

// Picture colours of the test packages (0xAARRGGBB).
inline constexpr std::uint32_t kRed = 0xFFFF0000u;
inline constexpr std::uint32_t kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr std::uint32_t kGreen = 0xFF00FF00u;

// A character picture covers the columns kFigureLeft .. kFigureRight - 1 of
// its 512 pixels, all rows; the rest is transparent.
inline constexpr int kFigureLeft = 128;
inline constexpr int kFigureRight = 384;

// Every pixel of the pattern pictures differs from its neighbours: red is
// x mod 256, green y mod 256, blue tells the 256-pixel block.
std::uint32_t PatternPixel(int x, int y);

// An 8-bit RGBA PNG of width x height from a pixel function (0xAARRGGBB).
template <typename PixelFn>
std::vector<std::uint8_t> EncodePng(int width, int height, PixelFn pixel);
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height,
                                        const std::vector<std::uint8_t>& rgba);

// A game object with the scene layers set up on a render device of its own,
// and packages of small generated pictures: "BG\red.png", "BG\blue.png",
// "BG\white.png", "BG\pattern.png" (800 x 600) and "BG\small.png" (red,
// 100 x 40) in bg.pkd, "BG\SYSTEMgreen.png" in system.pkd,
// "CHR\girl.png" (green figure), "CHR\boy.png" (blue figure),
// "CHR\redgirl.png" (red figure) and
// "CHR\pattern.png" (512 x 600, opaque) in chr.pkd.
class SceneFixture : public RenderFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one script line: the command word picks the handler, which reads
    // its own arguments.
    void Run(std::string_view line);
    // One frame of the layers: FrameMs and FrameClock move by ms, the
    // picture is cleared to clearArgb and both layers are drawn.
    void Step(int ms, std::uint32_t clearArgb = 0xFF000000u);
    // Step, then read the picture back.
    void StepAndCapture(int ms, std::uint32_t clearArgb = 0xFF000000u);
    // Steps until the busy flag clears; the number of frames, or -1 after max.
    int FramesUntilIdle(int ms, int max = 100);

    // True when a queued log line contains the text.
    static bool Logged(std::string_view text);
    // Puts a picture on screen in the background: load and swap at once.
    void ShowBackground(const std::string& name);
    // Loads a character into a slot and shows it at a position.
    void ShowCharacter(const std::string& slot, const std::string& name, int position);

    std::unique_ptr<testsupport::TempDir> dir_;
    std::unique_ptr<CADV> adv_;
};

template <typename PixelFn>
std::vector<std::uint8_t> EncodePng(int width, int height, PixelFn pixel) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, y);
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(v >> 16);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v);
            p[3] = static_cast<std::uint8_t>(v >> 24);
        }
    }
    return EncodeRgbaPng(width, height, rgba);
}
