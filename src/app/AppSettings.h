#pragma once
#include <string>

class PackArchive;

// The application settings read from CONFIG\APPDATA.TXT of the system
// package: the title (window title, instance name, box caption) and the log
// file prefix. Values are Shift-JIS.
namespace app {

struct AppSettings {
    // Each value holds at most this many bytes; a longer value is cut at a
    // character boundary (and logged), as the fixed buffers it fills allow.
    static constexpr std::size_t kMaxValue = 99;
    std::string title;
    std::string windowClass;
    std::string logPrefix;
};

// Reads the settings entry through the script reader. False (with the log
// line the player's support needs) when the entry is missing or empty.
bool ReadAppSettings(const PackArchive& pack, AppSettings* out);

}  // namespace app
