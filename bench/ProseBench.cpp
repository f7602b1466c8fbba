// A page of translated story text: an English paragraph of about three lines
// of 720 pixels at cell height 24 laid out (shaping, line breaking) and
// rasterised into a 16-bit picture, against shaping the same text with
// HarfBuzz and rendering its glyphs with FreeType alone.
// Target: at most 1.5 x the plain path. No window is needed.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "BenchSetup.h"
#include "BenchTiming.h"
#include "render/FontLocator.h"
#include "render/ProseText.h"
#include "resource/Image.h"

namespace {

constexpr int kRounds = 300;
constexpr int kCellHeight = 24;

const char kPage[] =
    "The old man lived at the foot of the mountain with his wife. Every morning he went up "
    "to gather firewood, and she went down to the river to wash the clothes. One day, a "
    "great peach came floating down the river.";

// The plain path: one FreeType face sized as the prose font is (24 pixels of
// Windows ascent plus descent) and a HarfBuzz font over it.
struct PlainFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;

    bool Open(const std::string& file, int index) {
        if (FT_Init_FreeType(&library) != 0 ||
            FT_New_Face(library, file.c_str(), index, &face) != 0)
            return false;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const double cell =
            os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
        const double ppem = kCellHeight * face->units_per_EM / cell;
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0)
            return false;
        font = hb_ft_font_create_referenced(face);
        buffer = hb_buffer_create();
        return true;
    }
    ~PlainFont() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Shapes the text and renders every glyph once.
    void ShapeAndRender(const std::string& text) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                           static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_NO_BITMAP) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        }
    }
};

// The best times of two calls timed in turn, round after round, so that a
// busy spell of the machine weighs on both alike.
template <typename A, typename B>
void BestOfBoth(int rounds, A a, B b, double* bestA, double* bestB) {
    *bestA = *bestB = 1e9;
    for (int r = 0; r < rounds; ++r) {
        *bestA = std::min(*bestA, bench::BestOf(1, 1, a));
        *bestB = std::min(*bestB, bench::BestOf(1, 1, b));
    }
}

bool BenchPage() {
    std::string why;
    const std::optional<render::LocatedFont> located =
        render::LocateFontForLanguage("en", "Liberation Sans", &why);
    render::ProseFont font;
    PlainFont plain;
    if (!located || !font.Open(located->file, located->index, &why) ||
        !plain.Open(located->file, located->index)) {
        std::fprintf(stderr, "no prose font: %s\n", why.c_str());
        return false;
    }
    render::ProseBox box;
    box.width = 720;
    box.height = 96;
    box.cellHeight = kCellHeight;
    box.minCellHeight = 16;
    box.language = "en";
    const std::string text = kPage;
    CImage16 picture;
    if (!picture.Create(box.width, box.height)) return false;

    render::ProsePage page;
    if (!render::LayoutProse(font, text, box, &page)) return false;
    std::printf("page: %zu lines, %zu glyphs at cell height %d%s\n", page.lines.size(),
                page.glyphs.size(), page.cellHeight, page.shrunk ? " (shrunk)" : "");

    auto layOut = [&] { render::LayoutProse(font, text, box, &page); };
    auto rasterise = [&] {
        picture.Fill(0);
        render::RasterizeProse(page, font, 0x0FFF, 0, 0, &picture);
    };
    auto ours = [&] {
        layOut();
        rasterise();
    };
    auto theirs = [&] { plain.ShapeAndRender(text); };
    double layingOut = 0, rasterising = 0, oursTime = 0, theirsTime = 0;
    BestOfBoth(kRounds, layOut, rasterise, &layingOut, &rasterising);
    BestOfBoth(kRounds, ours, theirs, &oursTime, &theirsTime);
    std::printf("page of %zu bytes: layout + rasterise %.3f ms, HarfBuzz + FreeType %.3f ms\n",
                text.size(), oursTime * 1e3, theirsTime * 1e3);
    std::printf("  of which laying out alone %.3f ms, rasterising alone %.3f ms\n", layingOut * 1e3,
                rasterising * 1e3);
    return bench::ReportRatio("prose page / plain shape + render", oursTime / theirsTime, 1.5);
}

}  // namespace

int main() {
    return BenchPage() ? 0 : 1;
}
