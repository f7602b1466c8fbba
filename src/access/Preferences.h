#pragma once
#include <optional>
#include <string>
#include <string_view>

// The engine's own preferences, kept beside the saves in "preferences.ini"
// (lines "key=value", as "window.ini"): settings the original's system.dat
// has no room for, whose layout is fixed. Each is the player's, switched by
// a key and remembered between runs.
namespace accessibility {

inline constexpr const char* kPreferencesFileName = "preferences.ini";

// The sizes a translated page may be drawn at, in pixels of a line's cell:
// the original's 24 and two larger steps.
inline constexpr int kTranslatedTextSizes[] = {24, 28, 32};

struct Preferences {
    bool selfVoicing = false;     // the story and screens read aloud (V)
    bool opaqueWindow = false;    // the message window opaque, high contrast (O)
    int translatedTextSize = 24;  // a translated page's cell height (T)
};

// Reads the file's text. Lines "key=value"; blank lines and lines starting
// with '#' are skipped, unknown keys ignored (later versions may add some).
// A value out of its range keeps that key's default and is named in *why
// (the rest of the file still counts); nullopt only for text that is not
// this file at all (a line without "=").
std::optional<Preferences> ParsePreferences(std::string_view text, std::string* why);
std::string FormatPreferences(const Preferences& preferences);

// The next translated text size after `size`, round to the first.
int NextTranslatedTextSize(int size);

// The file in the save folder: read at start (missing: the defaults;
// damaged: the defaults and a log line) and written whole, crash-safely,
// whenever the player changes a preference.
Preferences LoadPreferences();
void StorePreferences(const Preferences& preferences);

}  // namespace accessibility
