/*
 * Maps the game's face names through a FontMap and resolves them to font files, either as paths
 * the player gave or through fontconfig. Locate converts the Shift-JIS name, takes the mapped
 * target, and returns a path target after checking it exists. Otherwise it builds a pattern of
 * family, weight and slant, runs fontconfig's substitution and match, and reports whether the
 * match carries the family asked for. LocateFontForLanguage follows the same path with a language
 * and a scalable-only constraint in place of weight and slant. Patterns and language sets sit in
 * unique_ptrs, so each early return frees them.
 */
#include "render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/Sjis.h"

namespace render {
namespace {

// Blanks and tabs only; applied to both sides of each ADVPLAY_FONT_MAP pair.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Lets early returns destroy the patterns fontconfig makes.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The n-th string value, or nullptr; the string belongs to the pattern and lives only as long as
// it does.
const char* FcString(FcPattern* p, const char* object, int n) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch) return nullptr;
    return reinterpret_cast<const char*>(s);
}

// Only the first value is read; fallback when there is none.
int FcInt(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Lower-case ASCII letters without blanks: fontconfig compares family names
// that way, and so does the check below.
std::string FamilyKey(std::string_view name) {
    // Only ' ' is dropped and only A-Z lowered: "Liberation Sans" becomes "liberationsans", while
    // every other byte, UTF-8 included, stays as it is.
    std::string key;
    for (char c : name) {
        if (c == ' ') continue;
        key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

// True when one of the match's family names is the one asked for.
bool HasFamily(FcPattern* match, const std::string& family) {
    const std::string wanted = FamilyKey(family);
    // Walks the family values until FcString finds no more.
    for (int n = 0;; ++n) {
        const char* name = FcString(match, FC_FAMILY, n);
        if (!name) return false;
        if (FamilyKey(name) == wanted) return true;
    }
}

struct LangSetDeleter {
    void operator()(FcLangSet* s) const { FcLangSetDestroy(s); }
};
using LangSetPtr = std::unique_ptr<FcLangSet, LangSetDeleter>;

// fontconfig's spelling of a language tag ("pt_BR" becomes "pt-br").
std::string NormalLanguage(std::string_view language) {
    // Copied to get a terminating zero; the tag itself comes back when fontconfig gives nothing.
    const std::string tag(language);
    FcChar8* normal = FcLangNormalize(reinterpret_cast<const FcChar8*>(tag.c_str()));
    if (!normal) return tag;
    std::string result(reinterpret_cast<const char*>(normal));
    FcStrFree(normal);
    return result;
}

// True when the match's language set has the language (another territory
// of it counts).
bool CoversLanguage(FcPattern* match, const std::string& language) {
    FcLangSet* set = nullptr;
    // The set belongs to the match and is not freed here.
    if (FcPatternGetLangSet(match, FC_LANG, 0, &set) != FcResultMatch || !set) return false;
    // An equal language or another territory of it counts; only a different language does not.
    return FcLangSetHasLang(set, reinterpret_cast<const FcChar8*>(language.c_str())) !=
           FcLangDifferentLang;
}

}  // namespace

FontMap FontMap::Defaults() {
    FontMap map;
    map.Set("ＭＳ ゴシック", "IPAGothic");
    map.Set("ＭＳ Ｐゴシック", "IPAPGothic");
    map.Set("Arial", "Liberation Sans");
    return map;
}

FontMap FontMap::FromEnvironment() {
    FontMap map = Defaults();
    // Pairs apply over the defaults, so a pair for a built-in face replaces its target.
    if (const char* list = std::getenv("ADVPLAY_FONT_MAP")) map.ApplyOverride(list);
    return map;
}

// Example: "A=B;;C; =D;E=F=G" takes two pairs, A to B and E to "F=G"; the empty piece and C have
// no '=', and " =D" has an empty face once trimmed. A pair that replaces an earlier one still
// counts.
int FontMap::ApplyOverride(std::string_view list) {
    int taken = 0;
    while (!list.empty()) {
        size_t end = list.find(';');
        std::string_view pair = list.substr(0, end);
        // The last piece has no ';' after it and ends the list.
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view face = Trim(pair.substr(0, eq));
        std::string_view target = Trim(pair.substr(eq + 1));
        if (face.empty() || target.empty()) continue;
        Set(std::string(face), std::string(target));
        ++taken;
    }
    return taken;
}

// Faces compare byte for byte, not by FamilyKey; an equal entry is replaced in place, so each face
// appears once.
void FontMap::Set(std::string face, std::string target) {
    for (FontMapEntry& e : entries_) {
        if (e.face == face) {
            e.target = std::move(target);
            return;
        }
    }
    entries_.push_back({std::move(face), std::move(target)});
}

std::string FontMap::Target(std::string_view face) const {
    for (const FontMapEntry& e : entries_)
        if (e.face == face) return e.target;
    // An unmapped name is looked up as a family itself.
    return std::string(face);
}

std::optional<LocatedFont> FontLocator::Locate(std::string_view sjisFace, int weight, bool italic,
                                               std::string* why) const {
    // Map keys are UTF-8, so the game's Shift-JIS name is converted before the lookup.
    const std::string face = platform::Utf8(sjisFace);
    const std::string target = map_.Target(face);
    if (target.find('/') != std::string::npos) {
        // A file named by the player is taken as it is.
        if (!std::filesystem::is_regular_file(target)) {
            if (why) *why = "font file " + target + " for face " + face + " does not exist";
            return std::nullopt;
        }
        // A path counts as exact, stands as its own family name and uses the file's first face.
        return LocatedFont{target, 0, true, target};
    }
    if (!FcInit()) {
        if (why) *why = "fontconfig cannot start";
        return std::nullopt;
    }
    PatternPtr pattern(FcPatternCreate());
    // No why is given when fontconfig cannot make a pattern.
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(target.c_str()));
    // Weights 600 and above ask for bold: 700 is bold, 400 and 500 regular.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Configuration and default substitution fill in the pattern before FcFontMatch compares fonts
    // against it.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    const char* file = match ? FcString(match.get(), FC_FILE, 0) : nullptr;
    if (!file) {
        if (why) *why = "no font file found for face " + face + " (" + target + ")";
        return std::nullopt;
    }
    LocatedFont found;
    // Copied into a std::string while match, which owns the text, still lives.
    found.file = file;
    found.index = FcInt(match.get(), FC_INDEX, 0);
    found.exact = HasFamily(match.get(), target);
    const char* family = FcString(match.get(), FC_FAMILY, 0);
    found.family = family ? family : "";
    // why is filled on success too when a substitute was found, so a set why alone does not mean
    // failure.
    if (!found.exact && why)
        *why = "font " + target + " for face " + face + " is not installed; using " + found.family;
    return found;
}

std::optional<LocatedFont> LocateFontForLanguage(std::string_view language, std::string_view family,
                                                 std::string* why) {
    const std::string lang = NormalLanguage(language);
    const std::string wanted(family);
    // Names the search in messages, as "a font for language ja" when no family is given.
    const std::string what = (wanted.empty() ? "a font" : wanted) + " for language " + lang;
    if (!FcInit()) {
        if (why) *why = "fontconfig cannot start";
        return std::nullopt;
    }
    PatternPtr pattern(FcPatternCreate());
    LangSetPtr langs(FcLangSetCreate());
    // As in Locate, no why when fontconfig cannot make these.
    if (!pattern || !langs) return std::nullopt;
    if (!wanted.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(wanted.c_str()));
    // An empty language adds no language constraint at all.
    if (!lang.empty()) {
        FcLangSetAdd(langs.get(), reinterpret_cast<const FcChar8*>(lang.c_str()));
        FcPatternAddLangSet(pattern.get(), FC_LANG, langs.get());
    }
    // Leaves out fonts without scalable outlines, which FontFace::Open refuses.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    const char* file = match ? FcString(match.get(), FC_FILE, 0) : nullptr;
    if (!file) {
        if (why) *why = "no font file found for " + what;
        return std::nullopt;
    }
    // Without a family, a match that does not cover the language is no answer; with one, the
    // language only ranks that family's faces and is not checked.
    if (wanted.empty() && !lang.empty() && !CoversLanguage(match.get(), lang)) {
        if (why) *why = "no installed font covers language " + lang;
        return std::nullopt;
    }
    LocatedFont found;
    found.file = file;
    found.index = FcInt(match.get(), FC_INDEX, 0);
    // With no family asked for, any match counts as exact.
    found.exact = wanted.empty() || HasFamily(match.get(), wanted);
    const char* name = FcString(match.get(), FC_FAMILY, 0);
    found.family = name ? name : "";
    if (!found.exact && why) *why = "font " + what + " is not installed; using " + found.family;
    return found;
}

}  // namespace render
