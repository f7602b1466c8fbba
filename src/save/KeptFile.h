#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The rule every data file of the engine follows (system.dat, data.dat,
// text.dat, the save slots): what could not be read is never destroyed. A
// file that is there but cannot be used as it is (unreadable, not a regular
// file, damaged, longer than its layout) is put out of harm's way before
// anything replaces it, and the log says once what was kept where.
namespace save {

// What a parse of a file image made of it.
struct ParseNotes {
    std::vector<std::string> lines;  // one per problem, for the log
    // Writing the parsed data back would lose bytes of the file (values out
    // of range, damaged records, bytes past the layout): keep the original.
    bool lossy = false;

    void Add(std::string line, bool losesBytes) {
        lines.push_back(std::move(line));
        lossy = lossy || losesBytes;
    }
};

// Called when the file at path exists but cannot be used as it is. A
// regular file is moved aside to "<path>.bad" (".bad2"... when taken),
// keeping its bytes and mode; anything else (a folder, a FIFO) stays where
// it is, where the atomic write will not replace it either. Logs one error
// line under source: problem, then where the file now is. True when path is
// now free, so that a replacement may be written there.
bool KeepUnusableFile(const std::string& path, const std::string& source,
                      const std::string& problem);

// One data file as read at start-up.
struct DataFileRead {
    std::optional<std::vector<std::uint8_t>> bytes;  // the file, when it could be read
    bool missing = false;                            // there was no file at all
    bool pathFree = false;  // nothing is at path now (missing, or moved aside)
};

// The bound of system.dat and data.dat, whose layouts hold a few hundred
// bytes: a file far longer is not one of them (and a sparse file can claim
// any size), so it is refused before anything is allocated for it.
inline constexpr std::uint64_t kFixedDataFileMaxBytes = 64 * 1024;

// Reads a data file of at most maxBytes. A file that is there but cannot be
// read, or is larger, is handed to KeepUnusableFile (one log line under
// source); a missing one is not logged.
DataFileRead ReadDataFile(const std::string& path, const std::string& source,
                          std::uint64_t maxBytes);

}  // namespace save
