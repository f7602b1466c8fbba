#include "render/ProseText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>
#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "resource/Image.h"

namespace render {
namespace {

// HarfBuzz positions at the FreeType size are 26.6 fixed point: 1/64 pixel.
int Pixels(std::int64_t units) {
    return static_cast<int>((units + 32) >> 6);
}

// Lines are cellHeight * 4 / 3 apart, rounded: 32 for the story's 24.
int LinePitch(int cellHeight) {
    return (cellHeight * 4 + 1) / 3;
}

// How many line cells fit the height: the last line needs only its cell.
std::size_t MaxLines(int cellHeight, int height) {
    if (height < cellHeight) return 0;
    return 1 + static_cast<std::size_t>((height - cellHeight) / LinePitch(cellHeight));
}

// Font units of the ascent and descent of a cell, measured as FontFace
// measures the story font: the OS/2 Windows metrics when the font has them,
// else the horizontal header's.
void CellUnits(FT_Face face, double* ascent, double* descent) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        *ascent = os2->usWinAscent;
        *descent = os2->usWinDescent;
        return;
    }
    *ascent = face->ascender;
    *descent = -face->descender;
    if (*ascent + *descent <= 0) {
        *ascent = face->units_per_EM * 0.8;
        *descent = face->units_per_EM * 0.2;
    }
}

// FreeType coverage 0..255 to a level 1..15 of the alpha nibble (0: not
// covered), rounded to the nearest of 16 steps as the story glyphs are.
int CoverageToLevel(std::uint8_t coverage) {
    return std::min((coverage * 16 + 127) / 255, 15);
}

// The text laid out: at most kMaxProseBytes, cut before a character whose
// bytes would not all fit.
std::string_view BoundedText(std::string_view utf8) {
    if (utf8.size() <= kMaxProseBytes) return utf8;
    std::size_t end = kMaxProseBytes;
    for (int back = 0;
         back < 3 && end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++back)
        --end;
    return utf8.substr(0, end);
}

// Decodes the well-formed UTF-8 sequence at text[at]: its code point, and
// its length in *length; 0 when the byte starts none (a stray continuation,
// an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut
// short).
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t* length) {
    auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    *length = 0;
    if (lead < 0x80) {
        *length = 1;
        return lead;
    }
    std::size_t bytes = 0;
    char32_t value = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        bytes = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        bytes = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        bytes = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < bytes; ++i, low = 0x80, high = 0xBF) {
        const unsigned next = byte(at + i);
        if (next < low || next > high) return 0;
        value = value << 6 | (next & 0x3F);
    }
    *length = bytes;
    return value;
}

// Characters the installed libunibreak aborts on: U+FFFF, which it takes for
// the end of the text, and the regional indicators, which its tables lack.
bool BreakerRefuses(char32_t c) {
    return c == 0xFFFF || (c >= 0x1F1E6 && c <= 0x1F1FF);
}

// libunibreak's verdict after every byte of the text. It is given well-formed
// UTF-8 of characters it takes only (it aborts on some malformed sequences
// too): every other byte becomes an 'a', which breaks as a letter does, as
// does the replacement character HarfBuzz shows for a malformed byte, so the
// verdicts stay at the text's byte offsets.
std::vector<char> BreaksAfter(std::string_view text, const std::string& language) {
    static std::once_flag once;
    std::call_once(once, init_linebreak);
    std::string taken(text);
    for (std::size_t i = 0; i < taken.size();) {
        std::size_t length = 0;
        const char32_t c = DecodeAt(taken, i, &length);
        if (length == 0 || BreakerRefuses(c)) {
            length = std::max<std::size_t>(length, 1);
            std::fill_n(taken.begin() + static_cast<std::ptrdiff_t>(i), length, 'a');
        }
        i += length;
    }
    std::vector<char> breaks(text.size(), LINEBREAK_NOBREAK);
    if (!taken.empty())
        set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(taken.data()), taken.size(),
                            language.empty() ? nullptr : language.c_str(), breaks.data());
    return breaks;
}

// One cluster of a shaped paragraph, before it is placed on a line.
struct Unit {
    std::size_t byteBegin = 0;
    std::size_t byteEnd = 0;
    std::int64_t advance = 0;  // 26.6
    unsigned firstGlyph = 0;   // its glyphs in the shaped buffer
    unsigned endGlyph = 0;
    bool space = false;  // a U+0020: not drawn, no width at a line's end
    bool wait = false;   // a wait marker: not shaped, no width
    bool breakBefore = false;
    bool mustBreakBefore = false;
};

// Greedy fill: the end of the line starting at unit `first`, the last break
// opportunity whose text fits the width (trailing spaces and markers do not
// count), else the cluster that overflows when the line has no opportunity.
// The first cluster always stays, so every line takes at least one.
std::size_t LineEnd(const std::vector<Unit>& units, std::size_t first, int width) {
    std::int64_t pen = 0, ink = 0;
    std::size_t lastBreak = first;
    for (std::size_t j = first; j < units.size(); ++j) {
        const Unit& unit = units[j];
        if (j > first && unit.mustBreakBefore) return j;
        if (j > first && unit.breakBefore) lastBreak = j;
        const std::int64_t next = pen + unit.advance;
        const std::int64_t nextInk = unit.space || unit.wait ? ink : next;
        if (j > first && Pixels(nextInk) > width) return lastBreak > first ? lastBreak : j;
        pen = next;
        ink = nextInk;
    }
    return units.size();
}

}  // namespace

struct ProseFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;  // reused by every shaping
    double ascentUnits = 0;
    double descentUnits = 0;
    int cellHeight = 0;
    int ascent = 0;

    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);  // releases the face it references
        if (library) FT_Done_FreeType(library);
    }
};

ProseFont::ProseFont() = default;
ProseFont::~ProseFont() = default;

bool ProseFont::Open(const std::string& file, int faceIndex, std::string* why) {
    Close();
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        Close();
        return false;
    };
    impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        return fail("FreeType cannot start");
    }
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, file.c_str(), faceIndex, &face) != 0)
        return fail("FreeType cannot open " + file);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The HarfBuzz font owns the face from here on.
    impl_->font = hb_ft_font_create_referenced(face);
    FT_Done_Face(face);
    impl_->face = face;
    impl_->buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(impl_->buffer)) return fail("out of memory");
    if (!FT_IS_SCALABLE(face)) return fail(file + " has no scalable outlines");
    CellUnits(face, &impl_->ascentUnits, &impl_->descentUnits);
    if (!SetCellHeight(24)) return fail(file + " cannot be sized");
    return true;
}

void ProseFont::Close() {
    impl_.reset();
}

bool ProseFont::IsOpen() const {
    return impl_ && impl_->face;
}

bool ProseFont::SetCellHeight(int pixels) {
    if (!IsOpen() || pixels <= 0 || pixels > kMaxProseCellHeight) return false;
    Impl& f = *impl_;
    if (pixels == f.cellHeight) return true;
    const double units = f.face->units_per_EM;
    const double ppem = pixels * units / (f.ascentUnits + f.descentUnits);
    if (FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0)
        return false;
    hb_ft_font_changed(f.font);
    f.cellHeight = pixels;
    f.ascent = static_cast<int>(std::lround(f.ascentUnits * ppem / units));
    return true;
}

int ProseFont::CellHeight() const {
    return IsOpen() ? impl_->cellHeight : 0;
}

int ProseFont::Ascent() const {
    return IsOpen() ? impl_->ascent : 0;
}

namespace {

// Lays the text out at one size onto a page: paragraph by paragraph, each
// shaped as one run, its clusters broken into lines.
class Layouter {
  public:
    Layouter(hb_font_t* font, hb_buffer_t* buffer, std::string_view text,
             const std::vector<char>& breaks, const ProseBox& box)
        : font_(font), buffer_(buffer), text_(text), breaks_(breaks), box_(box) {
        if (!box.language.empty()) language_ = hb_language_from_string(box.language.c_str(), -1);
    }

    // Fills the page at the font's current size. False when the lines run
    // past the box: the page then holds the lines that fit.
    bool LayOut(int cellHeight, int ascent, ProsePage* page) {
        page_ = page;
        *page = ProsePage{};
        page->cellHeight = cellHeight;
        page->ascent = ascent;
        page->linePitch = LinePitch(cellHeight);
        maxLines_ = MaxLines(cellHeight, box_.height);
        if (text_.empty()) return true;
        for (std::size_t begin = 0;;) {
            const std::size_t end = std::min(text_.find('\n', begin), text_.size());
            if (!LayParagraph(begin, end)) return false;
            if (end == text_.size()) break;
            begin = end + 1;
        }
        page->textEnd = text_.size();
        return true;
    }

  private:
    bool LayParagraph(std::size_t begin, std::size_t end) {
        if (begin == end) {
            if (page_->lines.size() >= maxLines_) return Cut(begin);
            AddLine(0, 0);
            return true;
        }
        Shape(begin, end);
        MakeUnits(begin, end);
        for (std::size_t first = 0; first < units_.size();) {
            if (page_->lines.size() >= maxLines_) return Cut(units_[first].byteBegin);
            const std::size_t last = LineEnd(units_, first, box_.width);
            AddLine(first, last);
            first = last;
        }
        return true;
    }

    bool Cut(std::size_t textEnd) {
        page_->textEnd = textEnd;
        return false;
    }

    // Shapes the paragraph without its wait markers, so that the text around
    // a marker kerns and joins as if it were not there; the markers' offsets
    // are kept for MakeUnits.
    void Shape(std::size_t begin, std::size_t end) {
        hb_buffer_clear_contents(buffer_);
        markers_.clear();
        const int length = static_cast<int>(text_.size());
        for (std::size_t from = begin;;) {
            std::size_t marker = text_.find(kProseWaitMarker, from);
            if (marker >= end) marker = end;
            if (marker > from)
                hb_buffer_add_utf8(buffer_, text_.data(), length, static_cast<unsigned>(from),
                                   static_cast<int>(marker - from));
            if (marker == end) break;
            markers_.push_back(marker);
            from = marker + kProseWaitMarker.size();
        }
        hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
        if (language_) hb_buffer_set_language(buffer_, language_);
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font_, buffer_, nullptr, 0);
    }

    // Turns the shaped glyphs and the markers into clusters in byte order.
    // In a left-to-right run HarfBuzz's cluster values never decrease; a
    // glyph whose value does not pass the last cluster's joins it.
    void MakeUnits(std::size_t begin, std::size_t end) {
        units_.clear();
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
        std::size_t nextMarker = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t at = std::clamp<std::size_t>(info[i].cluster, begin, end - 1);
            if (units_.empty() || at > units_.back().byteBegin) {
                while (nextMarker < markers_.size() && markers_[nextMarker] < at)
                    AddMarker(markers_[nextMarker++]);
                Unit unit;
                unit.byteBegin = at;
                unit.firstGlyph = i;
                units_.push_back(unit);
            }
            units_.back().endGlyph = i + 1;
            units_.back().advance += position[i].x_advance;
        }
        while (nextMarker < markers_.size()) AddMarker(markers_[nextMarker++]);
        // Bytes the shaper dropped (a paragraph of default-ignorables) still
        // need a cluster.
        if (units_.empty()) units_.push_back(Unit{});
        units_.front().byteBegin = begin;
        for (std::size_t i = 0; i < units_.size(); ++i) {
            Unit& unit = units_[i];
            unit.byteEnd = i + 1 < units_.size() ? units_[i + 1].byteBegin : end;
            unit.space =
                !unit.wait && text_.substr(unit.byteBegin, unit.byteEnd - unit.byteBegin) == " ";
            if (i == 0) continue;
            const char verdict = breaks_[unit.byteBegin - 1];
            unit.mustBreakBefore = verdict == LINEBREAK_MUSTBREAK;
            unit.breakBefore = unit.mustBreakBefore || verdict == LINEBREAK_ALLOWBREAK;
        }
        // A marker stays with the text before it: a break allowed before it
        // moves after it (the paragraph's end is a break anyway).
        for (std::size_t i = 1; i < units_.size(); ++i) {
            Unit& unit = units_[i];
            if (!unit.wait || !unit.breakBefore || unit.mustBreakBefore) continue;
            unit.breakBefore = false;
            if (i + 1 < units_.size()) units_[i + 1].breakBefore = true;
        }
    }

    void AddMarker(std::size_t at) {
        Unit unit;
        unit.byteBegin = at;
        unit.wait = true;
        units_.push_back(unit);
    }

    // Places units [first, last) on a new line at the pen's left edge.
    void AddLine(std::size_t first, std::size_t last) {
        ProseLine line;
        line.top = static_cast<int>(page_->lines.size()) * page_->linePitch;
        line.firstCluster = static_cast<int>(page_->clusters.size());
        std::int64_t pen = 0, ink = 0;
        for (std::size_t i = first; i < last; ++i) {
            pen += units_[i].advance;
            if (!units_[i].space && !units_[i].wait) ink = pen;
        }
        line.width = Pixels(ink);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
        const int baseline = line.top + page_->ascent;
        const int lineIndex = static_cast<int>(page_->lines.size());
        pen = 0;
        for (std::size_t i = first; i < last; ++i) {
            const Unit& unit = units_[i];
            const int cluster = static_cast<int>(page_->clusters.size());
            const int x0 = std::clamp(Pixels(pen), 0, line.width);
            if (!unit.space && !unit.wait) {
                for (unsigned g = unit.firstGlyph; g < unit.endGlyph; ++g) {
                    page_->glyphs.push_back({info[g].codepoint, Pixels(pen + position[g].x_offset),
                                             baseline - Pixels(position[g].y_offset), cluster});
                    pen += position[g].x_advance;
                }
            } else {
                pen += unit.advance;
            }
            page_->clusters.push_back({lineIndex, x0, std::clamp(Pixels(pen), 0, line.width),
                                       unit.byteBegin, unit.byteEnd, unit.wait});
        }
        line.endCluster = static_cast<int>(page_->clusters.size());
        page_->lines.push_back(line);
    }

    hb_font_t* font_;
    hb_buffer_t* buffer_;
    std::string_view text_;
    const std::vector<char>& breaks_;
    const ProseBox& box_;
    hb_language_t language_ = nullptr;
    ProsePage* page_ = nullptr;
    std::size_t maxLines_ = 0;
    std::vector<std::size_t> markers_;
    std::vector<Unit> units_;
};

bool ValidBox(const ProseBox& box) {
    return box.width > 0 && box.height > 0 && box.cellHeight > 0 && box.minCellHeight > 0 &&
           box.cellHeight <= kMaxProseCellHeight;
}

}  // namespace

bool LayoutProse(ProseFont& font, std::string_view utf8, const ProseBox& box, ProsePage* out) {
    *out = ProsePage{};
    if (!font.IsOpen() || !ValidBox(box)) return false;
    ProseFont::Impl& f = *font.impl_;
    const std::string_view text = BoundedText(utf8);
    const std::vector<char> breaks = BreaksAfter(text, box.language);
    Layouter layouter(f.font, f.buffer, text, breaks, box);
    auto layOut = [&](int cellHeight, ProsePage* page) {
        font.SetCellHeight(cellHeight);
        return layouter.LayOut(cellHeight, f.ascent, page);
    };
    // The largest size that fits: box.cellHeight, else halving between the
    // smallest size (which must fit) and the largest known not to.
    const int smallest = std::min(box.minCellHeight, box.cellHeight);
    bool fits = layOut(box.cellHeight, out);
    if (!fits && smallest < box.cellHeight) {
        ProsePage trial;
        if (layOut(smallest, &trial)) {
            int low = smallest, high = box.cellHeight;
            std::swap(*out, trial);
            while (high - low > 1) {
                const int middle = low + (high - low) / 2;
                if (layOut(middle, &trial)) {
                    low = middle;
                    std::swap(*out, trial);
                } else {
                    high = middle;
                }
            }
            fits = true;
        } else {
            std::swap(*out, trial);
        }
    }
    font.SetCellHeight(out->cellHeight);
    out->shrunk = out->cellHeight < box.cellHeight;
    out->cut = !fits || text.size() < utf8.size();
    return true;
}

namespace {

// Writes one rendered glyph's covered pixels, its pen origin at (penX,
// baseline); rows and columns outside the picture are skipped.
void BlitGlyph(const FT_GlyphSlotRec_& slot, std::uint16_t base, std::int64_t penX,
               std::int64_t baseline, CImage16* dest) {
    const FT_Bitmap& bitmap = slot.bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const std::int64_t left = penX + slot.bitmap_left;
    const std::int64_t top = baseline - slot.bitmap_top;
    const std::int64_t width = bitmap.width, height = bitmap.rows;
    const std::int64_t j0 = std::max<std::int64_t>(0, -top);
    const std::int64_t j1 = std::min<std::int64_t>(height, dest->Height() - top);
    const std::int64_t k0 = std::max<std::int64_t>(0, -left);
    const std::int64_t k1 = std::min<std::int64_t>(width, dest->Width() - left);
    for (std::int64_t j = j0; j < j1; ++j) {
        const std::int64_t row = bitmap.pitch >= 0 ? j : height - 1 - j;
        const std::uint8_t* in = bitmap.buffer + row * std::abs(bitmap.pitch);
        std::uint8_t* out = dest->Pixels() + ((top + j) * dest->Width() + left + k0) * 2;
        for (std::int64_t k = k0; k < k1; ++k, out += 2) {
            const int level = CoverageToLevel(in[k]);
            if (level == 0) continue;
            const auto value = static_cast<std::uint16_t>(base + level * 0x1000);
            out[0] = static_cast<std::uint8_t>(value & 0xFF);
            out[1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
}

}  // namespace

void RasterizeProse(const ProsePage& page, ProseFont& font, std::uint16_t base, int x, int y,
                    CImage16* dest) {
    if (!dest || !dest->Pixels() || page.glyphs.empty()) return;
    if (!font.SetCellHeight(page.cellHeight)) return;
    FT_Face face = font.impl_->face;
    for (const ProseGlyph& glyph : page.glyphs) {
        // Outlines, as the story glyphs are drawn: embedded bitmaps would not
        // match the shaped advances.
        if (FT_Load_Glyph(face, glyph.glyphId, FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        BlitGlyph(*face->glyph, base, std::int64_t{x} + glyph.x, std::int64_t{y} + glyph.baselineY,
                  dest);
    }
}

}  // namespace render
