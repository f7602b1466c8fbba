/*
 * Tests the PNG readers of CImage32 and CImage16, the PngDecoder steps beneath them, and the
 * create, fill and copy operations of both picture buffers. Files of the PNG test suite are sorted
 * into four groups. Decoded files are compared sample by sample against libpng's simplified
 * reader, run on a copy stripped of chunks that change colour. Files made with libpng's writers
 * check byte layout, size limits and truncation. The PngSources tests each set up and enter a
 * temporary directory to load loose files and package entries, and a census test keeps the four
 * groups in step with the files on disk.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngReader.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The PNG test suite, grouped by what the readers must do with each file.
// 8-bit RGB and RGBA: decoded by the 32-bit reader.
const char* const kRgb8Files[] = {
    "basi2c08", "basi6a08", "basn2c08", "basn6a08", "bgan6a08", "bgwn6a08", "ccwn2c08", "cdfn2c08",
    "cdhn2c08", "cdsn2c08", "cdun2c08", "cs5n2c08", "cs8n2c08", "exif2c08", "f00n2c08", "f01n2c08",
    "f02n2c08", "f03n2c08", "f04n2c08", "g03n2c08", "g04n2c08", "g05n2c08", "g07n2c08", "g10n2c08",
    "g25n2c08", "pp0n6a08", "tbrn2c08", "tp0n2c08", "z00n2c08", "z03n2c08", "z06n2c08", "z09n2c08",
};
// 16-bit greyscale: decoded by the raw 16-bit reader.
const char* const kGrey16Files[] = {
    "basi0g16", "basn0g16", "g03n0g16", "g04n0g16", "g05n0g16", "g07n0g16", "g10n0g16",
    "g25n0g16", "oi1n0g16", "oi2n0g16", "oi4n0g16", "oi9n0g16", "tbwn0g16",
};
// Valid files of every other colour type and depth: refused by both readers.
const char* const kOtherFiles[] = {
    "basi0g01", "basi0g02", "basi0g04", "basi0g08", "basi2c16", "basi3p01", "basi3p02", "basi3p04",
    "basi3p08", "basi4a08", "basi4a16", "basi6a16", "basn0g01", "basn0g02", "basn0g04", "basn0g08",
    "basn2c16", "basn3p01", "basn3p02", "basn3p04", "basn3p08", "basn4a08", "basn4a16", "basn6a16",
    "bgai4a08", "bgai4a16", "bgan6a16", "bgbn4a08", "bggn4a16", "bgyn6a16", "ccwn3p08", "ch1n3p04",
    "ch2n3p08", "cm0n0g04", "cm7n0g04", "cm9n0g04", "cs3n2c16", "cs3n3p08", "cs5n3p08", "cs8n3p08",
    "ct0n0g04", "ct1n0g04", "cten0g04", "ctfn0g04", "ctgn0g04", "cthn0g04", "ctjn0g04", "ctzn0g04",
    "f00n0g08", "f01n0g08", "f02n0g08", "f03n0g08", "f04n0g08", "f99n0g04", "g03n3p04", "g04n3p04",
    "g05n3p04", "g07n3p04", "g10n3p04", "g25n3p04", "oi1n2c16", "oi2n2c16", "oi4n2c16", "oi9n2c16",
    "pp0n2c16", "ps1n0g08", "ps1n2c16", "ps2n0g08", "ps2n2c16", "s01i3p01", "s01n3p01", "s02i3p01",
    "s02n3p01", "s03i3p01", "s03n3p01", "s04i3p01", "s04n3p01", "s05i3p02", "s05n3p02", "s06i3p02",
    "s06n3p02", "s07i3p02", "s07n3p02", "s08i3p02", "s08n3p02", "s09i3p02", "s09n3p02", "s32i3p04",
    "s32n3p04", "s33i3p04", "s33n3p04", "s34i3p04", "s34n3p04", "s35i3p04", "s35n3p04", "s36i3p04",
    "s36n3p04", "s37i3p04", "s37n3p04", "s38i3p04", "s38n3p04", "s39i3p04", "s39n3p04", "s40i3p04",
    "s40n3p04", "tbbn0g04", "tbbn2c16", "tbbn3p08", "tbgn2c16", "tbgn3p08", "tbwn3p08", "tbyn3p08",
    "tm3n3p02", "tp0n0g08", "tp0n3p08", "tp1n3p08",
};
// Deliberately damaged files.
const char* const kCorruptFiles[] = {
    "xc1n0g08", "xc9n2c08", "xcrn0g04", "xcsn0g01", "xd0n2c08", "xd3n2c08", "xd9n2c08",
    "xdtn0g01", "xhdn0g08", "xlfn0g04", "xs1n0g01", "xs2n0g01", "xs4n0g01", "xs7n0g01",
};

// The suite's files live in a pngsuite folder under the shared test data directory.
fs::path SuiteDir() {
    return testsupport::DataDir() / "pngsuite";
}

Bytes ReadSuiteFile(const std::string& name) {
    // Group entries are bare stems; the .png extension is appended here.
    std::string text = testsupport::ReadFile(SuiteDir() / (name + ".png"));
    return Bytes(text.begin(), text.end());
}

// The file without the chunks that would make libpng's simplified reader
// change sample values (gamma, colour space, transparency, significant
// bits): what is left decodes to the samples as stored.
Bytes WithoutColourChunks(const Bytes& png) {
    // These chunk types alter decoded samples in the simplified reader; every other chunk,
    // including IHDR, IDAT and IEND, is copied through.
    static const std::set<std::string> kDrop = {"gAMA", "cHRM", "sRGB", "iCCP", "tRNS", "sBIT"};
    // The eight signature bytes start the copy; chunks begin at offset 8.
    Bytes out(png.begin(), png.begin() + 8);
    std::size_t pos = 8;
    // Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte CRC, so 12 bytes is the
    // smallest chunk; a tail shorter than that is dropped.
    while (pos + 12 <= png.size()) {
        // The length is big-endian: bytes 00 00 00 0d give 13, the size of IHDR's data.
        std::size_t length = (std::size_t{png[pos]} << 24) | (std::size_t{png[pos + 1]} << 16) |
                             (std::size_t{png[pos + 2]} << 8) | png[pos + 3];
        std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos) + 4,
                         png.begin() + static_cast<std::ptrdiff_t>(pos) + 8);
        // For IHDR at pos 8 with length 13, end is 8 + 12 + 13 = 33, the start of the next chunk.
        // A stated length running past the buffer is clipped to its end, which also ends the loop.
        std::size_t end = std::min(png.size(), pos + 12 + length);
        // Kept chunks are copied whole, CRC included, so the result stays a well-formed PNG.
        if (!kDrop.count(type)) out.insert(out.end(), png.begin() + pos, png.begin() + end);
        pos = end;
    }
    return out;
}

// A second decoder for comparison: libpng's simplified reading interface.
struct Reference {
    // Zero width and height mark a failed reference decode, which has already been reported with
    // ADD_FAILURE.
    int width = 0;
    int height = 0;
    Bytes samples;  // in the requested format, rows packed
};

// Decodes the stripped copy in the given simplified-API format. On failure it records a non-fatal
// test failure and returns an empty Reference, so the callers' size checks fail as well.
Reference DecodeReference(const Bytes& png, png_uint_32 format) {
    Bytes plain = WithoutColourChunks(png);
    // The simplified API needs the control struct zeroed and its version set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Reference ref;
    // begin_read parses only the header, filling in width, height and the file's own format.
    if (!png_image_begin_read_from_memory(&image, plain.data(), plain.size())) {
        ADD_FAILURE() << "reference decoder: " << image.message;
        return ref;
    }
    // Setting format after the header asks libpng to convert to the caller's layout, such as RGBA
    // or 16-bit linear grey.
    image.format = format;
    // PNG_IMAGE_SIZE uses the format just set, so a 32 x 32 picture read as RGBA needs 32 * 32 * 4
    // = 4096 bytes.
    ref.samples.resize(PNG_IMAGE_SIZE(image));
    // A row stride of zero means tightly packed rows, matching the samples buffer.
    if (!png_image_finish_read(&image, nullptr, ref.samples.data(), 0, nullptr)) {
        ADD_FAILURE() << "reference decoder: " << image.message;
        png_image_free(&image);
        return ref;
    }
    ref.width = static_cast<int>(image.width);
    ref.height = static_cast<int>(image.height);
    return ref;
}

// A PNG written by libpng's simplified writing interface from packed
// samples (8-bit RGB/RGBA, or 16-bit linear grey stored as is).
Bytes EncodePng(int width, int height, png_uint_32 format, const void* samples) {
    // Writes in two passes: the first, given a null buffer, only reports the needed size, and the
    // second fills a buffer of that size.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    // With a null memory pointer, the call only stores the compressed size in size.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples, 0, nullptr));
    Bytes out(size);
    // A zero row stride reads the samples as packed rows, and the zero conversion flag keeps
    // 16-bit linear samples as they are.
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, samples, 0, nullptr))
        << image.message;
    // The second pass sets size to the bytes actually written, and the resize keeps exactly those.
    out.resize(size);
    return out;
}

// Write callback: libpng's io pointer is the output vector passed to png_set_write_fn, and each
// written block is appended to it.
void AppendToVector(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Flush callback; the output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// Signature, header and the first image data chunks (rows of noise, which
// do not compress away) of an 8-bit RGB picture of that size: enough for the
// header step, far too little for the image. row must hold 3 * width bytes.
// Holds nothing with a destructor, as libpng may jump out of it.
bool WriteHeaderAndFirstRows(Bytes* out, png_uint_32 width, png_uint_32 height, png_bytep row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; the structs are destroyed and false is returned,
    // which the caller asserts against.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, &AppendToVector, &FlushNothing);
    // A 256-byte compression buffer makes libpng emit an IDAT chunk once a little compressed data
    // exists, so only a few rows are needed.
    png_set_compression_buffer_size(png, 256);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Writes the signature and IHDR; the output size afterwards marks where image data begins.
    png_write_info(png, info);
    const std::size_t headerSize = out->size();
    std::uint32_t noise = 12345;
    // Rows are written only until the first IDAT bytes appear, so the output stops far short of
    // the full image and holds no end chunk.
    for (png_uint_32 y = 0; y < height && out->size() == headerSize; ++y) {
        for (png_uint_32 i = 0; i < width * 3; ++i) {
            // A linear congruential step with a fixed seed makes every run produce the same noise;
            // the top byte becomes the sample.
            noise = noise * 1664525u + 1013904223u;
            row[i] = static_cast<png_byte>(noise >> 24);
        }
        png_write_row(png, row);
    }
    // The struct is destroyed without png_write_end, leaving the file unfinished, as the size
    // tests want.
    png_destroy_write_struct(&png, &info);
    return true;
}

// Pixel (x, y) of a 32-bit picture as its bytes blue, green, red, alpha.
std::string Bgra(const CImage32& image, int x, int y) {
    // The offset is (y * width + x) * 4 with no row padding: pixel (5, 17) of a 32-wide picture
    // starts at byte (17 * 32 + 5) * 4 = 2196.
    const std::uint8_t* p = image.Pixels() + (static_cast<std::size_t>(y) * image.Width() + x) * 4;
    char text[9];
    // Eight hex digits plus the terminator fill the nine-byte buffer.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return text;
}

// Reads a 16-bit pixel as little-endian: bytes 12 34 give 0x3412.
std::uint16_t Pixel16(const CImage16& image, int x, int y) {
    const std::uint8_t* p = image.Pixels() + (static_cast<std::size_t>(y) * image.Width() + x) * 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Names each parameterised test after its suite file, so a failure shows which file caused it.
std::string FileName(const testing::TestParamInfo<const char*>& info) {
    return info.param;
}

// Every reader over memory, with the picture left empty on failure.
void ExpectRefusedByAll(const Bytes& png) {
    // Fresh pictures ensure the null-pixel and zero-width checks test the failed load itself.
    CImage32 image32;
    CImage16 image16;
    EXPECT_EQ(image32.LoadPngFromMemory(png), kImageRefused);
    EXPECT_EQ(image16.LoadRawPngFromMemory(png), kImageRefused);
    EXPECT_EQ(image32.Pixels(), nullptr);
    EXPECT_EQ(image32.Width(), 0);
    EXPECT_EQ(image16.Pixels(), nullptr);
}

class PngSuiteRgb8 : public testing::TestWithParam<const char*> {};

TEST_P(PngSuiteRgb8, DecodesToTheStoredSamplesAsBgra) {
    Bytes png = ReadSuiteFile(GetParam());
    // Both decoders start from the same bytes, but the reference decodes the stripped copy.
    Reference ref = DecodeReference(png, PNG_FORMAT_RGBA);
    CImage32 image;
    ASSERT_EQ(image.LoadPngFromMemory(png), kImageOk);
    ASSERT_EQ(image.Width(), ref.width);
    ASSERT_EQ(image.Height(), ref.height);
    // Four bytes per pixel and no row padding let the loop below walk the picture as one flat
    // array.
    ASSERT_EQ(image.ByteSize(), ref.width * ref.height * 4);
    // RGB files are opaque whatever their transparency chunk says; the
    // reference sees none, as its colour chunks are stripped.
    for (std::size_t i = 0; i < ref.samples.size(); i += 4) {
        const std::uint8_t* got = image.Pixels() + i;
        const std::uint8_t* want = ref.samples.data() + i;
        // The reader stores blue, green, red, alpha, so red and blue are swapped relative to the
        // RGBA reference.
        ASSERT_TRUE(got[0] == want[2] && got[1] == want[1] && got[2] == want[0] &&
                    got[3] == want[3])
            << "pixel " << i / 4;
    }
}

TEST_P(PngSuiteRgb8, IsRefusedByTheRaw16BitReader) {
    // An 8-bit colour file must be refused by the reader that keeps raw 16-bit samples, with no
    // pixels left behind.
    CImage16 image;
    EXPECT_EQ(image.LoadRawPngFromMemory(ReadSuiteFile(GetParam())), kImageRefused);
    EXPECT_EQ(image.Pixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Suite, PngSuiteRgb8, testing::ValuesIn(kRgb8Files), FileName);

class PngSuiteGrey16 : public testing::TestWithParam<const char*> {};

TEST_P(PngSuiteGrey16, KeepsEachSamplesBytesInFileOrder) {
    Bytes png = ReadSuiteFile(GetParam());
    // LINEAR_Y keeps 16-bit samples in native byte order, and with the colour chunks gone they are
    // the stored values unchanged.
    Reference ref = DecodeReference(png, PNG_FORMAT_LINEAR_Y);
    CImage16 image;
    ASSERT_EQ(image.LoadRawPngFromMemory(png), kImageOk);
    ASSERT_EQ(image.Width(), ref.width);
    ASSERT_EQ(image.Height(), ref.height);
    ASSERT_EQ(image.ByteSize(), ref.width * ref.height * 2);
    // Sample value V (bytes V >> 8, V & 0xFF in the file) reads back as the
    // little-endian pixel with those two bytes swapped.
    std::vector<std::uint16_t> samples(ref.samples.size() / 2);
    // memcpy moves the reference bytes into 16-bit values without alignment or aliasing concerns.
    std::memcpy(samples.data(), ref.samples.data(), ref.samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(ref.width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(ref.width));
        // For example, stored bytes 12 34 are sample 0x1234. The reader keeps them in file order,
        // which reads back little-endian as 0x3412, the byte swap of the sample.
        const auto swapped = static_cast<std::uint16_t>((samples[i] >> 8) | (samples[i] << 8));
        ASSERT_EQ(Pixel16(image, x, y), swapped) << "pixel " << i;
    }
}

TEST_P(PngSuiteGrey16, IsRefusedByThe32BitReader) {
    // A 16-bit grey file has no 8-bit colour samples, so the 32-bit reader must refuse it and
    // leave no pixels.
    CImage32 image;
    EXPECT_EQ(image.LoadPngFromMemory(ReadSuiteFile(GetParam())), kImageRefused);
    EXPECT_EQ(image.Pixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Suite, PngSuiteGrey16, testing::ValuesIn(kGrey16Files), FileName);

class PngSuiteOther : public testing::TestWithParam<const char*> {};
TEST_P(PngSuiteOther, IsRefusedByBothReaders) {
    // Valid files of any other colour type or depth must be refused by both readers, leaving both
    // pictures empty.
    ExpectRefusedByAll(ReadSuiteFile(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Suite, PngSuiteOther, testing::ValuesIn(kOtherFiles), FileName);

class PngSuiteCorrupt : public testing::TestWithParam<const char*> {};
TEST_P(PngSuiteCorrupt, IsRefusedByBothReaders) {
    // Damaged files must fail in both readers rather than yield a partial picture.
    ExpectRefusedByAll(ReadSuiteFile(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Suite, PngSuiteCorrupt, testing::ValuesIn(kCorruptFiles), FileName);

TEST(PngSuite, EveryFileIsInExactlyOneGroup) {
    // A multiset keeps duplicate names, so the count check below can catch a name listed twice,
    // whether in one group or in two.
    std::multiset<std::string> listed;
    using Group = std::span<const char* const>;
    for (Group group :
         {Group(kRgb8Files), Group(kGrey16Files), Group(kOtherFiles), Group(kCorruptFiles)})
        for (const char* name : group) listed.insert(name);
    std::set<std::string> onDisk;
    // Only .png entries count, compared by stem, since the groups list bare names.
    for (const auto& entry : fs::directory_iterator(SuiteDir()))
        if (entry.path().extension() == ".png") onDisk.insert(entry.path().stem().string());
    // Collapsing to a set compares membership: every file on disk is listed, and every listed name
    // exists.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), onDisk);
    EXPECT_EQ(listed.size(), onDisk.size()) << "a file is listed twice";
}

// Values read off the files with a separate inflate-and-unfilter decoder.
TEST(PngSuite, KnownPixels) {
    struct Case {
        const char* file;
        int x, y;
        const char* bgra;
    };
    const Case cases[] = {
        {"basn2c08", 0, 0, "ffffffff"},  {"basn2c08", 31, 0, "e0ffffff"},
        {"basn2c08", 5, 17, "ffffdaff"}, {"basn2c08", 31, 31, "000000ff"},
        {"basn6a08", 0, 0, "0800ff00"},  {"basn6a08", 31, 0, "0800ffff"},
        {"basn6a08", 5, 17, "1fff0429"}, {"basn6a08", 31, 31, "ff2000ff"},
        {"f04n2c08", 13, 7, "37e5ffff"}, {"f04n2c08", 31, 31, "ff2000ff"},
    };
    // Each case loads its file afresh; expected values are blue-green-red-alpha hex strings in the
    // form Bgra produces.
    for (const Case& c : cases) {
        CImage32 image;
        ASSERT_EQ(image.LoadPngFromMemory(ReadSuiteFile(c.file)), kImageOk) << c.file;
        EXPECT_EQ(Bgra(image, c.x, c.y), c.bgra) << c.file << " (" << c.x << ", " << c.y << ")";
    }
    CImage16 grey;
    ASSERT_EQ(grey.LoadRawPngFromMemory(ReadSuiteFile("basn0g16")), kImageOk);
    EXPECT_EQ(Pixel16(grey, 7, 3), 0x0045);    // stored as 45 00
    EXPECT_EQ(Pixel16(grey, 31, 31), 0xff00);  // stored as 00 ff
}

TEST(PngSuite, InterlacedFilesMatchTheirPlainTwins) {
    // The interlaced and plain forms of the same picture must decode to identical buffers, showing
    // that the readers fully undo interlacing.
    for (const char* base : {"2c08", "6a08"}) {
        CImage32 plain, interlaced;
        ASSERT_EQ(plain.LoadPngFromMemory(ReadSuiteFile(std::string("basn") + base)), kImageOk);
        ASSERT_EQ(interlaced.LoadPngFromMemory(ReadSuiteFile(std::string("basi") + base)),
                  kImageOk);
        // The comparison uses the plain picture's byte size; both files of each pair hold a
        // picture of the same size.
        EXPECT_EQ(0, std::memcmp(plain.Pixels(), interlaced.Pixels(),
                                 static_cast<std::size_t>(plain.ByteSize())))
            << base;
    }
    CImage16 plain, interlaced;
    ASSERT_EQ(plain.LoadRawPngFromMemory(ReadSuiteFile("basn0g16")), kImageOk);
    ASSERT_EQ(interlaced.LoadRawPngFromMemory(ReadSuiteFile("basi0g16")), kImageOk);
    EXPECT_EQ(0, std::memcmp(plain.Pixels(), interlaced.Pixels(),
                             static_cast<std::size_t>(plain.ByteSize())));
}

TEST(PngLayout, RgbaPixelIsStoredBlueGreenRedAlpha) {
    // A one-pixel RGBA file shows the storage order: red 11, green 22, blue 33 and alpha 44 come
    // back as 33 22 11 44.
    const std::uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44};
    CImage32 image;
    ASSERT_EQ(image.LoadPngFromMemory(EncodePng(1, 1, PNG_FORMAT_RGBA, rgba)), kImageOk);
    EXPECT_EQ(Bgra(image, 0, 0), "33221144");
}

TEST(PngLayout, FullScreenRgbPictureIsOpaque) {
    // A large RGB picture with no alpha channel must gain alpha ff on every pixel.
    const int width = 800, height = 600;
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 2400);
    CImage32 image;
    ASSERT_EQ(image.LoadPngFromMemory(EncodePng(width, height, PNG_FORMAT_RGB, rgb.data())),
              kImageOk);
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), height);
    for (std::size_t p = 0; p < rgb.size() / 3; ++p) {
        const std::uint8_t* got = image.Pixels() + p * 4;
        // Channels are checked in swapped order, with opaque alpha.
        ASSERT_TRUE(got[0] == rgb[p * 3 + 2] && got[1] == rgb[p * 3 + 1] && got[2] == rgb[p * 3] &&
                    got[3] == 0xff)
            << "pixel " << p;
    }
}

TEST(PngLayout, SixteenBitSampleBytesBecomeLittleEndianA4R4G4B4) {
    // Samples 0x1234 and 0xabcd are stored as bytes 12 34 and ab cd.
    const std::uint16_t grey[] = {0x1234, 0xabcd};
    CImage16 image;
    ASSERT_EQ(image.LoadRawPngFromMemory(EncodePng(2, 1, PNG_FORMAT_LINEAR_Y, grey)), kImageOk);
    EXPECT_EQ(Pixel16(image, 0, 0), 0x3412);  // alpha 3, red 4, green 1, blue 2
    EXPECT_EQ(Pixel16(image, 1, 0), 0xcdab);
}

TEST(PngDamage, EveryCutOfAGoodFileIsRefused) {
    // Each good file cut at fixed points must be refused by both readers and never partly decoded.
    for (const char* name : {"basn6a08", "basn0g16", "basi2c08"}) {
        const Bytes png = ReadSuiteFile(name);
        // Empty, inside the signature, after it, inside the header, inside
        // the image data, and short of the end chunk.
        const std::size_t cuts[] = {
            0, 1, 7, 8, 20, 33, png.size() / 2, png.size() - 12, png.size() - 1};
        // For a file of n bytes, cutting at n - 12 removes exactly the IEND chunk, which has no
        // data, and cutting at n - 1 breaks its CRC.
        for (std::size_t cut : cuts) {
            // SCOPED_TRACE adds the file and cut to any failure raised inside ExpectRefusedByAll.
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            ExpectRefusedByAll(Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(cut)));
        }
    }
}

TEST(PngDamage, ZeroLengthBufferIsRefused) {
    CImage32 image32;
    CImage16 image16;
    // An empty argument built from {} must be refused by both readers.
    EXPECT_EQ(image32.LoadPngFromMemory({}), kImageRefused);
    EXPECT_EQ(image16.LoadRawPngFromMemory({}), kImageRefused);
}

TEST(PngDamage, FailedLoadEmptiesAPictureAndLogsTheReason) {
    // A picture that has loaded once must be empty after a later failed load, and exactly one log
    // line naming the failing method must be written.
    CImage32 image;
    ASSERT_EQ(image.LoadPngFromMemory(ReadSuiteFile("basn6a08")), kImageOk);
    // Clearing the global log first means the count below sees only the failed load's messages.
    app::gLog.Clear();
    EXPECT_EQ(image.LoadPngFromMemory(ReadSuiteFile("xcsn0g01")), kImageRefused);
    EXPECT_EQ(image.Pixels(), nullptr);
    EXPECT_EQ(image.Width(), 0);
    // Exactly one line is expected, so further messages from the same failure would break this
    // check.
    ASSERT_EQ(app::gLog.Lines().size(), 1u);
    EXPECT_NE(app::gLog.Lines()[0].find("CImage32::LoadPngFromMemory"), std::string::npos);
}

TEST(PngDamage, OversizedHeadersAreRefusedBeforeDecoding) {
    struct Case {
        png_uint_32 width, height;
        bool accepted;
    };
    // Over the side limit, over the pixel limit, and a large one just inside.
    const Case cases[] = {
        {20000, 1, false}, {1, 20000, false}, {4097, 4096, false}, {4096, 4096, true}};
    // 4096 x 4096 is 16777216 pixels and is accepted. 4097 x 4096 adds one column and is refused,
    // and 20000 on either side is refused even when the other side is 1.
    for (const Case& c : cases) {
        Bytes header;
        // One row of 20000 RGB pixels needs 60000 bytes; the buffer lives here because the writer
        // may jump out and must hold nothing with a destructor.
        Bytes row(std::size_t{c.width} * 3);
        ASSERT_TRUE(WriteHeaderAndFirstRows(&header, c.width, c.height, row.data()));
        // PngDecoder is used directly, so the header step's verdict is seen apart from the image
        // step; Why supplies its reason for the failure message.
        PngDecoder decoder(header);
        EXPECT_EQ(decoder.ReadHeader(), c.accepted)
            << c.width << " x " << c.height << ": " << decoder.Why();
        // Even the accepted size must fail in the full readers, since the image data stops after
        // the first rows.
        ExpectRefusedByAll(header);
    }
}

// The decoder steps must run in order: ReadImage before ReadHeader fails, and once ReadImage has
// failed it keeps failing.
TEST(PngDecoderSteps, ImageBeforeHeaderOrAfterFailureIsRefused) {
    const Bytes png = ReadSuiteFile("basn6a08");
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    std::vector<std::uint8_t*> rows(32);
    // 32 rows of 128 bytes, since a 32-pixel row takes four bytes per pixel.
    for (int i = 0; i < 32; ++i) rows[static_cast<std::size_t>(i)] = pixels.data() + i * 128;
    PngDecoder early(png);
    EXPECT_FALSE(early.ReadImage(rows.data(), 128));

    // A row size that does not match the decoded rows is refused, not overrun.
    PngDecoder mismatched(png);
    ASSERT_TRUE(mismatched.ReadHeader());
    mismatched.KeepSamples();
    // Half the row size is refused. The next call, with the full size, must still fail because the
    // decoder stays failed.
    EXPECT_FALSE(mismatched.ReadImage(rows.data(), 64));
    EXPECT_FALSE(mismatched.ReadImage(rows.data(), 128));
}

// Loose files and package entries go through the same decoder; these check
// how the bytes are found.
class PngSources : public testing::Test {
  protected:
    // Writes a loose copy under Data/Sys and a package holding a good 32-bit entry, a good 16-bit
    // entry and a damaged one. It then decodes the same bytes from memory as the expected
    // pictures.
    void SetUp() override {
        fs::create_directories(dir_ / "Data" / "Sys");
        testsupport::WriteFile(dir_ / "Data" / "Sys" / "Logo.png",
                               testsupport::ReadFile(SuiteDir() / "basn6a08.png"));
        PackWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Add("SYSTEM\\LOGO.PNG", ReadSuiteFile("basn6a08"), &error)) << error;
        ASSERT_TRUE(writer.Add("TEXTBOX\\TABLE.PNG", ReadSuiteFile("basn0g16"), &error)) << error;
        ASSERT_TRUE(writer.Add("TEXTBOX\\BROKEN.PNG", ReadSuiteFile("xdtn0g01"), &error)) << error;
        ASSERT_TRUE(writer.WriteFile(dir_ / "test.pkd", &error)) << error;
        // The package is opened by a relative name, which resolves because cwd_ has already moved
        // into the temporary directory.
        ASSERT_TRUE(pack_.Open("test.pkd"));
        ASSERT_EQ(expected32_.LoadPngFromMemory(ReadSuiteFile("basn6a08")), kImageOk);
        ASSERT_EQ(expected16_.LoadRawPngFromMemory(ReadSuiteFile("basn0g16")), kImageOk);
    }

    // Dimensions are compared first, so the memcmp length fits both buffers.
    static bool SamePixels(const CImage32& a, const CImage32& b) {
        return a.Width() == b.Width() && a.Height() == b.Height() &&
               std::memcmp(a.Pixels(), b.Pixels(), static_cast<std::size_t>(a.ByteSize())) == 0;
    }

    // Members are built in order, so the directory exists before cwd_ enters it. In reverse order,
    // cwd_ is destroyed first and leaves the directory before it is removed.
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    PackArchive pack_;
    CImage32 expected32_;
    CImage16 expected16_;
};

TEST_F(PngSources, LooseFileIsFoundByBackslashPathInAnyCase) {
    CImage32 image;
    // The path uses backslashes and differs in case from Data/Sys/Logo.png in every part, yet must
    // find that file.
    ASSERT_EQ(image.LoadPngFromFile("DATA\\sys\\logo.PNG"), kImageOk);
    EXPECT_TRUE(SamePixels(image, expected32_));
}

TEST_F(PngSources, MissingOrEscapingLooseFileIsRefused) {
    // A missing file, a path that climbs above the working directory, an empty name and a
    // directory name must each be refused.
    for (const char* name : {"DATA\\SYS\\none.png", "..\\logo.png", "", "DATA\\SYS"}) {
        CImage32 image;
        EXPECT_EQ(image.LoadPngFromFile(name), kImageRefused) << name;
    }
}

TEST_F(PngSources, PackageEntriesDecodeLikeTheirBytes) {
    CImage32 image32;
    // The entry was added as SYSTEM\LOGO.PNG, so this lower-case name must match it regardless of
    // case.
    ASSERT_EQ(image32.LoadPngFromPack("system\\logo.png", &pack_), kImageOk);
    EXPECT_TRUE(SamePixels(image32, expected32_));
    CImage16 image16;
    ASSERT_EQ(image16.LoadRawPngFromPack("TEXTBOX\\TABLE.PNG", &pack_), kImageOk);
    ASSERT_EQ(image16.ByteSize(), expected16_.ByteSize());
    EXPECT_EQ(0, std::memcmp(image16.Pixels(), expected16_.Pixels(),
                             static_cast<std::size_t>(image16.ByteSize())));
}

TEST_F(PngSources, MissingOrUnusableEntriesAreRefused) {
    CImage32 image32;
    CImage16 image16;
    // The refusals cover a missing entry, a null package, a damaged entry, and each reader given
    // the other reader's kind of file.
    EXPECT_EQ(image32.LoadPngFromPack("SYSTEM\\NONE.PNG", &pack_), kImageRefused);
    EXPECT_EQ(image32.LoadPngFromPack("SYSTEM\\LOGO.PNG", nullptr), kImageRefused);
    EXPECT_EQ(image32.LoadPngFromPack("TEXTBOX\\BROKEN.PNG", &pack_), kImageRefused);
    EXPECT_EQ(image32.LoadPngFromPack("TEXTBOX\\TABLE.PNG", &pack_), kImageRefused);
    EXPECT_EQ(image16.LoadRawPngFromPack("SYSTEM\\LOGO.PNG", &pack_), kImageRefused);
    EXPECT_EQ(image16.LoadRawPngFromPack("TEXTBOX\\NONE.PNG", &pack_), kImageRefused);
    EXPECT_EQ(image16.LoadRawPngFromPack("TEXTBOX\\TABLE.PNG", nullptr), kImageRefused);
}

TEST(CImage32Buffer, CreateGivesZeroedPixelsAndRefusesBadSizes) {
    CImage32 image;
    // 3 x 2 pixels at four bytes each is 24 bytes.
    ASSERT_TRUE(image.Create(3, 2));
    EXPECT_EQ(image.ByteSize(), 24);
    EXPECT_EQ(image.BitsPerPixel(), 32);
    EXPECT_TRUE(std::all_of(image.Pixels(), image.Pixels() + 24, [](auto b) { return b == 0; }));
    // Negative sides must fail, and so must 65536 x 65536, whose byte count of 2^34 is beyond a
    // 32-bit int. A failed Create also leaves the picture empty, dropping the earlier 3 x 2
    // buffer.
    for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {65536, 65536}}) {
        EXPECT_FALSE(image.Create(w, h)) << w << " x " << h;
        EXPECT_EQ(image.Pixels(), nullptr);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.ByteSize(), 0);
    }
    // Release may be called again on an already released picture, leaving height zero.
    image.Release();
    image.Release();
    EXPECT_EQ(image.Height(), 0);
}

TEST(CImage32Buffer, FillWritesLittleEndianArgb) {
    CImage32 image;
    ASSERT_TRUE(image.Create(2, 2));
    // Fill takes a 32-bit ARGB value; stored little-endian its bytes are 33 22 11 80, blue first.
    image.Fill(0x80112233);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Bgra(image, x, y), "33221180");
}

// The fill copies what it has written after itself: every size gets every
// pixel, and nothing past the picture is written.
TEST(CImage32Buffer, FillReachesEveryPixelAndNoFurther) {
    // These sizes hold 1, 3, 15, 221 and 33667 pixels, so the self-copy must end exactly at the
    // last pixel for many uneven counts.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {5, 3}, {17, 13}, {257, 131}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        CImage32 image;
        ASSERT_TRUE(image.Create(w, h));
        image.Fill(0x80112233);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) wrong += Bgra(image, x, y) == "33221180" ? 0 : 1;
        EXPECT_EQ(wrong, 0);
        // Reads one byte past the pixels, which the picture must provide and the fill must leave
        // zero; ByteSize is 4 * w * h.
        EXPECT_EQ(image.Pixels()[image.ByteSize()], 0) << "the spare byte after the pixels";
    }
}

class CopyRectTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(source_.Create(4, 4));
        // Only the first byte of each pixel is marked, with 1 to 16 in row order; the other bytes
        // stay zero.
        for (int i = 0; i < 16; ++i) source_.Pixels()[i * 4] = static_cast<std::uint8_t>(i + 1);
        ASSERT_TRUE(dest_.Create(4, 4));
    }
    // The first byte of each pixel, row by row.
    static std::string Marks(const CImage32& image) {
        std::string out;
        for (int i = 0; i < image.Width() * image.Height(); ++i)
            out += static_cast<char>('a' + image.Pixels()[i * 4]);
        return out;
    }
    CImage32 source_, dest_;
};

TEST_F(CopyRectTest, CopiesTheRectangleRowByRow) {
    // The arguments are destination x, y, width, rows, then source x, y: a 2 x 2 block from (2, 1)
    // lands at (1, 2).
    dest_.CopyRect(source_, 1, 2, 2, 2, 2, 1);
    // Source pixels (2,1) (3,1) / (2,2) (3,2) hold 7 8 / 11 12.
    EXPECT_EQ(Marks(dest_),
              "aaaa"
              "aaaa"
              "ahia"
              "alma");
}

TEST_F(CopyRectTest, CopiesNothingUnlessBothRectanglesFit) {
    struct Case {
        int destX, destY, width, rows, sourceX, sourceY;
    };
    // Each rectangle sticks out by one or has a negative part; even a partly fitting rectangle
    // must copy nothing rather than be clipped.
    const Case cases[] = {
        {3, 0, 2, 1, 0, 0},   // one beyond the destination's width
        {0, 3, 1, 2, 0, 0},   // one beyond its height
        {-1, 0, 1, 1, 0, 0},  // left of it
        {0, 0, 2, 1, 3, 0},   // one beyond the source's width
        {0, 0, 1, 2, 0, 3},   // one beyond its height
        {0, 0, 1, 1, 0, -1},  // above it
        {0, 0, -1, 1, 0, 0},  // negative width
        {0, 0, 1, -1, 0, 0},  // negative rows
    };
    for (const Case& c : cases) {
        // The destination is never reset between cases, so each check also shows that the earlier
        // cases wrote nothing.
        dest_.CopyRect(source_, c.destX, c.destY, c.width, c.rows, c.sourceX, c.sourceY);
        EXPECT_EQ(Marks(dest_), std::string(16, 'a'))
            << c.destX << "," << c.destY << " " << c.width << "x" << c.rows << " from " << c.sourceX
            << "," << c.sourceY;
    }
}

TEST_F(CopyRectTest, OverlappingCopyWithinOnePictureKeepsTheSource) {
    // Rows 0 to 2 move down to rows 1 to 3, overlapping. The result must equal a copy taken from
    // the untouched source.
    source_.CopyRect(source_, 0, 1, 4, 3, 0, 0);
    EXPECT_EQ(Marks(source_),
              "bcde"
              "bcde"
              "fghi"
              "jklm");
    // Rows 1 to 3 now move up to rows 0 to 2, the other overlap direction, and again the source
    // rows must be read before they are overwritten.
    source_.CopyRect(source_, 0, 0, 4, 3, 0, 1);
    EXPECT_EQ(Marks(source_),
              "bcde"
              "fghi"
              "jklm"
              "jklm");
}

TEST(CImage16Buffer, CreateAndFillLittleEndian) {
    CImage16 image;
    ASSERT_TRUE(image.Create(3, 1));
    EXPECT_EQ(image.ByteSize(), 6);
    // 0xf0a5 is stored as bytes a5 then f0 in each pixel, as the byte check below confirms.
    image.Fill(0xf0a5);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel16(image, x, 0), 0xf0a5);
    EXPECT_EQ(image.Pixels()[0], 0xa5);
    // A negative width fails and empties the earlier 3 x 1 buffer.
    EXPECT_FALSE(image.Create(-2, 2));
    EXPECT_EQ(image.Pixels(), nullptr);
}

}  // namespace
