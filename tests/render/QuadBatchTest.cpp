// The quad queue: order, batching into few draw calls, and flushing before
// anything that depends on what is queued.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "render/QuadBatch.h"
#include "render/Sprite.h"
#include "render/Texture.h"

namespace {

using QuadBatchTest = RenderFixture;

// Colour of a screen pixel in the test background; texture t of the tiled
// background carries it in its cells.
std::uint32_t ScreenColour(int sx, int sy) {
    return 0xFF000000u | (static_cast<std::uint32_t>(sx & 0xFF) << 16) |
           (static_cast<std::uint32_t>(sy & 0xFF) << 8) |
           static_cast<std::uint32_t>((sx >> 8) | ((sy >> 8) << 4));
}

TEST_F(QuadBatchTest, TiledBackgroundIsExactAndTakesOneDrawCallPerTexture) {
    constexpr int kColumns = 50, kTiles = 1900, kTextures = (kTiles + 255) / 256;
    std::vector<std::unique_ptr<CTexture>> textures;
    for (int t = 0; t < kTextures; ++t) {
        textures.push_back(MakeTexture(kFormatA8R8G8B8, [t](int x, int y) {
            const int tile = t * 256 + (y / 16) * 16 + x / 16;
            return ScreenColour((tile % kColumns) * 16 + x % 16, (tile / kColumns) * 16 + y % 16);
        }));
    }
    const std::uint64_t before = device_.Quads().DrawCalls();
    std::vector<CSprite> tiles(kTiles);
    for (int i = 0; i < kTiles; ++i) {
        const int cell = i % 256;
        const float u = (cell % 16) / 16.0f, v = (cell / 16) / 16.0f;
        tiles[i].Set(0, 0, 0, 0, u, v, u + 1.0f / 16, v + 1.0f / 16, textures[i / 256].get());
        tiles[i].Draw(&device_, (i % kColumns) * 16.0f, (i / kColumns) * 16.0f, 16, 16);
    }
    Capture();
    EXPECT_EQ(device_.Quads().DrawCalls() - before, static_cast<std::uint64_t>(kTextures));
    int wrong = 0;
    for (int y = 0; y < RenderDevice::kHeight; ++y) {
        for (int x = 0; x < RenderDevice::kWidth; ++x) {
            const std::uint32_t c = ScreenColour(x, y);
            if (At(x, y) != Rgb{static_cast<int>((c >> 16) & 0xFF),
                                static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)})
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(QuadBatchTest, OverlappingQuadsKeepTheirOrderAcrossRuns) {
    // Each step is a 32 x 32 quad at x = 16 * step: 'A' red texture, 'B' blue
    // texture, 'u' untextured green; '+' marks additive blend.
    struct Case {
        const char* steps;
        std::uint64_t drawCalls;
        const char* visible;  // what shows in each 16-pixel column
    };
    const Case cases[] = {
        {"AuA", 1, "AuAA"},                       // an untextured quad fits the textured run
        {"ABA", 3, "ABAA"},  {"uAu", 1, "uAuu"},  // a run of untextured quads takes the texture
        {"AA+A", 2, "AAAA"}, {"BAuB", 3, "BAuBB"},
    };
    auto red = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFFF0000u; });
    auto blue = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFF0000FFu; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        device_.BeginScene();
        ClearTo(0xFF000000u);
        const std::uint64_t before = device_.Quads().DrawCalls();
        int step = 0;
        int blend = 0;
        for (const char* p = c.steps; *p; ++p) {
            if (*p == '+') {
                blend = 2;
                continue;
            }
            CSprite s;
            if (*p == 'u') {
                s.SetUntextured(0, 0, 0, 0);
                s.SetColor(0x00FF00);
            } else {
                s.Set(0, 0, 0, 0, 0, 0, 1.0f / 8, 1.0f / 8, *p == 'A' ? red.get() : blue.get());
            }
            s.SetBlendMode(blend);
            blend = 0;
            s.Draw(&device_, 16.0f * step, 0, 32, 32);
            ++step;
        }
        Capture();
        EXPECT_EQ(device_.Quads().DrawCalls() - before, c.drawCalls);
        for (int col = 0; c.visible[col]; ++col) {
            const char v = c.visible[col];
            const Rgb expected = v == 'A'   ? Rgb{255, 0, 0}
                                 : v == 'B' ? Rgb{0, 0, 255}
                                            : Rgb{0, 255, 0};
            EXPECT_EQ(At(col * 16 + 8, 16), expected) << "column " << col;
        }
    }
}

std::uint32_t UniqueTexel(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(x) << 16) |
           (static_cast<std::uint32_t>(y) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
}

Rgb TexelRgb(int x, int y) {
    const std::uint32_t t = UniqueTexel(x, y);
    return Rgb{static_cast<int>((t >> 16) & 0xFF), static_cast<int>((t >> 8) & 0xFF),
               static_cast<int>(t & 0xFF)};
}

TEST_F(QuadBatchTest, ACellBesideThePreviousKeepsItsOwnLook) {
    // Cell (0, 0) at (100, 100), then cell (1, 0) right beside it: the queue
    // may widen the first quad only when that changes no pixel.
    struct Case {
        const char* what;
        int alpha;
        std::uint32_t colour;
        float width;                    // of the second cell on screen
        Rgb (*expected)(int i, int j);  // pixel (116 + i, 100 + j)
    };
    const Case cases[] = {
        {"continues", 255, 0xFFFFFF, 16, [](int i, int j) { return TexelRgb(16 + i, j); }},
        {"transparent", 0, 0xFFFFFF, 16,
         [](int, int) {
             return Rgb{0x40, 0x40, 0x40};
         }},
        {"blue only", 255, 0x0000FF, 16,
         [](int i, int j) {
             return Rgb{0, 0, TexelRgb(16 + i, j).b};
         }},
        {"twice as wide", 255, 0xFFFFFF, 32, [](int i, int j) { return TexelRgb(16 + i / 2, j); }},
    };
    auto texture = MakeTexture(kFormatA8R8G8B8, UniqueTexel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.BeginScene();
        ClearTo(0xFF404040u);
        CSprite first, second;
        first.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
        first.Draw(&device_, 100, 100, 16, 16);
        second.Set(0, 0, 0, 0, 1.0f / 16, 0, 2.0f / 16, 1.0f / 16, texture.get());
        second.SetAlpha(c.alpha);
        second.SetColor(c.colour);
        second.Draw(&device_, 116, 100, c.width, 16);
        Capture();
        int wrong = 0;
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) {
                if (At(100 + i, 100 + j) != TexelRgb(i, j)) ++wrong;
                if (At(116 + i, 100 + j) != c.expected(i, j)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(QuadBatchTest, TextureChangesWaitForQuadsAlreadyQueued) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFFFF0000u; });
    auto doomed = MakeTexture(kFormatA8R8G8B8, [](int, int) { return 0xFF00FF00u; });
    CSprite s;
    s.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, texture.get());
    s.Draw(&device_, 0, 0, 16, 16);
    const std::vector<std::uint32_t> blue(256 * 256, 0xFF0000FFu);
    ASSERT_EQ(texture->Upload(blue.data()), 0);
    s.Draw(&device_, 32, 0, 16, 16);

    CSprite g;
    g.Set(0, 0, 0, 0, 0, 0, 1.0f / 16, 1.0f / 16, doomed.get());
    g.Draw(&device_, 64, 0, 16, 16);
    doomed.reset();
    Capture();
    EXPECT_EQ(At(8, 8), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(40, 8), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(72, 8), (Rgb{0, 255, 0}));
}

// A cell written into a texture with quads already queued from it (the way
// glyph cells are revealed), for each texel size the upload handles.
TEST_F(QuadBatchTest, RectUploadWaitsForQuadsAlreadyQueued) {
    struct Case {
        const char* name;
        int format;
        std::uint32_t red, blue;
    };
    const Case cases[] = {
        {"A8R8G8B8", kFormatA8R8G8B8, 0xFFFF0000u, 0xFF0000FFu},
        {"A4R4G4B4", kFormatA4R4G4B4, 0xFF00u, 0xF00Fu},
        {"R5G6B5", kFormatR5G6B5, 0xF800u, 0x001Fu},
        {"A1R5G5B5", kFormatA1R5G5B5, 0xFC00u, 0x801Fu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTo(0xFF000000u);
        auto texture = MakeTexture(c.format, [&](int, int) { return c.red; });
        const int bpp = CTexture::BytesPerPixelOf(c.format);
        std::vector<std::uint8_t> cell(32 * 32 * static_cast<size_t>(bpp));
        for (size_t i = 0; i < cell.size(); ++i)
            cell[i] = static_cast<std::uint8_t>(c.blue >> (8 * (i % static_cast<size_t>(bpp))));
        CSprite s;
        s.Set(0, 0, 0, 0, 32.0f / 256, 32.0f / 256, 64.0f / 256, 64.0f / 256, texture.get());
        s.Draw(&device_, 0, 0, 32, 32);
        ASSERT_EQ(texture->UploadRect(cell.data(), 32, 32, 32, 32), 0);
        s.Draw(&device_, 64, 0, 32, 32);
        Capture();
        EXPECT_EQ(At(16, 16), (Rgb{255, 0, 0}));
        EXPECT_EQ(At(80, 16), (Rgb{0, 0, 255}));
        device_.BeginScene();
    }
}

TEST_F(QuadBatchTest, AFullQueueFlushesInOrder) {
    // More quads than the queue holds, each a 1 x 1 rectangle, the second
    // half drawn over the first.
    const int count = QuadBatch::kMaxQuads + 500;
    const int half = count / 2;
    const std::uint64_t before = device_.Quads().DrawCalls();
    for (int i = 0; i < count; ++i) {
        const int k = i % half;
        const std::uint32_t colour =
            i < half ? 0xFFFF0000u : 0xFF000000u | static_cast<std::uint32_t>(k & 0xFF);
        device_.Quads().AddRect(static_cast<float>(k % 800), static_cast<float>(k / 800), 1, 1,
                                colour, QuadBlend::Normal);
    }
    Capture();
    EXPECT_EQ(device_.Quads().DrawCalls() - before, 2u);
    int wrong = 0;
    for (int k = 0; k < half; ++k)
        if (At(k % 800, k / 800) != (Rgb{0, 0, k & 0xFF})) ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(At(half % 800, half / 800), (Rgb{0, 0, 0}));
}

TEST_F(QuadBatchTest, ClearAndReadBackSeeEverythingQueuedBefore) {
    device_.Quads().AddRect(10, 10, 4, 3, 0xFFFFFFFFu, QuadBlend::Normal);
    pixels_ = device_.ReadPixelsRgb();  // no EndScene
    EXPECT_EQ(At(10, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(13, 12), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(14, 12), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(13, 13), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(9, 10), (Rgb{0, 0, 0}));

    device_.Quads().AddRect(20, 20, 4, 4, 0xFFFFFFFFu, QuadBlend::Normal);
    ClearTo(0xFF102030u);
    Capture();
    EXPECT_EQ(At(21, 21), (Rgb{0x10, 0x20, 0x30}));
}

// Frames in a row, each changing one thing from the frame before (or
// nothing): a frame is drawn exactly when it asks for something else than
// the last drawn one, and the picture read back is right either way.
TEST_F(QuadBatchTest, AFrameThatRepeatsTheLastDrawnOneIsLeftOut) {
    std::vector<std::uint8_t> texels(256 * 256 * 4, 0);
    auto fill = [&](std::uint8_t r, std::uint8_t g) {
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = r;
            texels[i + 1] = g;
        }
    };
    CTexture texture;
    ASSERT_TRUE(texture.Create(&device_, 256, 256, kFormatX8B8G8R8));
    fill(255, 0);
    ASSERT_EQ(texture.Upload(texels.data()), 0);
    std::uint32_t rectColour = 0xFF0000FFu;
    QuadBlend rectBlend = QuadBlend::Normal;
    const QuadVertex corners[4] = {{-0.5f, -0.5f, 0, 0, 0, 0xFFFFFFFFu},
                                   {15.5f, -0.5f, 0, 1, 0, 0xFFFFFFFFu},
                                   {-0.5f, 15.5f, 0, 0, 1, 0xFFFFFFFFu},
                                   {15.5f, 15.5f, 0, 1, 1, 0xFFFFFFFFu}};
    auto drawFrame = [&](const std::function<void()>& during) {
        ClearTo(0xFF000000u);
        device_.Quads().Add(corners, &texture, QuadBlend::Normal);
        device_.Quads().AddRect(100, 100, 8, 8, rectColour, rectBlend);
        if (during) during();
        Capture();
    };
    auto addCell = [&](std::uint32_t argb) {
        QuadVertex cell[4];
        for (int i = 0; i < 4; ++i) {
            cell[i] = corners[i];
            cell[i].x += 16;
            cell[i].u += 1;
            cell[i].argb = argb;
        }
        device_.Quads().Add(cell, &texture, QuadBlend::Normal);
    };
    const std::function<void()> nextCell = [&] { addCell(0xFFFFFFFFu); };
    const std::function<void()> nextCellDimmed = [&] { addCell(0xFF808080u); };
    struct Step {
        const char* change;
        std::function<void()> before;  // between the frames
        std::function<void()> during;  // inside the frame, after its quads
        bool drawn;
        Rgb texel, rect;
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const Step steps[] = {
        {"the first frame", nullptr, nullptr, true, red, blue},
        {"nothing", nullptr, nullptr, false, red, blue},
        {"a quad's colour", [&] { rectColour = 0xFFFFFFFFu; }, nullptr, true, red, white},
        {"nothing again", nullptr, nullptr, false, red, white},
        // Over black, adding white gives the same pixels: only the record differs.
        {"a quad's blend", [&] { rectBlend = QuadBlend::Additive; }, nullptr, true, red, white},
        {"nothing, after the blend", nullptr, nullptr, false, red, white},
        // A cell that continues the textured quad widens it in the queue.
        {"a cell beside the first", nullptr, nextCell, true, red, white},
        {"the same widened quad", nullptr, nextCell, false, red, white},
        {"the cell's colour", nullptr, nextCellDimmed, true, red, white},
        {"the cell gone again", nullptr, nullptr, true, red, white},
        {"the same texels uploaded again", [&] { texture.Upload(texels.data()); }, nullptr, true,
         red, white},
        {"new texels",
         [&] {
             fill(0, 255);
             texture.Upload(texels.data());
         },
         nullptr, true, green, white},
        {"nothing, after new texels", nullptr, nullptr, false, green, white},
        {"a read-back inside the frame", nullptr, [&] { (void)device_.ReadPixelsRgb(); }, true,
         green, white},
        {"nothing, after a read-back", nullptr, nullptr, false, green, white},
        {"the target invalidated", [&] { device_.Invalidate(); }, nullptr, true, green, white},
        {"skipping turned off", [&] { device_.SetSkipUnchanged(false); }, nullptr, true, green,
         white},
        {"skipping off, nothing", nullptr, nullptr, true, green, white},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        if (step.before) step.before();
        const std::uint64_t calls = device_.Quads().DrawCalls();
        drawFrame(step.during);
        EXPECT_EQ(device_.FrameDrawn(), step.drawn);
        if (!step.drawn) {
            EXPECT_EQ(device_.Quads().DrawCalls(), calls);
        }
        EXPECT_EQ(At(5, 5), step.texel);
        EXPECT_EQ(At(103, 103), step.rect);
        EXPECT_EQ(At(50, 50), (Rgb{0, 0, 0}));
    }
}

// A clear inside a frame whose drawing is still held drops what came
// before it; after a read-back it clears what was drawn.
TEST_F(QuadBatchTest, ASecondClearInAFrameStartsThePictureOver) {
    for (const bool readBack : {false, true}) {
        SCOPED_TRACE(readBack ? "after a read-back" : "held");
        ClearTo(0xFF000000u);
        device_.Quads().AddRect(10, 10, 4, 4, 0xFFFFFFFFu, QuadBlend::Normal);
        if (readBack) (void)device_.ReadPixelsRgb();
        ClearTo(0xFF102030u);
        device_.Quads().AddRect(30, 30, 4, 4, 0xFFFF0000u, QuadBlend::Normal);
        Capture();
        EXPECT_EQ(At(11, 11), (Rgb{0x10, 0x20, 0x30}));
        EXPECT_EQ(At(31, 31), (Rgb{255, 0, 0}));
    }
}

// A tile queued without keeping its vertices asks for exactly the quad its
// Draw asks for: the frame after a Draw frame repeats it and is left out.
TEST_F(QuadBatchTest, QueueRectQueuesTheQuadOfDraw) {
    auto texture = MakeTexture(kFormatA8R8G8B8, [](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x << 16 | y << 8);
    });
    struct Case {
        const char* name;
        float x, y, w, h;
        int cornerAlpha;  // set on corner 2, clamped
        std::uint32_t colour;
        int blendMode;
        float depth;
        bool textured;
    };
    const Case cases[] = {
        {"plain tile", 32, 48, 16, 16, 255, 0xFFFFFF, 0, 0.0f, true},
        {"corner alpha and colour", 7.25f, 3.5f, 16, 16, 90, 0x102030, 0, 0.0f, true},
        {"clamped alpha, additive", 100, 100, 40, 24, 400, 0xFFFFFF, 2, 0.0f, true},
        {"blend kept from before, depth", 0, 0, 16, 16, -5, 0x00FF00, 9, 0.5f, true},
        {"untextured", 60, 60, 10, 10, 200, 0xFF0000, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSprite::SetDepth(c.depth);
        CSprite tile;
        tile.Set(0, 0, c.w, c.h, 3.0f / 16, 5.0f / 16, 4.0f / 16, 6.0f / 16,
                 c.textured ? texture.get() : nullptr);
        tile.SetCornerAlpha(2, c.cornerAlpha);
        tile.alpha[3] = 300;  // written directly: the draw clamps it
        tile.SetColor(c.colour);
        tile.SetBlendMode(c.blendMode);
        ClearTo(0xFF000000u);
        ASSERT_TRUE(tile.Draw(&device_, c.x, c.y, c.w, c.h));
        Capture();
        EXPECT_TRUE(device_.FrameDrawn());
        ClearTo(0xFF000000u);
        ASSERT_TRUE(tile.QueueRect(&device_, c.x, c.y, c.w, c.h));
        Capture();
        EXPECT_FALSE(device_.FrameDrawn());
    }
    CSprite::SetDepth(0.0f);
}

}  // namespace
