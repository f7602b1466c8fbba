#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "save/KeptFile.h"

// How far each script file has been read, kept in "text.dat": one 36-byte
// record per script (entry name, 32 bytes zero-terminated; furthest line,
// int32 little-endian), every byte XOR-ed with kReadTextKey. No header.
namespace save {

// The read-text key byte: fixed for good, since a different value would make
// every existing text.dat unreadable.
inline constexpr std::uint8_t kReadTextKey = 0x6D;

class ReadTextData {
  public:
    static constexpr std::size_t kRecordSize = 36;
    // Read marks of a few hundred thousand scripts: far more than any game
    // holds, far less than a sparse file can claim.
    static constexpr std::uint64_t kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kNameSize = 32;  // terminator included
    static constexpr const char* kFileName = "text.dat";

    // Raises the mark of a script to line: the mark becomes the larger of
    // the two, an absent script counting as 0.
    void Record(const std::string& name, std::int32_t line);

    // The furthest line read in a script; 0 when it has no mark.
    std::int32_t FurthestLine(const std::string& name) const;

    const std::map<std::string, std::int32_t>& Marks() const { return marks_; }
    void Clear() { marks_.clear(); }

    // Replaces the marks with those of a file image of any size: whole
    // records only, a record whose name has no end skipped. Each problem is
    // noted in *notes (may be null) as lossy.
    void Parse(const std::uint8_t* bytes, std::size_t size, ParseNotes* notes);

    // Replaces the marks with the file's. A file that cannot be opened logs
    // the read-text error and leaves the marks as they were (false); one
    // that is there but cannot be read is also kept (moved aside as
    // text.dat.bad, or left in place when it is not a regular file). A file
    // with damaged records or a cut-off record is logged, moved aside as
    // text.dat.bad, and the marks read from it are written back at once.
    bool Read(const std::string& path);

    // Replaces the file with the marks, in name order, atomically. False and
    // the read-text error in the log when it cannot be written.
    bool Write(const std::string& path) const;

  private:
    std::map<std::string, std::int32_t> marks_;
};

// folder + "/text.dat".
std::string ReadTextDataPath(const std::string& folder);

}  // namespace save
