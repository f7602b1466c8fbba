// The thumbnail canvas and its bitmap file: the exact bytes written, the
// pixels read back, the reduction of the screen, and the damaged files that
// must be refused without reading past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "resource/Dib.h"

namespace {

// Reads a little-endian 32-bit field; the top byte is widened to unsigned first because shifting
// an int holding 0x80 or more by 24 would reach the sign bit.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Writes a little-endian 32-bit field in place; the caller keeps at + 3 inside the vector.
void Put32(std::vector<std::uint8_t>* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A thumbnail canvas whose every byte differs from its neighbours.
CDIB PatternCanvas() {
    CDIB dib;
    EXPECT_TRUE(dib.CreateCanvas(160, 120));
    // A row is 160 * 4 = 640 bytes, so i / 640 is the row number; adding it shifts each row's
    // pattern by one, making the same column differ between rows as well.
    for (std::size_t i = 0; i < dib.ByteSize(); ++i)
        dib.Bits()[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
    return dib;
}

TEST(DibTest, ThumbnailFileHasTheFixedLayoutAndReadsBackTheSamePixels) {
    testsupport::TempDir dir;
    const CDIB written = PatternCanvas();
    std::string why;
    ASSERT_TRUE(written.WriteBmp(dir / "0.bmp", &why)) << why;
    // 160 * 120 pixels at 4 bytes give 76800 pixel bytes, plus 57 bytes before them, so 76857.
    ASSERT_EQ(std::filesystem::file_size(dir / "0.bmp"), 76857u);

    const std::vector<std::uint8_t> b = written.BmpBytes();
    ASSERT_EQ(b.size(), 76857u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The size field holds 76854, three less than the file; the end of the test shows a field
    // equal to the whole file is accepted as well.
    EXPECT_EQ(Get32(b, 2), 76854u);
    EXPECT_EQ(Get32(b, 6), 0u);
    // Pixel data starts at 57: 14 bytes of file header and 40 of info header end at 54, followed
    // by three zero bytes.
    EXPECT_EQ(Get32(b, 10), 57u);
    EXPECT_EQ(Get32(b, 14), 40u);
    EXPECT_EQ(Get32(b, 18), 160u);
    EXPECT_EQ(Get32(b, 22), 120u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 32);
    // Compression, image size, resolutions, colour counts and the three bytes before the pixels
    // are all zero.
    for (std::size_t i = 30; i < 57; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_TRUE(std::equal(written.Bits(), written.Bits() + written.ByteSize(), b.begin() + 57));

    CDIB read;
    // The read is limited by kThumbnailFileMaxBytes, which must admit a 76857-byte file.
    ASSERT_TRUE(read.ReadBmp(dir / "0.bmp", resource::kThumbnailFileMaxBytes, &why)) << why;
    EXPECT_EQ(read.Width(), 160);
    EXPECT_EQ(read.Height(), 120);
    EXPECT_TRUE(std::equal(read.Bits(), read.Bits() + read.ByteSize(), written.Bits()));

    // A size field that counts the whole file is read all the same.
    std::vector<std::uint8_t> exact = b;
    Put32(&exact, 2, 76857);
    EXPECT_TRUE(read.ParseBmp(exact.data(), exact.size(), &why)) << why;
}

TEST(DibTest, DamagedFilesAreRefusedAndLeaveTheCanvasEmpty) {
    const std::vector<std::uint8_t> good = PatternCanvas().BmpBytes();
    struct Case {
        const char* name;
        // Offset of the field to change, or of the cut when value is 0xFFFFFFFF.
        std::size_t at;  // a 32-bit field changed, or a cut when value is ~0
        std::uint32_t value;
    };
    const Case cases[] = {
        {"empty", 0, 0xFFFFFFFF},
        {"shorter than the headers", 53, 0xFFFFFFFF},
        {"pixels cut short by one byte", 76856, 0xFFFFFFFF},
        {"signature", 0, 0x00004D42u + 1},
        {"header size", 14, 12},
        {"width 0", 18, 0},
        {"width too large", 18, 5000},
        {"negative height", 22, 0xFFFFFF88u},
        {"24 bits", 26, 1 | 24u << 16},
        {"two planes", 26, 2 | 32u << 16},
        {"compressed", 30, 3},
        {"offset inside the headers", 10, 20},
        {"offset past the end", 10, 0x7FFFFFF0},
        {"offset leaves too few pixels", 10, 60},
        {"height claims more rows", 22, 121},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        // A signature case keeps the upper 16 bits at offset 0 and changes only 'B','M' (0x4D42),
        // so 0x4D43 leaves "CM". A "negative height" of 0xFFFFFF88 reads as -120. Offset 60 leaves
        // 76797 pixel bytes where 76800 are needed, and 121 rows need 640 more bytes than the file
        // holds.
        if (c.value == 0xFFFFFFFF)
            bytes.resize(c.at);
        else if (c.at == 0)
            Put32(&bytes, 0, c.value | (Get32(bytes, 0) & 0xFFFF0000u));
        else
            Put32(&bytes, c.at, c.value);
        CDIB dib;
        // The canvas holds pixels before the parse, so Empty afterwards shows that a refused file
        // clears an existing canvas rather than leaving it as it was.
        ASSERT_TRUE(dib.CreateCanvas(4, 4));
        std::string why;
        EXPECT_FALSE(dib.ParseBmp(bytes.data(), bytes.size(), &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_TRUE(dib.Empty()) << c.name;
    }
}

TEST(DibTest, MissingFileAndFolderInItsPlaceAreRefused) {
    testsupport::TempDir dir;
    // A folder at the thumbnail's path must be refused like a file that cannot be read.
    std::filesystem::create_directory(dir / "3.bmp");
    CDIB dib;
    std::string why;
    EXPECT_FALSE(dib.ReadBmp(dir / "3.bmp", resource::kThumbnailFileMaxBytes, &why));
    EXPECT_FALSE(dib.ReadBmp(dir / "4.bmp", resource::kThumbnailFileMaxBytes, &why));
    // Only the second read, of a path that does not exist, must give the reason "missing".
    EXPECT_EQ(why, "missing");
    ASSERT_TRUE(PatternCanvas().BmpBytes().size() > 0);
    // Writing onto the folder must fail and leave the folder in place.
    EXPECT_FALSE(PatternCanvas().WriteBmp(dir / "3.bmp", &why));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "3.bmp"));
}

TEST(DibTest, CaptureTakesEveryFifthPixelTopRowFirst) {
    std::vector<std::uint8_t> screen(800 * 600 * 3);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // The screen is 3 bytes per pixel, red, green, blue, with row 0 first; each value is
            // truncated to 8 bits.
            std::uint8_t* p = &screen[static_cast<std::size_t>((y * 800 + x) * 3)];
            p[0] = static_cast<std::uint8_t>(x);      // red
            p[1] = static_cast<std::uint8_t>(y);      // green
            p[2] = static_cast<std::uint8_t>(x + y);  // blue
        }
    CDIB dib;
    ASSERT_TRUE(resource::CaptureThumbnail(screen, 800, 600, &dib));
    ASSERT_EQ(dib.ByteSize(), 76800u);
    for (int y : {0, 1, 119})
        for (int x : {0, 3, 159}) {
            // The thumbnail is 4 bytes per pixel, blue, green, red and a zero fourth byte, with
            // its row 0 taken from screen row 0.
            const std::uint8_t* q = dib.Bits() + (y * 160 + x) * 4;
            // Thumbnail pixel x,y comes from screen pixel 5x,5y, and the sums wrap at 8 bits: at x
            // 159, 5 * 159 = 795 stores 795 - 768 = 27.
            EXPECT_EQ(q[0], static_cast<std::uint8_t>(5 * x + 5 * y)) << x << "," << y;
            EXPECT_EQ(q[1], static_cast<std::uint8_t>(5 * y));
            EXPECT_EQ(q[2], static_cast<std::uint8_t>(5 * x));
            EXPECT_EQ(q[3], 0);
        }

    // Blank: no screen gives a black thumbnail of the same size.
    ASSERT_TRUE(resource::CaptureThumbnail({}, 0, 0, &dib));
    // A missing screen still yields the full 160 by 120 canvas, all zero bytes.
    ASSERT_EQ(dib.ByteSize(), 76800u);
    EXPECT_TRUE(std::all_of(dib.Bits(), dib.Bits() + dib.ByteSize(),
                            [](std::uint8_t v) { return v == 0; }));
}

}  // namespace
