/*
 * Checks how textures of each pixel format sample and read back, and how creation and uploads
 * fail. Every test runs on RenderFixture; most fill a texture through MakeTexture, draw it with a
 * CSprite into device_, call Capture and compare pixels through At. Two parameterised suites run
 * tables of texels: one compares the blended colour within a tolerance, the other requires exact
 * colour and alpha. The plain tests cover refused creations, rectangle uploads, zeroed new
 * textures and a released device. Failures are recognised by return values, by -1 results and by
 * the lines gathered in app::gLog, which tests clear first so that older lines cannot satisfy a
 * check.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "app/Log.h"
#include "render/QuadBatch.h"
#include "render/Sprite.h"
#include "render/Texture.h"

namespace {

// Scans every line gathered in app::gLog for a substring, so callers match only a distinctive part
// of a message.
bool LogHas(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct FormatCase {
    const char* name;
    int format;
    std::uint32_t texel;
    std::uint32_t background;
    // The captured pixel, as plain blending would give it. For "A4R4G4B4 alpha 8" the nibble 8
    // widens to 136 and red F to 255, so over white green and blue are 255 * (255 - 136) / 255 =
    // 119.
    Rgb expected;
    // Largest per-channel difference Near accepts; 1 absorbs rounding in half-alpha blends, 0
    // demands the exact value.
    int tolerance;
};

// Each texel value drawn opaque-white over a background with normal blending,
// so the picture shows both its colour and its alpha.
const FormatCase kFormatCases[] = {
    {"A8R8G8B8 half alpha", kFormatA8R8G8B8, 0x80FF0000u, 0xFFFFFFFFu, {255, 127, 127}, 1},
    {"A8R8G8B8 opaque", kFormatA8R8G8B8, 0xFF102030u, 0xFF000000u, {0x10, 0x20, 0x30}, 0},
    {"X8R8G8B8 ignores alpha byte", kFormatX8R8G8B8, 0x00FF0000u, 0xFFFFFFFFu, {255, 0, 0}, 0},
    {"X8B8G8R8 ignores alpha byte", kFormatX8B8G8R8, 0x000000FFu, 0xFFFFFFFFu, {255, 0, 0}, 0},
    {"A4R4G4B4 opaque green", kFormatA4R4G4B4, 0xF0F0, 0xFFFFFFFFu, {0, 255, 0}, 0},
    {"A4R4G4B4 transparent", kFormatA4R4G4B4, 0x0FFF, 0xFF0000FFu, {0, 0, 255}, 0},
    {"A4R4G4B4 alpha 8", kFormatA4R4G4B4, 0x8F00, 0xFFFFFFFFu, {255, 119, 119}, 1},
    {"R5G6B5 red", kFormatR5G6B5, 0xF800, 0xFF000000u, {255, 0, 0}, 0},
    {"R5G6B5 green", kFormatR5G6B5, 0x07E0, 0xFF000000u, {0, 255, 0}, 0},
    {"R5G6B5 blue", kFormatR5G6B5, 0x001F, 0xFF000000u, {0, 0, 255}, 0},
    {"R5G6B5 middle grey", kFormatR5G6B5, 0x8410, 0xFF000000u, {132, 130, 132}, 1},
    {"A1R5G5B5 alpha clear", kFormatA1R5G5B5, 0x7C00, 0xFFFFFFFFu, {255, 255, 255}, 0},
    {"A1R5G5B5 opaque red", kFormatA1R5G5B5, 0xFC00, 0xFF000000u, {255, 0, 0}, 0},
    {"A1R5G5B5 opaque green", kFormatA1R5G5B5, 0x83E0, 0xFF000000u, {0, 255, 0}, 0},
};

// Lets gtest print a case by its name instead of dumping its bytes in failure messages.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureFormatTest : public RenderFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextureFormatTest, SamplesAsTheFormatSays) {
    const FormatCase& c = GetParam();
    ClearTo(c.background);
    auto texture = MakeTexture(c.format, [&](int, int) { return c.texel; });
    CSprite sprite;
    // The fill returns the same texel for every position, so whichever texels the sprite's
    // coordinates select, the expected colour stays the same.
    sprite.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    ASSERT_TRUE(sprite.Draw(&device_, 100, 100, 16, 16));
    Capture();
    // Three points from one corner of the drawn square through its middle to the far corner, so
    // the fill must hold at the edges too, not only at the centre.
    EXPECT_PRED3(Near, At(108, 108), c.expected, c.tolerance);
    EXPECT_PRED3(Near, At(100, 100), c.expected, c.tolerance);
    EXPECT_PRED3(Near, At(115, 115), c.expected, c.tolerance);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "A8R8G8B8 half alpha" becomes "A8R8G8B8_half_alpha".
std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureFormatTest, ::testing::ValuesIn(kFormatCases),
                         FormatCaseName);

struct ReadbackCase {
    const char* name;
    int format;
    std::uint32_t texel;
    // In "R5G6B5 low odd levels", 0x1978 splits into 5-bit 3, 6-bit 11 and 5-bit 24, and 24 widens
    // to 192 | 6 = 198.
    int r, g, b, a;  // the texel as 8-bit straight colour and alpha
};

// What each format's texels read back as, exactly. 16-bit channels widen by
// repeating their high bits (a 5-bit 3 is 24, a 6-bit 11 is 44); the 5- and
// 6-bit rows hold levels where GL's own v / 31 or v / 63 would round one step
// away, so they fail on a driver that converts that way.
const ReadbackCase kReadbackCases[] = {
    {"A8R8G8B8", kFormatA8R8G8B8, 0x80FF4020u, 255, 64, 32, 128},
    {"X8R8G8B8", kFormatX8R8G8B8, 0x00102030u, 16, 32, 48, 255},
    {"X8B8G8R8", kFormatX8B8G8R8, 0x00302010u, 16, 32, 48, 255},
    {"A4R4G4B4 low levels", kFormatA4R4G4B4, 0xF123, 17, 34, 51, 255},
    {"A4R4G4B4 middle levels", kFormatA4R4G4B4, 0xF456, 68, 85, 102, 255},
    {"A4R4G4B4 high levels", kFormatA4R4G4B4, 0xF9BD, 153, 187, 221, 255},
    {"A4R4G4B4 alpha 8", kFormatA4R4G4B4, 0x8ACE, 170, 204, 238, 136},
    {"A4R4G4B4 alpha 1", kFormatA4R4G4B4, 0x1F7F, 255, 119, 255, 17},
    {"A4R4G4B4 alpha 14", kFormatA4R4G4B4, 0xE0F8, 0, 255, 136, 238},
    {"A4R4G4B4 transparent", kFormatA4R4G4B4, 0x0FFF, 255, 255, 255, 0},
    {"R5G6B5 low odd levels", kFormatR5G6B5, 0x1978, 24, 44, 198, 255},
    {"R5G6B5 high odd levels", kFormatR5G6B5, 0xE607, 231, 195, 57, 255},
    {"A1R5G5B5 opaque", kFormatA1R5G5B5, 0x9F03, 57, 198, 24, 255},
    {"A1R5G5B5 clear", kFormatA1R5G5B5, 0x7FFF, 255, 255, 255, 0},
    {"L8 plane reads as grey", kFormatL8, 0x5A, 90, 90, 90, 255},
};

void PrintTo(const ReadbackCase& c, std::ostream* os) {
    *os << c.name;
}

class TextureReadbackTest : public RenderFixture,
                            public ::testing::WithParamInterface<ReadbackCase> {};

// Colour: drawn over black with normal blending, the texel's colour times
// its alpha. Alpha: the shadow blend over white leaves 255 minus the alpha.
TEST_P(TextureReadbackTest, TexelReadsBackExactly) {
    const ReadbackCase& c = GetParam();
    ClearTo(0xFFFFFFFFu);
    // The black rectangle lies under the colour sprite only; the shadow sprite at x 32 is drawn
    // over the white clear.
    device_.Quads().AddRect(-4, -4, 24, 24, 0xFF000000u, QuadBlend::Normal);
    auto texture = MakeTexture(c.format, [&](int, int) { return c.texel; });
    CSprite colour;
    colour.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    ASSERT_TRUE(colour.Draw(&device_, 0, 0, 16, 16));
    CSprite shadow;
    shadow.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    // Mode 1 is the shadow blend the check below relies on, turning the texel's alpha into 255
    // minus that alpha over white.
    shadow.SetBlendMode(1);
    ASSERT_TRUE(shadow.Draw(&device_, 32, 0, 16, 16));
    Capture();
    // Expected colour over black is the channel scaled by alpha, rounded half away from zero. For
    // "A4R4G4B4 alpha 8" red 170 with alpha 136 gives lround(90.67) = 91.
    const auto times = [&](int channel) {
        return static_cast<int>(std::lround(channel * c.a / 255.0));
    };
    // Columns 0, 7 and 15 cover both edges and the middle of each 16-pixel sprite.
    for (int x : {0, 7, 15}) {
        EXPECT_EQ(At(x, 8), (Rgb{times(c.r), times(c.g), times(c.b)})) << "colour at " << x;
        EXPECT_EQ(At(32 + x, 8), (Rgb{255 - c.a, 255 - c.a, 255 - c.a})) << "alpha at " << x;
    }
}

// Builds the same underscore-only test names as FormatCaseName.
INSTANTIATE_TEST_SUITE_P(Formats, TextureReadbackTest, ::testing::ValuesIn(kReadbackCases),
                         [](const ::testing::TestParamInfo<ReadbackCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

using TextureTest = RenderFixture;

struct CreateFailureCase {
    bool withDevice;
    int width, height, format;
    // Checked in the stderr captured around Create; the message-box text is expected there.
    const char* caption;  // UTF-8 caption of the message box, empty when none
    const char* logText;
};

TEST_F(TextureTest, RefusedCreationsReportAndLeaveTheTextureInvalid) {
    const CreateFailureCase cases[] = {
        {true, 0, 256, kFormatA8R8G8B8, "読み込めるフォーマットではない", "out of range"},
        {true, 256, -4, kFormatA8R8G8B8, "読み込めるフォーマットではない", "out of range"},
        {true, 1 << 20, 256, kFormatA4R4G4B4, "読み込めるフォーマットではない", "out of range"},
        {true, 256, 256, kFormatP8, "", "format 41 is not supported"},
        {true, 256, 256, kFormatA8P8, "", "format 40 is not supported"},
        {true, 256, 256, 99, "", "format 99 is not supported"},
        {false, 256, 256, kFormatA8R8G8B8, "", "no render device"},
    };
    // Each case makes a new CTexture, so the state left by one failed creation cannot affect the
    // next.
    for (const CreateFailureCase& c : cases) {
        // Several cases share a log text, so the width is added to tell them apart in failure
        // output.
        SCOPED_TRACE(std::string(c.logText) + " " + std::to_string(c.width));
        app::gLog.Clear();
        CTexture texture;
        ::testing::internal::CaptureStderr();
        bool created =
            texture.Create(c.withDevice ? &device_ : nullptr, c.width, c.height, c.format);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(created);
        EXPECT_FALSE(texture.Valid());
        EXPECT_TRUE(LogHas(c.logText));
        // Cases with an empty caption must show no message box, checked by the absence of the
        // caption's common ending.
        if (*c.caption)
            EXPECT_NE(err.find(c.caption), std::string::npos) << err;
        else
            EXPECT_EQ(err.find("ない"), std::string::npos) << err;
        // The buffer is large enough for a full 256 by 256 texture of 4 bytes per texel, so a -1
        // can only come from the texture being invalid.
        std::vector<std::uint8_t> pixels(256 * 256 * 4);
        EXPECT_EQ(texture.Upload(pixels.data()), -1);
        EXPECT_EQ(texture.UploadRect(pixels.data(), 0, 0, 1, 1), -1);
    }
}

TEST_F(TextureTest, UploadRectWritesOnlyItsRectangle) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFFF0000u; });
    const std::vector<std::uint32_t> blue(2 * 3, 0xFF0000FFu);
    // The 2 by 3 block starts at 5,7, so it covers columns 5 and 6 and rows 7 to 9.
    ASSERT_EQ(texture->UploadRect(blue.data(), 5, 7, 2, 3), 0);
    CSprite sprite;
    // Drawn at 256 by 256 pixels over the whole texture, each pixel shows one texel, so texel
    // coordinates can be read with At.
    sprite.Set(0, 0, 0, 0, 0, 0, 1, 1, texture.get());
    sprite.Draw(&device_, 0, 0, 256, 256);
    Capture();
    const Rgb red{255, 0, 0}, bl{0, 0, 255};
    // Two opposite corners of the block are blue; the four checks after them each sit one pixel
    // outside an edge and stay red.
    EXPECT_EQ(At(5, 7), bl);
    EXPECT_EQ(At(6, 9), bl);
    EXPECT_EQ(At(4, 7), red);
    EXPECT_EQ(At(7, 7), red);
    EXPECT_EQ(At(5, 6), red);
    EXPECT_EQ(At(5, 10), red);
}

// A new texture holds zero texels, even where the memory of a released
// texture full of colour may be handed out again: drawn over white, a format
// with alpha leaves white, one without draws black.
TEST_F(TextureTest, NewTextureStartsFromZeroTexels) {
    struct Case {
        int format;
        Rgb drawn;
    } cases[] = {
        {kFormatA8R8G8B8, {255, 255, 255}},
        {kFormatA4R4G4B4, {255, 255, 255}},
        {kFormatX8R8G8B8, {0, 0, 0}},
        {kFormatL8, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A texture full of opaque white is made and released at once, so its memory may be the
        // next one handed out.
        MakeTexture(c.format, [](int, int) { return 0xFFFFFFFFu; }).reset();
        CTexture fresh;
        // Nothing is uploaded to this texture; what it shows comes only from its creation.
        ASSERT_TRUE(fresh.Create(&device_, 256, 256, c.format));
        ClearTo(0xFFFFFFFFu);
        CSprite sprite;
        sprite.Set(0, 0, 0, 0, 0, 0, 1, 1, &fresh);
        sprite.Draw(&device_, 0, 0, 256, 256);
        Capture();
        for (int at : {0, 128, 255}) EXPECT_EQ(At(at, at), c.drawn) << at;
    }
}

TEST_F(TextureTest, UploadRectOutsideTheTextureCopiesNothing) {
    struct RectCase {
        int x, y, width, rows;
    };
    // Each rectangle breaks one bound of a 256 by 256 texture: 250 + 7 and 250 + 7 rows end at
    // 257, -1 and 256 start outside, and the last two have negative sizes.
    const RectCase cases[] = {{250, 0, 7, 1}, {-1, 0, 1, 1}, {0, 256, 1, 1},
                              {0, 250, 1, 7}, {0, 0, -1, 1}, {0, 0, 1, -1}};
    auto texture = MakeTexture(kFormatA4R4G4B4, [](int, int) { return 0xF00Fu; });
    // In A4R4G4B4, 0xFF00 is opaque red while the fill 0xF00F is opaque blue, so any texel copied
    // by a refused call would show as red.
    const std::vector<std::uint16_t> source(256 * 8, 0xFF00);
    for (const RectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                     std::to_string(c.width) + "x" + std::to_string(c.rows));
        app::gLog.Clear();
        EXPECT_EQ(texture->UploadRect(source.data(), c.x, c.y, c.width, c.rows), -1);
        EXPECT_TRUE(LogHas("does not fit the texture"));
    }
    // A null source is refused too; this call returns -1 as well.
    EXPECT_EQ(texture->UploadRect(nullptr, 0, 0, 1, 1), -1);
    CSprite sprite;
    sprite.Set(0, 0, 0, 0, 0, 0, 1, 1, texture.get());
    sprite.Draw(&device_, 0, 0, 256, 256);
    Capture();
    // Still the opaque blue of the fill everywhere, edges included.
    for (int p : {0, 1, 249, 250, 255}) {
        EXPECT_EQ(At(p, 0), (Rgb{0, 0, 255}));
        EXPECT_EQ(At(0, p), (Rgb{0, 0, 255}));
        EXPECT_EQ(At(p, 255), (Rgb{0, 0, 255}));
    }
}

TEST_F(TextureTest, ATextureOfAReleasedDeviceRefusesWork) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_NE(texture->GlName(), 0u);
    // Releasing the device clears the texture's GL name to 0, and every later use of the texture
    // must then fail instead of reaching GL.
    device_.Release();
    EXPECT_EQ(texture->GlName(), 0u);
    std::vector<std::uint8_t> pixels(256 * 256 * 4);
    EXPECT_EQ(texture->Upload(pixels.data()), -1);
    CSprite sprite;
    sprite.Set(0, 0, 16, 16, 0, 0, 1, 1, texture.get());
    sprite.SetDevice(&device_);
    EXPECT_FALSE(sprite.DrawSelf());
    // Destroying the texture last checks that teardown after the device is gone does not call into
    // it.
    texture.reset();  // must not touch the released device
}

}  // namespace
