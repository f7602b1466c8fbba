// Revealing a full page of story text: 90 characters rasterised into 32 x 32
// cells of 16-bit glyph pictures and uploaded into a glyph texture, against
// 90 plain FreeType renders of the same characters at the same size.
// Target: at most 1.5 x the plain renders. Headless (offscreen video driver).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "BenchTiming.h"
#include "platform/Sjis.h"
#include "render/FontLocator.h"
#include "render/GlyphText.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "resource/Image.h"

namespace {

constexpr int kPageChars = 90;
constexpr int kRounds = 200;

// Three lines of 30 characters: kana, kanji and punctuation of a story page.
std::vector<std::string> PageCharacters() {
    const std::string page = platform::Sjis(
        "　昔々あるところに、おじいさんとおばあさんが住んでいました。おじいさんは山へ"
        "柴刈りに、おばあさんは川へ洗濯に行きました。すると川上から大きな桃が、どん"
        "ぶらこ、どんぶらこと流れてきました。「まあ、なんて大きな桃でしょう」と言い");
    std::vector<std::string> characters;
    for (int i = 1; i <= render::SjisCharCount(page); ++i)
        characters.push_back(render::SjisCharAt(page, i));
    characters.resize(kPageChars, characters.front());
    return characters;
}

char32_t FirstCodePoint(const std::string& utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() >= 3 && (s[0] & 0xF0) == 0xE0)
        return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    return utf8.empty() ? U'?' : s[0];
}

// The plain renderer: one FreeType face sized as the story font is (24
// pixels of Windows ascent plus descent).
struct PlainFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    bool Open(const std::string& file, int index) {
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, file.c_str(), index, &face) != 0)
            return false;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const double cell =
            os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
        const double ppem = 24.0 * face->units_per_EM / cell;
        return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) ==
               0;
    }
    ~PlainFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The best time of one call of fn over kRounds rounds.
template <typename Fn>
double BestSeconds(Fn fn) {
    return bench::BestOf(kRounds, 1, fn);
}

bool BenchPage(RenderDevice* device) {
    const std::string face = platform::Sjis("ＭＳ ゴシック");
    std::string why;
    render::GlyphFont font;
    if (!font.Open(face, 24, 500, &why)) {
        std::fprintf(stderr, "no story font: %s\n", why.c_str());
        return false;
    }
    const auto located =
        render::FontLocator(render::FontMap::FromEnvironment()).Locate(face, 500, false, &why);
    PlainFace plain;
    if (!located || !plain.Open(located->file, located->index)) {
        std::fprintf(stderr, "no plain face: %s\n", why.c_str());
        return false;
    }
    CTexture texture;
    CImage16 cell;
    if (!texture.Create(device, 256, 256, kFormatA4R4G4B4) || !cell.Create(32, 32)) return false;

    const std::vector<std::string> characters = PageCharacters();
    std::vector<char32_t> codePoints;
    for (const std::string& ch : characters)
        codePoints.push_back(FirstCodePoint(platform::Utf8(ch)));

    // One character into its cell, and the cell into its place in the texture.
    auto rasterise = [&](int i) {
        cell.Fill(0);
        render::RasterizeGlyph(&cell, characters[static_cast<size_t>(i)], 0x0FFF, 0, 0, font,
                               nullptr);
    };
    auto upload = [&](int i) {
        texture.UploadRect(cell.Pixels(), 32 * (i % 8), 32 * (i / 8 % 8), 32, 32);
    };
    auto reveal = [&] {
        for (int i = 0; i < kPageChars; ++i) {
            rasterise(i);
            upload(i);
        }
    };
    auto renderPlain = [&] {
        for (char32_t cp : codePoints)
            FT_Load_Char(plain.face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER);
    };
    // The two halves of the reveal on their own, to show where the time goes.
    auto uploadOnly = [&] {
        for (int i = 0; i < kPageChars; ++i) upload(i);
    };
    auto rasteriseOnly = [&] {
        for (int i = 0; i < kPageChars; ++i) rasterise(i);
    };
    const double uploads = BestSeconds(uploadOnly);
    const double rasterising = BestSeconds(rasteriseOnly);
    const double ours = BestSeconds(reveal);
    const double theirs = BestSeconds(renderPlain);
    const double ratio = ours / theirs;
    std::printf("page of %d characters: rasterise + upload %.3f ms, plain FreeType %.3f ms\n",
                kPageChars, ours * 1e3, theirs * 1e3);
    std::printf("  of which rasterising alone %.3f ms, uploading alone %.3f ms\n",
                rasterising * 1e3, uploads * 1e3);
    texture.Release();
    return bench::ReportRatio("glyph page / plain render", ratio, 1.5);
}

}  // namespace

int main() {
    bench::Headless headless;
    if (!headless.Open("glyph bench")) return 1;
    return BenchPage(&headless.Device()) ? 0 : 1;
}
