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

// What reading a file found.
enum class FileStatus {
    Ok,          // a regular file, read whole
    Missing,     // nothing at that name (or a part of the path is missing)
    NotRegular,  // a folder, FIFO, device or socket: never read, never replaced
    Unreadable,  // a regular file that could not be opened or read (permissions, I/O)
    TooLarge,    // a regular file larger than the reader's bound: never read
};

struct FileRead {
    FileStatus status = FileStatus::Missing;
    std::vector<std::uint8_t> bytes;  // the whole file when status is Ok
    std::uint64_t size = 0;           // the file's size, when it is a regular file
    std::string why;                  // what stood in the way, for a log line
};

// Reads a regular file whole. The name is opened non-blocking and its type
// checked before any read, so a FIFO or device in a file's place is refused
// at once instead of stalling the program. A file of more than maxBytes
// (each kind of file has its bound; a sparse file can claim any size) is
// refused before anything is allocated for it, and so is one that grows
// past the bound while it is read.
FileRead ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Makes a write past the process's file size limit (ulimit -f) fail with an
// error, which the writers report, instead of killing the process: the
// signal is ignored. Called once at start by each program.
void IgnoreFileSizeSignal();

// Whole-file read under the same bound; nullopt when the file cannot be
// opened or read, is not a regular file or is larger than maxBytes.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes);

// "N bytes, more than the M ..." for a file past its bound.
std::string TooLargeText(std::uint64_t size, std::uint64_t maxBytes);

// Writes a file so that a crash mid-write leaves the old file whole: the data
// goes to a temporary file beside it, created exclusively under a fresh name
// without following links, is flushed to disk, then renamed over. Nothing
// outside the file's folder is ever written: a link planted at a temporary
// name is refused, and a link at the final name is replaced itself (its
// target is left alone). An existing file is only replaced when it is a
// regular file that can be read and written; the new file keeps its mode. A
// folder, FIFO or device at the name, a read-only file or an unreadable one
// is left as it is and the write fails. False with the reason in *why.
bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size,
                     std::string* why = nullptr);

// Whether WriteFileAtomic or MoveFileOver may put a new file at path:
// nothing is there, a link, or a regular file that can be read and written.
// False with the reason in *why.
bool MayReplaceFile(const std::filesystem::path& path, std::string* why = nullptr);

// Renames the regular file from (in the same folder) over to, under the
// rule of WriteFileAtomic: what is at to is replaced only when
// MayReplaceFile allows it. The rename is made durable. False with the
// reason in *why; from is then left where it was.
bool MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::string* why = nullptr);

// Moves a file out of the way without replacing anything: renamed to
// "<path>.bad", or "<path>.bad2", "<path>.bad3"... when that name is taken.
// The file keeps its bytes, mode and owner, even when it cannot be read.
// Returns the new name; nullopt with the reason in *why when it cannot move.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path,
                                               std::string* why = nullptr);

// The folder that holds the program file.
std::filesystem::path ProgramDir();

// The process's current directory without a trailing separator; "/" stays "".
std::string GameFolder();

// The folder of the engine's own data files ("system.dat", "data.dat",
// "text.dat") and of the save slots ("SAVE/<n>.dat", "SAVE/<n>.bmp"), and
// whatever else belongs beside the saves. Start-up chooses it once, after the
// game folder and its settings are known (see SaveFolder.h); until then, and
// whenever saves stay in the game folder, it is GameFolder(). No separator at
// the end.
std::string SaveFolder();

// The path of a file under SaveFolder() ('/'-separated relative name). While
// saves stay in the game folder it is the relative name itself, as the files
// have always been named; otherwise SaveFolder() + "/" + relative.
std::string SavePath(std::string_view relative);

// Chooses the save folder (an absolute path), or the game folder again with
// an empty string. Called once at start-up.
void SetSaveFolder(const std::string& folder);

}  // namespace platform
