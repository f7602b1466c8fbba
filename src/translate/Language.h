#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which translation to play with: the player's choice (--lang) or the
// environment's language as gettext reads it, and the file that holds it.
namespace translate {

// Reads an environment variable; null when unset.
using Getenv = std::function<const char*(const char*)>;

// The language names to try, best first. --lang LANG alone when given (and
// nothing for "C", "POSIX" or "original": play the original); otherwise, as
// gettext does: the locale is the first set of LC_ALL, LC_MESSAGES and LANG;
// a "C" or "POSIX" locale, or none, means the original; else LANGUAGE's
// colon-separated list when set, else the locale. Each name gives itself
// without its codeset and modifier, then its bare language ("pt_BR.UTF-8"
// gives "pt_BR", "pt"). Names that are not plain letters, digits, '_' and
// '-' (at most 32) are dropped: they become file names.
std::vector<std::string> WantedLanguages(std::string_view option, const Getenv& getenv);

struct TranslationFile {
    std::filesystem::path file;
    std::string language;
};

// The first of "translations/LANG.po" and "translations/LANG.mo" that is
// there, for each language in turn, in each folder in turn (the game folder,
// then the save folder for a game that cannot be written to).
std::optional<TranslationFile> FindTranslation(const std::vector<std::string>& languages,
                                               const std::vector<std::filesystem::path>& folders);

// A font file shipped with the translation: "translations/LANG.ttf", ".otf"
// or ".ttc" beside the file; nullopt when there is none.
std::optional<std::filesystem::path> ShippedFont(const TranslationFile& translation);

}  // namespace translate
