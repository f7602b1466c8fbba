/*
 * Reads and writes the preferences file. LoadPreferences reads at most kMaxFileBytes from the save
 * folder and hands the text to ParsePreferences, which trims each line and gives each "key=value"
 * to Apply. A failure along the way leaves the defaults and a level-2 log line. StorePreferences
 * writes the text of FormatPreferences whole, through an atomic write. A key given twice keeps its
 * last valid value.
 */
#include "access/Preferences.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace accessibility {

namespace {

constexpr const char* kSource = "Preferences";
// A few short lines; anything far longer is not this file.
constexpr std::uint64_t kMaxFileBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<int> Number(std::string_view value) {
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a number: "1x" fails, and so does "+1", which from_chars does not
    // accept.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return n;
}

bool SetFlag(std::string_view value, bool* flag) {
    const std::optional<int> n = Number(value);
    // Only 0 and 1 count; "2" or "true" leaves the flag as it was.
    if (!n || (*n != 0 && *n != 1)) return false;
    *flag = *n == 1;
    return true;
}

bool SetTextSize(std::string_view value, int* size) {
    const std::optional<int> n = Number(value);
    // The size must be one of the listed sizes: 28 is taken, 26 is not.
    if (!n || std::find(std::begin(kTranslatedTextSizes), std::end(kTranslatedTextSizes), *n) ==
                  std::end(kTranslatedTextSizes))
        return false;
    *size = *n;
    return true;
}

// Applies one "key=value"; false for a known key with a bad value.
bool Apply(std::string_view key, std::string_view value, Preferences* out) {
    if (key == "self_voicing") return SetFlag(value, &out->selfVoicing);
    if (key == "opaque_window") return SetFlag(value, &out->opaqueWindow);
    if (key == "translated_text_size") return SetTextSize(value, &out->translatedTextSize);
    // Unknown keys succeed, so they are ignored rather than reported.
    return true;
}

void Note(int level, const std::string& text) {
    app::gLog.Line(level, kSource, 0, platform::Sjis(text));
}

}  // namespace

std::optional<Preferences> ParsePreferences(std::string_view text, std::string* why) {
    Preferences out;
    int lineNumber = 0;
    while (!text.empty()) {
        // With no line feed left, npos is clamped to the text's length, and the removal below is
        // clamped too, so a last line without a line feed is still read.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // Blank and comment lines are counted as well, so the numbers match the file's own lines.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            *why = "line " + std::to_string(lineNumber) + " has no \"=\"";
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        // Apply runs in every case; only the first bad value is named in *why, and later bad
        // values keep their defaults silently.
        if (!Apply(key, Trim(line.substr(equals + 1)), &out) && why->empty())
            *why = "line " + std::to_string(lineNumber) + ": bad value for " + std::string(key);
    }
    return out;
}

std::string FormatPreferences(const Preferences& p) {
    return "# advplay's own preferences; the game's settings are in system.dat\n"
           "self_voicing=" +
           std::to_string(p.selfVoicing ? 1 : 0) +
           "\nopaque_window=" + std::to_string(p.opaqueWindow ? 1 : 0) +
           "\ntranslated_text_size=" + std::to_string(p.translatedTextSize) + "\n";
}

int NextTranslatedTextSize(int size) {
    const auto* at =
        std::find(std::begin(kTranslatedTextSizes), std::end(kTranslatedTextSizes), size);
    // A size not in the list, or the last size, goes back to the first: 24 gives 28, 32 gives 24,
    // and 26 gives 24.
    if (at == std::end(kTranslatedTextSizes) || ++at == std::end(kTranslatedTextSizes))
        return kTranslatedTextSizes[0];
    return *at;
}

Preferences LoadPreferences() {
    const std::string path = platform::SavePath(kPreferencesFileName);
    const platform::FileRead file = platform::ReadRegularFile(path, kMaxFileBytes);
    // A missing file gives the defaults without a log line.
    if (file.status == platform::FileStatus::Missing) return {};
    if (file.status != platform::FileStatus::Ok) {
        Note(2, path + ": " + file.why + "; the defaults hold");
        return {};
    }
    std::string why;
    const std::optional<Preferences> read =
        ParsePreferences(std::string(file.bytes.begin(), file.bytes.end()), &why);
    if (!read) {
        Note(2, path + ": damaged (" + why + "); the defaults hold");
        return {};
    }
    // A file with a bad value still counts; only that key keeps its default.
    if (!why.empty()) Note(2, path + ": " + why + "; that one keeps its default");
    return *read;
}

void StorePreferences(const Preferences& preferences) {
    const std::string text = FormatPreferences(preferences);
    const std::string path = platform::SavePath(kPreferencesFileName);
    std::string why;
    // A failed write is only logged; the preferences in use stay as they are.
    if (!platform::WriteFileAtomic(path, text.data(), text.size(), &why))
        Note(2, path + ": cannot be written: " + why);
}

}  // namespace accessibility
