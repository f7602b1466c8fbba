// Feeds arbitrary bytes to the readers of a translation: as a compiled MO
// file (read from memory by the engine's own reader), and as translated
// text laid out for the message window and a choice row (HarfBuzz shaping,
// libunibreak line breaks) and drawn into a small picture. Nothing may
// crash or read outside a buffer; every laid-out cluster lies within the
// text and in order; a refused MO file says why. Seeds:
// tests/fuzz/corpus/fuzz_translation (an MO file, texts with wait markers,
// combining marks and broken UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SanitizerSupport.h"
#include "render/FontLocator.h"
#include "render/ProseText.h"
#include "resource/Image.h"
#include "translate/Catalog.h"

namespace {

// Texts larger than this are not laid out: the layout bounds its own work
// at 64 KB, and smaller inputs keep each run fast (a kilobyte already fills
// the message window several times over).
constexpr std::size_t kMaxText = 1024;

render::ProseFont* Font() {
    static render::ProseFont* font = [] {
        auto* f = new render::ProseFont;
        std::string why;
        const auto found = render::LocateFontForLanguage("en", "Liberation Sans", &why);
        if (!found || !f->Open(found->file, found->index, &why)) __builtin_trap();
        return f;
    }();
    return font;
}

void CheckPage(const render::ProsePage& page, std::size_t size) {
    std::size_t last = 0;
    for (const render::ProseCluster& c : page.clusters) {
        if (c.byteBegin < last || c.byteEnd < c.byteBegin || c.byteEnd > size) __builtin_trap();
        last = c.byteEnd;
    }
    for (const render::ProseGlyph& g : page.glyphs)
        if (g.cluster < 0 || static_cast<std::size_t>(g.cluster) >= page.clusters.size())
            __builtin_trap();
}

}  // namespace

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return platform::kLeakSuppressions;
}
extern "C" const char* __lsan_default_options() {
    return platform::kLeakOptions;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<translate::CatalogEntry> entries;
    std::string header, why;
    if (!translate::ReadMoBytes(bytes, &entries, &header, &why) && why.empty()) __builtin_trap();

    if (size > kMaxText) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The message window's box, then a choice row's, as the engine uses them.
    const render::ProseBox boxes[] = {{720, 96, 24, 16, "en"}, {496, 32, 24, 14, ""}};
    static CImage16 picture;
    if (!picture.Pixels()) picture.Create(256, 64);
    for (const render::ProseBox& box : boxes) {
        render::ProsePage page;
        if (!render::LayoutProse(*Font(), text, box, &page)) continue;
        CheckPage(page, size);
        // The window's page is drawn, placed partly outside the picture:
        // only what lies inside is drawn. (The row's page is the same
        // drawing code again, and rendering glyphs is most of an input's
        // time.)
        if (&box == &boxes[0]) render::RasterizeProse(page, *Font(), 0x0FFF, -40, -8, &picture);
    }
    return 0;
}
