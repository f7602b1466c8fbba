/*
 * Draws Shift-JIS or UTF-8 labels for the system screens. Each character becomes a 32-bit cache
 * key, and its glyph is rasterised by the face into a shared atlas on first lookup. DrawKeys asks
 * TextLayout to break and place lines using each glyph's advance, then queues one clipped,
 * textured quad per glyph on the device's quad batch. InterfaceFonts builds a fixed table of faces
 * into these fonts and logs missing or substituted faces only during its first set-up.
 */
#include "render/InterfaceFont.h"

#include <algorithm>
#include <cstring>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "render/QuadBatch.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

namespace {

// The Unicode character of one Shift-JIS code; one that has none becomes '?'.
char32_t ToUnicode(std::uint16_t code) {
    // A code below 0x80 is already its Unicode value, so it skips the conversion.
    if (code < 0x80) return code;
    char bytes[2];
    std::size_t length = 0;
    // A code above 0xFF is lead * 256 + trail, so the high byte goes first; a code in 0x80..0xFF
    // is converted as a single byte.
    if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
    bytes[length++] = static_cast<char>(code & 0xFF);
    const std::string utf8 = platform::Utf8(std::string_view(bytes, length));
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    // Only the first UTF-8 character of the conversion is decoded; an empty or undecodable result
    // falls through to '?'.
    if (n >= 1 && s[0] < 0x80) return s[0];
    if (n >= 2 && (s[0] & 0xE0) == 0xC0) return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    if (n >= 3 && (s[0] & 0xF0) == 0xE0)
        return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    if (n >= 4 && (s[0] & 0xF8) == 0xF0)
        return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) |
               (s[3] & 0x3Fu);
    return U'?';
}

// Splits a zero-terminated Shift-JIS text into character codes. A lead byte
// without its trail byte at the end of the text is dropped.
std::vector<std::uint16_t> SjisCodes(const char* text) {
    std::vector<std::uint16_t> codes;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length; ++i) {
        if (platform::IsSjisLead(s[i])) {
            // A lead byte that is the last byte ends the loop, so it is dropped rather than paired
            // with the zero terminator.
            if (i + 1 >= length) break;
            codes.push_back(static_cast<std::uint16_t>(s[i] << 8 | s[i + 1]));
            ++i;
        } else {
            codes.push_back(s[i]);
        }
    }
    return codes;
}

// The characters of a UTF-8 text; a byte that starts no valid sequence
// stands for U+FFFD.
std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        const int length = b < 0x80             ? 1
                           : (b & 0xE0) == 0xC0 ? 2
                           : (b & 0xF0) == 0xE0 ? 3
                           : (b & 0xF8) == 0xF0 ? 4
                                                : 0;
        // A sequence is valid only if all its bytes fit in the text and each continuation byte is
        // 10xxxxxx; for "\xE3\x81" at the end, the three-byte length overruns, giving U+FFFD, and
        // the lone 0x81 then gives a second U+FFFD.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= n;
        char32_t cp = length == 1   ? b
                      : length == 2 ? b & 0x1Fu
                      : length == 3 ? b & 0x0Fu
                                    : b & 0x07u;
        for (int k = 1; valid && k < length; ++k) {
            valid = (s[i + static_cast<std::size_t>(k)] & 0xC0) == 0x80;
            cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3Fu);
        }
        out.push_back(valid ? cp : U'\uFFFD');
        // On an invalid sequence only one byte is consumed, so decoding picks up again at the next
        // byte.
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

// A glyph's key in the cache: a Shift-JIS code as it is, a Unicode character
// above every such code.
constexpr std::uint32_t kUnicodeKey = 0x01000000;

// What the line breaker sees of a Unicode character: Shift-JIS codes tell it
// a space, a one-byte character (a word goes on) and a two-byte one (a break
// may fall beside it). Letters of alphabetic scripts keep their words whole.
std::uint16_t BreakClass(char32_t cp) {
    if (cp < 0x80) return static_cast<std::uint16_t>(cp);
    // For example, 'é' (U+00E9) becomes 'a' and does not split a word, while U+3042 becomes
    // 0x889F, which the breaker treats as a two-byte character.
    return cp < 0x2E80 ? std::uint16_t{'a'} : std::uint16_t{0x889F};
}

}  // namespace

bool InterfaceFont::Create(RenderDevice* device, const render::FontLocator& locator,
                           std::string_view sjisFace, int height, int weight, bool italic,
                           std::string* note) {
    // Releasing first means that any early return below leaves the font empty instead of holding a
    // previous face.
    Release();
    if (!device) {
        if (note) *note = "no render device";
        return false;
    }
    std::string why;
    const std::optional<render::LocatedFont> found = locator.Locate(sjisFace, weight, italic, &why);
    if (!found) {
        if (note) *note = why;
        return false;
    }
    // A substituted family is not a failure: the locator's reason is passed on and creation
    // continues.
    if (!found->exact && note) *note = why;
    render::FaceStyle style;
    style.cellHeight = height;
    // Only weights of 600 and up are bold, so 500 is drawn regular and 700 bold.
    style.bold = weight >= 600;
    style.italic = italic;
    if (!face_.Open(found->file, found->index, style, &why)) {
        if (note) *note = why;
        return false;
    }
    // device_ is set only after the face has opened, so Empty() stays true on every failure path.
    device_ = device;
    atlas_ = std::make_unique<render::GlyphAtlas>(device);
    return true;
}

void InterfaceFont::Release() {
    glyphs_.clear();
    atlas_.reset();
    face_.Close();
    device_ = nullptr;
    rasterized_ = 0;
}

const InterfaceFont::CachedGlyph& InterfaceFont::Glyph(std::uint32_t key) {
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    CachedGlyph glyph;
    // Keys at or above kUnicodeKey carry a Unicode character; smaller keys are Shift-JIS codes and
    // must be converted first.
    const char32_t cp = key >= kUnicodeKey ? static_cast<char32_t>(key - kUnicodeKey)
                                           : ToUnicode(static_cast<std::uint16_t>(key));
    // Control characters take no room and show nothing.
    if (cp >= 0x20) {
        render::GlyphBitmap bitmap;
        // Counts every attempt, including failed ones; because the result is cached either way, a
        // character is attempted at most once until the cache is cleared.
        ++rasterized_;
        if (face_.Rasterize(cp, &bitmap)) {
            bool reset = false;
            // A reset atlas invalidates every slot already cached, so all entries are dropped; the
            // new glyph's slot lies in the fresh atlas and is kept.
            if (!atlas_->Insert(bitmap, &glyph.slot, &reset)) glyph.slot = render::AtlasSlot{};
            if (reset) glyphs_.clear();
            glyph.left = bitmap.left;
            glyph.top = bitmap.top;
            glyph.advance = bitmap.advance;
        }
    }
    // Control characters and glyphs that failed to rasterise are stored too, with a default slot
    // and zero advance, so they take no room in layout.
    return glyphs_.emplace(key, glyph).first->second;
}

void InterfaceFont::QueueGlyph(const CachedGlyph& glyph, int penX, int baseline,
                               const TextRect& clip, std::uint32_t argb) {
    const CTexture* page = atlas_->Page(glyph.slot.page);
    if (!page) return;
    const int x = penX + glyph.left;
    // The bitmap's top is measured upward from the baseline, so it is subtracted to get the screen
    // row.
    const int y = baseline - glyph.top;
    const int x0 = std::max(x, clip.left);
    const int y0 = std::max(y, clip.top);
    const int x1 = std::min(x + glyph.slot.width, clip.right);
    const int y1 = std::min(y + glyph.slot.height, clip.bottom);
    // Nothing is queued when the glyph lies wholly outside the clip rectangle.
    if (x0 >= x1 || y0 >= y1) return;
    constexpr float kTexel = 1.0f / render::GlyphAtlas::kPageSize;
    // Texture coordinates skip the clipped part: with slot.x 100, x 10 and clip.left 12, u0 is
    // (100 + 2) / kPageSize.
    const float u0 = (glyph.slot.x + x0 - x) * kTexel;
    const float u1 = (glyph.slot.x + x1 - x) * kTexel;
    const float v0 = (glyph.slot.y + y0 - y) * kTexel;
    const float v1 = (glyph.slot.y + y1 - y) * kTexel;
    const float left = x0 - 0.5f, right = x1 - 0.5f, top = y0 - 0.5f, bottom = y1 - 0.5f;
    const QuadVertex corners[4] = {{left, top, 0, u0, v0, argb},
                                   {right, top, 0, u1, v0, argb},
                                   {left, bottom, 0, u0, v1, argb},
                                   {right, bottom, 0, u1, v1, argb}};
    device_->Quads().Add(corners, page, QuadBlend::Normal);
}

int InterfaceFont::Draw(const char* sjisText, const TextRect& rect, unsigned format,
                        std::uint32_t argb) {
    if (Empty() || !sjisText) return 0;
    std::vector<std::uint32_t> keys;
    std::vector<std::uint16_t> breaks = SjisCodes(sjisText);
    keys.assign(breaks.begin(), breaks.end());
    return DrawKeys(keys, breaks, rect, format, argb);
}

int InterfaceFont::DrawUtf8(std::string_view utf8, const TextRect& rect, unsigned format,
                            std::uint32_t argb) {
    if (Empty()) return 0;
    std::vector<std::uint32_t> keys;
    std::vector<std::uint16_t> breaks;
    for (char32_t cp : CodePoints(utf8)) {
        keys.push_back(kUnicodeKey + static_cast<std::uint32_t>(cp));
        breaks.push_back(BreakClass(cp));
    }
    return DrawKeys(keys, breaks, rect, format, argb);
}

int InterfaceFont::DrawKeys(const std::vector<std::uint32_t>& keys,
                            const std::vector<std::uint16_t>& breaks, const TextRect& rect,
                            unsigned format, std::uint32_t argb) {
    if (keys.empty()) return 0;
    std::vector<render::LayoutChar> chars;
    chars.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        chars.push_back({breaks[i], Glyph(keys[i]).advance});
    const std::vector<render::LayoutLine> lines =
        render::LayoutText(chars, rect, format, face_.CellHeight());
    // A wide-open clip rectangle stands for no clipping.
    const TextRect clip =
        (format & kTextNoClip) ? TextRect{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20} : rect;
    // A kTextNoClip flag has already swapped the clip for a ±2^20 rectangle, so in practice only
    // the layout rectangle limits the drawing.
    for (const render::LayoutLine& line : lines) {
        int penX = line.x;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const CachedGlyph& glyph = Glyph(keys[i]);
            // Each line's baseline sits the face's ascent below the top of its cell, and the pen
            // moves on by each glyph's advance.
            QueueGlyph(glyph, penX, line.y + face_.Ascent(), clip, argb);
            penX += glyph.advance;
        }
    }
    // The height is the line count times the cell height, regardless of the rectangle: three lines
    // at height 14 return 42.
    return static_cast<int>(lines.size()) * face_.CellHeight();
}

namespace {

struct FontParams {
    const char* face;  // UTF-8
    int height;
    int weight;
    bool italic;
};

// In InterfaceFontId order.
constexpr FontParams kFontParamss[InterfaceFonts::kCount] = {
    {"ＭＳ Ｐゴシック", 12, 400, false}, {"ＭＳ Ｐゴシック", 14, 400, false},
    {"ＭＳ Ｐゴシック", 16, 400, false}, {"Arial", 12, 400, false},
    {"ＭＳ Ｐゴシック", 18, 400, false}, {"ＭＳ Ｐゴシック", 18, 400, true},
    {"ＭＳ Ｐゴシック", 20, 700, false},
};

}  // namespace

void InterfaceFonts::Setup(RenderDevice* device) {
    Setup(device, render::FontMap::FromEnvironment());
}

void InterfaceFonts::Setup(RenderDevice* device, const render::FontMap& map) {
    const render::FontLocator locator(map);
    // Entry i of the table builds fonts_[i], so the table order must match InterfaceFontId; face
    // names are stored in UTF-8 and converted to Shift-JIS for the locator.
    for (std::size_t i = 0; i < kCount; ++i) {
        const FontParams& params = kFontParamss[i];
        std::string note;
        const bool made = fonts_[i].Create(device, locator, platform::Sjis(params.face),
                                           params.height, params.weight, params.italic, &note);
        // Only the first set-up logs, and only for a font that failed or came with a note (a
        // substituted face).
        if (reported_ || (made && note.empty())) continue;
        std::string line = std::string(params.face) + " " + std::to_string(params.height) + ": ";
        line += made ? note : "font not created: " + note;
        app::gLog.Line(2, "InterfaceFonts::Setup", 0, platform::Sjis(line));
    }
    // Set even when nothing was logged, so later set-ups after a mode switch stay silent.
    reported_ = true;
}

void InterfaceFonts::Release() {
    for (InterfaceFont& font : fonts_) font.Release();
}
