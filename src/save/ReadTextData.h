#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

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
    static constexpr std::size_t kNameSize = 32;  // terminator included
    static constexpr const char* kFileName = "text.dat";

    // Raises the mark of a script to line: the mark becomes the larger of
    // the two, an absent script counting as 0.
    void Record(const std::string& name, std::int32_t line);

    // The furthest line read in a script; 0 when it has no mark.
    std::int32_t FurthestLine(const std::string& name) const;

    const std::map<std::string, std::int32_t>& Marks() const { return marks_; }
    void Clear() { marks_.clear(); }

    // Replaces the marks with the file's. A file that cannot be opened logs
    // the read-text error and leaves the marks as they were (false).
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
