#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finds the font file for a face name the game asks for. The game names
// Windows faces ("ＭＳ Ｐゴシック", "Arial"); a small map turns them into
// families installed here, and fontconfig finds the file.
//
// The player can change or extend the map with the environment variable
// ADVPLAY_FONT_MAP, a UTF-8 list of "face=target" pairs separated by ';':
//
//   ADVPLAY_FONT_MAP="ＭＳ Ｐゴシック=Noto Sans CJK JP;Arial=/home/me/fonts/arial.ttf"
//
// A target containing '/' is a font file used as it is; any other target is a
// fontconfig family name. Pairs without '=' or with an empty side are ignored.
namespace render {

struct FontMapEntry {
    std::string face;    // UTF-8, as the game names it
    std::string target;  // family name, or a file path when it contains '/'
};

class FontMap {
  public:
    // The built-in map: the two gothic faces to the IPA fonts, Arial to
    // Liberation Sans.
    static FontMap Defaults();
    // Defaults() changed by the pairs of ADVPLAY_FONT_MAP, when it is set.
    static FontMap FromEnvironment();

    // Adds or replaces the pairs of a "face=target;..." list. Returns the
    // number of pairs taken.
    int ApplyOverride(std::string_view list);
    void Set(std::string face, std::string target);
    // The target for a UTF-8 face name; the name itself when not mapped.
    std::string Target(std::string_view face) const;

    const std::vector<FontMapEntry>& Entries() const { return entries_; }

  private:
    std::vector<FontMapEntry> entries_;
};

struct LocatedFont {
    std::string file;
    int index = 0;       // face index inside the file
    bool exact = true;   // false when fontconfig substituted another family
    std::string family;  // the family found (UTF-8)
};

class FontLocator {
  public:
    explicit FontLocator(FontMap map) : map_(std::move(map)) {}

    // Finds a file for a Shift-JIS face name with weight (400, 700...) and
    // slant. When the mapped family is not installed, fontconfig's nearest
    // substitute is returned with exact false. nullopt when no file at all is
    // found; why then says what was looked for.
    std::optional<LocatedFont> Locate(std::string_view sjisFace, int weight, bool italic,
                                      std::string* why) const;

    const FontMap& Map() const { return map_; }

  private:
    FontMap map_;
};

// Finds a scalable font file for a language ("en", "pt_BR", "ja") through
// fontconfig. With a family name, that family (the language only ranks its
// faces); when it is not installed, fontconfig's nearest substitute for the
// language is returned with exact false and why filled. Without one, the
// best font for the language; nullopt, with why filled, when no installed
// font covers it. nullopt also when no file at all is found.
std::optional<LocatedFont> LocateFontForLanguage(std::string_view language, std::string_view family,
                                                 std::string* why);

}  // namespace render
