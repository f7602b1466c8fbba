#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Loose files of the game folder and the engine's own data files.
//
// Game paths are Shift-JIS with backslashes, as the scripts write them. On
// disk they become '/'-separated UTF-8, and each part is matched without
// regard to letter case, as the original platform did. A game path may never
// leave the game folder (the process's current directory).
namespace platform {

struct ResolvedPath {
    std::filesystem::path path;  // relative to the game folder
    bool exists = false;
};

// Maps a game path onto the disk. Returns nullopt and sets *why when the name
// is refused (absolute, a ".." part, not convertible). A missing file still
// resolves (exists = false), its missing parts kept as written, so it can be
// created.
std::optional<ResolvedPath> ResolveGamePath(std::string_view sjisName, std::string* why);

// Whole-file read; nullopt when the file cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path);

// Writes a file so that a crash mid-write leaves the old file whole: the data
// goes to a temporary file beside it, is flushed to disk, then renamed over.
bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size);

// The folder that holds the program file.
std::filesystem::path ProgramDir();

// The process's current directory without a trailing separator; "/" stays "".
std::string GameFolder();

}  // namespace platform
