#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "save/KeptFile.h"

// The player's settings and the $SYS variables, kept in "system.dat" in the
// game folder: a 252-byte little-endian block. Every setting has a range
// (flags 0 or 1, speeds 0..7, volume steps 0..8...); a value read from the
// file outside its range is replaced by its default, so the screens can index
// their tables with any setting. The $SYS variables take any int32.
namespace save {

template <typename T, std::size_t N>
constexpr std::array<T, N> FilledArray(T value) {
    std::array<T, N> a{};
    a.fill(value);
    return a;
}

// The member initialisers are the first-run defaults.
struct SystemData {
    static constexpr std::size_t kFileSize = 252;
    static constexpr std::size_t kSysVarCount = 33;
    static constexpr std::size_t kSpeakerCount = 9;

    std::uint8_t windowMode = 1;        // offset 0: 1 windowed, 0 full screen (see Serialize)
    std::int32_t textSpeed = 5;         // 4: 0..7
    std::int32_t autoSpeed = 3;         // 12: 0..7
    std::int32_t textStyle = 1;         // 16
    std::uint8_t skipUnread = 0;        // 20: skip unread text too
    std::int32_t effectSpeed = 0;       // 24: 0 normal, 1 fast, 2 off
    std::uint8_t keepAutoOnChoice = 0;  // 28
    std::uint8_t keepSkipOnChoice = 0;  // 29
    std::uint8_t musicEnabled = 1;      // 30
    std::int32_t musicVolume = 8;       // 32: step 0..8
    std::uint8_t seEnabled = 1;         // 36
    std::int32_t seVolume = 8;          // 40: step 0..8
    std::uint8_t voiceEnabled = 1;      // 44
    std::int32_t voiceVolume = 8;       // 48: step 0..8
    // 52 and 64: per-speaker flags and voice volume steps, kept, not used.
    std::array<std::uint8_t, kSpeakerCount> speakerFlags =
        FilledArray<std::uint8_t, kSpeakerCount>(1);
    std::array<std::int32_t, kSpeakerCount> speakerVolumes =
        FilledArray<std::int32_t, kSpeakerCount>(8);
    std::int32_t movieVolume = 8;                      // 104: step 0..8
    std::uint8_t movieHigh = 1;                        // 109: 1 high-resolution movies, 0 low
    std::uint8_t confirmOverwrite = 1;                 // 110: ask before overwriting a save slot
    std::int32_t cacheSize = 0;                        // 112: 0..3, kept, not used
    std::uint8_t vsync = 0;                            // 116: kept, not used
    std::array<std::int32_t, kSysVarCount> sysVars{};  // 120: $SYS 0..32

    // Every field to its first-run value.
    void SetDefaults() { *this = SystemData{}; }

    // The file image. Byte 0 receives the window-mode copy, not windowMode:
    // the file keeps the display setting it had when it was first written.
    // The gaps between fields are zero.
    std::array<std::uint8_t, kFileSize> Serialize(std::uint8_t windowModeCopy) const;

    // Reads a file image as it is, unchecked; bytes points at kFileSize
    // bytes. Gap bytes are ignored.
    static SystemData Deserialize(const std::uint8_t* bytes);

    // Puts every setting outside its range back to its default and notes
    // each one in *notes ("text speed 9 is outside 0..7; the default 5 is
    // used"). Returns the number of settings replaced.
    int ResetOutOfRange(ParseNotes* notes);

    bool operator==(const SystemData&) const = default;
};

// folder + "/system.dat".
std::string SystemDataPath(const std::string& folder);

// Parses a file image of any size: false, with *out untouched, when it is too
// short to hold the settings. Otherwise fills *out with every setting checked
// against its range and *windowModeCopy from byte 0 (1 when byte 0 is not 0
// or 1), and notes in *notes each setting replaced and bytes past the block.
bool ParseSystemData(const std::uint8_t* bytes, std::size_t size, SystemData* out,
                     bool* windowModeCopy, ParseNotes* notes);

// How reading system.dat went.
enum class SystemDataLoad {
    Read,     // the settings came from the file
    Missing,  // there was no file
    Kept,     // the file could not be used; it was moved aside (system.dat.bad)
    InPlace,  // the file could not be used and stays where it is (a folder, a
              // FIFO, or it could not be moved): it must not be replaced
};

// Reads folder/system.dat. On Read fills *out and sets *windowModeCopy from
// byte 0 (either may be null); otherwise nothing is changed. A file that is
// there but cannot be used (unreadable, not a regular file, too short) is
// logged and kept. A file that is used but would lose bytes when written
// back (settings out of range, longer than 252 bytes) is logged, moved aside
// as system.dat.bad, and the checked settings are written in its place at
// once.
SystemDataLoad LoadSystemData(const std::string& folder, SystemData* out, bool* windowModeCopy);

// LoadSystemData as a yes/no: true when the settings came from the file.
bool ReadSystemData(const std::string& folder, SystemData* out, bool* windowModeCopy);

// Replaces folder/system.dat with data, byte 0 being the window-mode copy.
// The write is atomic: a crash mid-write leaves the old file whole. False
// (and a log line) when it cannot be written; a read-only system.dat, or a
// folder or FIFO in its place, is never replaced.
bool WriteSystemData(const std::string& folder, const SystemData& data, bool windowModeCopy);

struct StartupDisplay {
    bool windowed = true;    // the display the program starts in
    bool wroteFile = false;  // system.dat was written during start-up
};

// The start-up handling of the system data and the display options: read
// system.dat (when there is no usable file: defaults, written at once unless
// an unusable file stays in place, and the copy is windowed), then "-low_movie", "-full" and
// "-window" found anywhere in the command line, each on its own and in that order; system.dat is
// written again when any of them was given. The display the program starts in follows the options
// alone: windowed unless "-full" is given without
// "-window". data must not be null; windowModeCopy may be.
StartupDisplay ApplyStartupOptions(const std::string& commandLine, SystemData* data,
                                   bool* windowModeCopy, const std::string& folder);

}  // namespace save
