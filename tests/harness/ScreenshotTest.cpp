/*
 * Checks the PNG screenshot writer. A small RGB image is written to a temporary directory, decoded
 * back with the game's PNG reader and compared byte for byte. Wrong pixel counts, a zero size and
 * an unwritable path must each fail, give a reason and leave no file behind.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "harness/Screenshot.h"
#include "resource/PngReader.h"

namespace {

TEST(Screenshot, WritesAnRgbPngThatDecodesToTheSamePixels) {
    testsupport::TempDir dir;
    const int w = 7, h = 3;  // odd width: rows are not padded
    std::vector<std::uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    // The cast keeps i * 11 modulo 256, so neighbouring bytes differ and a swapped channel or
    // shifted row shows up; for example, byte 24 gets 264, which is stored as 8.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 11);
    std::string why;
    ASSERT_TRUE(harness::WritePngRgb(dir / "shot.png", w, h, rgb, &why)) << why;

    std::string file = testsupport::ReadFile(dir / "shot.png");
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    PngDecoder png(bytes);
    ASSERT_TRUE(png.ReadHeader()) << png.Why();
    EXPECT_EQ(png.Width(), w);
    EXPECT_EQ(png.Height(), h);
    EXPECT_EQ(png.ColorType(), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.BitDepth(), 8);
    png.KeepSamples();
    std::vector<std::uint8_t> out(rgb.size());
    std::vector<std::uint8_t*> rows;
    // Each row pointer starts w * 3 = 21 bytes after the previous one, so the decoded rows land in
    // the same tightly packed layout as the input.
    for (int y = 0; y < h; ++y) rows.push_back(out.data() + static_cast<size_t>(y) * w * 3);
    ASSERT_TRUE(png.ReadImage(rows.data(), static_cast<size_t>(w) * 3)) << png.Why();
    EXPECT_EQ(out, rgb) << "top row first, red green blue";
}

TEST(Screenshot, RefusesWrongSizesAndUnwritablePaths) {
    testsupport::TempDir dir;
    std::string why;
    // The buffer holds 11 bytes where 2 x 2 x 3 = 12 are needed.
    EXPECT_FALSE(harness::WritePngRgb(dir / "a.png", 2, 2, std::vector<std::uint8_t>(11), &why));
    EXPECT_FALSE(harness::WritePngRgb(dir / "a.png", 0, 2, {}, &why));
    // Neither refused call may create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
    EXPECT_FALSE(harness::WritePngRgb(dir / "no" / "such" / "a.png", 1, 1, {1, 2, 3}, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
