/*
 * Chooses which translation file to load. WantedLanguages turns --lang or the gettext locale
 * variables into an ordered, deduplicated list of file-safe language names. FindTranslation probes
 * those names across the given folders, and ShippedFont looks for a font beside the file found.
 */
#include "translate/Language.h"

#include <algorithm>
#include <system_error>

namespace translate {

namespace {

constexpr std::size_t kMaxNameBytes = 32;

// Names become file names, so only letters, digits, '_' and '-' are let through, within 1 to 32
// bytes.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// "C.UTF-8" counts as the original too, through the "C." prefix.
bool MeansOriginal(std::string_view name) {
    return name == "C" || name == "POSIX" || name == "original" || name.starts_with("C.");
}

// "pt_BR.UTF-8@euro" -> "pt_BR", "pt".
void AddCandidates(std::string_view name, std::vector<std::string>* out) {
    // The name is cut at the first '.' or '@', whichever comes first; a name that then fails
    // IsSafeName is dropped silently.
    name = name.substr(0, name.find_first_of(".@"));
    const auto add = [out](std::string_view n) {
        if (IsSafeName(n) && std::find(out->begin(), out->end(), n) == out->end())
            out->emplace_back(n);
    };
    add(name);
    const std::size_t region = name.find('_');
    if (region != std::string_view::npos) add(name.substr(0, region));
}

std::string_view Variable(const Getenv& getenv, const char* name) {
    const char* value = getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> WantedLanguages(std::string_view option, const Getenv& getenv) {
    std::vector<std::string> wanted;
    if (!option.empty()) {
        if (!MeansOriginal(option)) AddCandidates(option, &wanted);
        return wanted;
    }
    std::string_view locale;
    // A variable set to the empty string counts as unset, and the search moves on to the next one.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Variable(getenv, name);
        if (!locale.empty()) break;
    }
    // A C or POSIX locale means the original even when LANGUAGE is set.
    if (locale.empty() || MeansOriginal(locale)) return wanted;
    std::string_view list = Variable(getenv, "LANGUAGE");
    if (list.empty()) list = locale;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        AddCandidates(list.substr(0, colon), &wanted);
        // Empty items, as in "de::fr", give empty names that IsSafeName rejects.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return wanted;
}

std::optional<TranslationFile> FindTranslation(const std::vector<std::string>& languages,
                                               const std::vector<std::filesystem::path>& folders) {
    for (const std::string& language : languages) {
        // Checked again, since a caller may pass a list that did not come from WantedLanguages.
        if (!IsSafeName(language)) continue;
        for (const std::filesystem::path& folder : folders) {
            for (const char* extension : {".po", ".mo"}) {
                std::filesystem::path file = folder / "translations" / (language + extension);
                if (IsRegularFile(file)) return TranslationFile{file, language};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> ShippedFont(const TranslationFile& translation) {
    for (const char* extension : {".ttf", ".otf", ".ttc"}) {
        std::filesystem::path font = translation.file;
        // "translations/pt_BR.po" becomes "translations/pt_BR.ttf", then ".otf", then ".ttc"; the
        // first regular file found wins.
        font.replace_extension(extension);
        if (IsRegularFile(font)) return font;
    }
    return std::nullopt;
}

}  // namespace translate
