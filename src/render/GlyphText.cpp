#include "render/GlyphText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/Sjis.h"
#include "render/FontFace.h"
#include "render/FontLocator.h"
#include "resource/Image.h"

namespace render {
namespace {

enum class ByteClass { Single, Lead, Skipped };

ByteClass Classify(unsigned char b) {
    if (b < 0x80) return ByteClass::Single;
    if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) return ByteClass::Lead;
    return ByteClass::Skipped;  // 0x80 and the half-width katakana 0xA0..0xDF
}

// Walks the characters of a text: calls visit(offset, length) for each one
// until it returns false. A lead byte whose trail byte is missing (end of the
// text or the terminator) ends the text: half a character is no character.
template <typename Visit>
void ForEachChar(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto b = static_cast<unsigned char>(text[i]);
        switch (Classify(b)) {
            case ByteClass::Skipped:
                ++i;
                break;
            case ByteClass::Single:
                if (!visit(i, 1)) return;
                ++i;
                break;
            case ByteClass::Lead:
                if (i + 1 >= text.size() || text[i + 1] == '\0') return;
                if (!visit(i, 2)) return;
                i += 2;
                break;
        }
    }
}

// Decodes one UTF-8 sequence that must be exactly one code point.
std::optional<char32_t> SingleCodePoint(const std::string& utf8) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    if (n == 1 && s[0] < 0x80) return s[0];
    if (n == 2 && (s[0] & 0xE0) == 0xC0) return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    if (n == 3 && (s[0] & 0xF0) == 0xE0)
        return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    if (n == 4 && (s[0] & 0xF8) == 0xF0)
        return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) |
               (s[3] & 0x3Fu);
    return std::nullopt;
}

// A code point no font maps: FreeType then answers with the face's
// missing-glyph shape (glyph 0).
constexpr char32_t kNoCharacter = 0x10FFFF;

// FreeType coverage 0..255 to the grey levels 0..16 of a 4-bit outline
// bitmap, rounded to the nearest level, so that full coverage is 16 and
// coverage below half a level step stays uncovered.
std::uint8_t CoverageToLevel(std::uint8_t coverage) {
    return static_cast<std::uint8_t>((coverage * 16 + 127) / 255);
}

void PutPixel(CImage16* dest, int x, int y, std::uint16_t value) {
    if (x < 0 || y < 0 || x >= dest->Width() || y >= dest->Height()) return;
    std::uint8_t* p = dest->Pixels() + (static_cast<std::size_t>(y) * dest->Width() + x) * 2;
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t Covered(std::uint16_t base, int level) {
    return static_cast<std::uint16_t>(base + level * 0x1000);  // wraps modulo 0x10000
}

void DrawExternal(CImage16* dest, const ExternalGlyphTable& table, int glyph, std::uint16_t base,
                  int x, int y) {
    const int gridRow = glyph / 4, gridColumn = glyph % 4;
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            const int px = gridColumn * 32 + column;
            const std::uint8_t byte = table[static_cast<std::size_t>(gridRow * 32 + row) * 64 +
                                            static_cast<std::size_t>(px / 2)];
            const int v = (px % 2 == 0) ? byte >> 4 : byte & 0x0F;
            if (v > 0) PutPixel(dest, x + column, y + row, Covered(base, v));
        }
    }
}

std::uint32_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

constexpr std::size_t kNoPixels = std::numeric_limits<std::size_t>::max();

// Where the glyph table's `need` bytes of pixels start: at the offset the
// file header gives when the file has one ("BM") and it leaves room for them
// past the two headers; otherwise at 118, after a 14-byte file header, a
// 40-byte information header and a 16-entry palette, as a 4-bit bitmap is
// laid out. kNoPixels when the file is too short either way.
std::size_t GlyphPixelOffset(std::span<const std::uint8_t> bytes, std::size_t need) {
    constexpr std::size_t kHeaders = 14 + 40;
    constexpr std::size_t kUsualOffset = kHeaders + 16 * 4;
    if (bytes.size() >= kHeaders && bytes[0] == 'B' && bytes[1] == 'M') {
        const std::size_t offset = ReadLe(bytes, 10, 4);
        if (offset >= kHeaders && offset <= bytes.size() && bytes.size() - offset >= need)
            return offset;
    }
    if (bytes.size() >= kUsualOffset && bytes.size() - kUsualOffset >= need) return kUsualOffset;
    return kNoPixels;
}

}  // namespace

int SjisCharCount(std::string_view text) {
    int count = 0;
    ForEachChar(text, [&](std::size_t, std::size_t) {
        ++count;
        return true;
    });
    return count;
}

int SjisCharAt(char out[3], std::string_view text, int n) {
    out[0] = '\0';
    if (n < 1) return -1;
    int length = -1;
    int index = 0;
    ForEachChar(text, [&](std::size_t offset, std::size_t size) {
        if (++index < n) return true;
        std::memcpy(out, text.data() + offset, size);
        out[size] = '\0';
        length = static_cast<int>(size);
        return false;
    });
    return length;
}

std::string SjisCharAt(std::string_view text, int n) {
    char out[3];
    return SjisCharAt(out, text, n) < 0 ? std::string() : std::string(out);
}

void SplitByComma(std::string_view text, std::vector<std::string>* pieces) {
    pieces->clear();
    const std::size_t end = std::min(text.find('\0'), text.size());
    text = text.substr(0, end);
    for (;;) {
        const std::size_t comma = text.find(',');
        pieces->emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return;
        text.remove_prefix(comma + 1);
    }
}

bool LoadExternalGlyphTable(std::span<const std::uint8_t> bmpFile, ExternalGlyphTable* out,
                            std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // Of the headers only the bit count (offset 28) and the height (offset
    // 22) are read: the table is 8192 bytes of 4-bit pixels whatever the
    // rest of the file says (width, compression, palette).
    constexpr std::size_t kFieldsEnd = 30;
    if (bmpFile.size() < kFieldsEnd) return refuse("too short for a bitmap header");
    const std::uint32_t bitCount = ReadLe(bmpFile, 28, 2);
    if (bitCount != 4) return refuse(std::to_string(bitCount) + " bits a pixel, not 4");
    const auto height = static_cast<std::int32_t>(ReadLe(bmpFile, 22, 4));
    const std::size_t pixels = GlyphPixelOffset(bmpFile, out->size());
    if (pixels == kNoPixels) return refuse("the file ends before its 8192 bytes of pixels");
    std::copy_n(bmpFile.begin() + static_cast<std::ptrdiff_t>(pixels), out->size(), out->begin());
    // A positive height stores the rows bottom first: turn them. A negative
    // one (top-down) is already in the table's order.
    if (height > 0) {
        constexpr std::size_t kRow = 64;
        for (std::size_t i = 0; i < 64; ++i)
            std::swap_ranges(out->begin() + static_cast<std::ptrdiff_t>(i * kRow),
                             out->begin() + static_cast<std::ptrdiff_t>((i + 1) * kRow),
                             out->begin() + static_cast<std::ptrdiff_t>((127 - i) * kRow));
    }
    return true;
}

struct GlyphFont::Impl {
    FontFace face;
    mutable GlyphBitmap scratch;  // the last glyph rendered for RasterizeGlyph
    // Shift-JIS code to Unicode, filled as codes are met: the conversion
    // goes through iconv, which is far slower than a look-up.
    mutable std::unordered_map<std::uint16_t, char32_t> unicode;

    char32_t ToUnicode(std::uint16_t code) const {
        if (code < 0x80) return code;
        auto found = unicode.find(code);
        if (found != unicode.end()) return found->second;
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const std::size_t length = code > 0xFF ? 2 : 1;
        const std::string_view sjis(length == 2 ? bytes : bytes + 1, length);
        char32_t result = kNoCharacter;
        if (const std::optional<std::string> utf8 = platform::TrySjisToUtf8(sjis))
            result = SingleCodePoint(*utf8).value_or(kNoCharacter);
        unicode.emplace(code, result);
        return result;
    }
};

// The face and its caches are made by the first Open: a font that is never
// opened (the choice rows and the message window of runs without a device)
// takes no memory.
GlyphFont::GlyphFont() = default;
GlyphFont::~GlyphFont() = default;

bool GlyphFont::Open(std::string_view sjisFace, int height, int weight, std::string* why) {
    if (impl_)
        impl_->face.Close();
    else
        impl_ = std::make_unique<Impl>();
    const FontLocator locator(FontMap::FromEnvironment());
    std::string reason;
    const std::optional<LocatedFont> found = locator.Locate(sjisFace, weight, false, &reason);
    if (!found) {
        if (why) *why = reason;
        return false;
    }
    FaceStyle style;
    style.cellHeight = height;
    style.bold = weight >= 600;
    if (!impl_->face.Open(found->file, found->index, style, &reason)) {
        if (why) *why = reason;
        return false;
    }
    return true;
}

bool GlyphFont::IsOpen() const {
    return impl_ && impl_->face.IsOpen();
}

int GlyphFont::Ascent() const {
    return impl_ ? impl_->face.Ascent() : 0;
}

bool GlyphFont::Render(std::uint16_t sjisCode, Levels* out) const {
    *out = Levels{};
    GlyphBitmap bitmap;
    if (!impl_ || !impl_->face.Rasterize(impl_->ToUnicode(sjisCode), &bitmap)) return false;
    out->width = bitmap.width;
    out->height = bitmap.height;
    out->left = bitmap.left;
    out->top = bitmap.top;
    out->level.resize(bitmap.coverage.size());
    std::transform(bitmap.coverage.begin(), bitmap.coverage.end(), out->level.begin(),
                   CoverageToLevel);
    return true;
}

std::uint16_t GlyphCode(std::string_view ch) {
    if (ch.empty()) return 0;
    const auto first = static_cast<unsigned char>(ch[0]);
    // Every one-byte character is its own code: taking 0x7E and 0x7F as the
    // start of a two-byte code would pair them with whatever follows.
    if (first < 0x80) return first;
    const auto second = ch.size() > 1 ? static_cast<unsigned char>(ch[1]) : 0;
    return static_cast<std::uint16_t>(first << 8 | second);
}

void RasterizeGlyph(CImage16* dest, std::string_view ch, std::uint16_t base, int x, int y,
                    const GlyphFont& font, const ExternalGlyphTable* external) {
    if (!dest || !dest->Pixels() || ch.empty() || ch[0] == '\0') return;
    const std::uint16_t code = GlyphCode(ch);
    if (code == 0x8140) return;  // the full-width space
    if (external && code >= kExternalGlyphFirst && code <= kExternalGlyphLast) {
        DrawExternal(dest, *external, code - kExternalGlyphFirst, base, x, y);
        return;
    }
    if (!font.IsOpen()) return;
    GlyphBitmap& glyph = font.impl_->scratch;
    if (!font.impl_->face.Rasterize(font.impl_->ToUnicode(code), &glyph)) return;
    // The ascent line is the cell's top; the bitmap's top row lies `top`
    // rows above the baseline. Rows and columns outside the picture are cut.
    const int top = y + font.Ascent() - glyph.top;
    const int left = x + glyph.left;
    const int j0 = std::max(0, -top), j1 = std::min(glyph.height, dest->Height() - top);
    const int k0 = std::max(0, -left), k1 = std::min(glyph.width, dest->Width() - left);
    for (int j = j0; j < j1; ++j) {
        const std::uint8_t* in = glyph.coverage.data() + static_cast<std::size_t>(j) * glyph.width;
        std::uint8_t* row = dest->Pixels() + static_cast<std::size_t>(top + j) * dest->Width() * 2;
        for (int k = k0; k < k1; ++k) {
            const int f = CoverageToLevel(in[k]);
            if (f == 0) continue;
            const std::uint16_t value = Covered(base, std::min(f, 15));
            std::uint8_t* out = row + static_cast<std::size_t>(left + k) * 2;
            out[0] = static_cast<std::uint8_t>(value & 0xFF);
            out[1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
}

}  // namespace render
