#pragma once
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

// The diagnostic log: an in-memory queue of Shift-JIS lines of the form
// "[source : number] message", written scrambled to a file only at exit when
// the player holds S and W.
namespace app {

class Log {
  public:
    // Longest line kept, line feed included; longer lines are cut at a
    // character boundary so that they fit the writer's 4096-byte buffer.
    static constexpr std::size_t kMaxLine = 4095;

    // Formats and queues one line. The level (1 information, 2 error) is
    // accepted for the callers' sake and changes nothing.
    void Line(int level, std::string_view source, int number, std::string_view message);
    void Message(int level, std::string_view message) { Line(level, "", 0, message); }

    // Appends the queued lines, scrambled, to the file of that name next to
    // the program and empties the queue. False (queue kept) when the file
    // cannot be opened.
    bool WriteFile(const std::string& fileName);
    bool WriteFileAt(const std::filesystem::path& path);

    // Also print every line to stderr, in UTF-8, as it is queued.
    void SetEchoToStderr(bool echo) { echo_ = echo; }

    const std::deque<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

  private:
    std::deque<std::string> lines_;
    bool echo_ = false;
};

extern Log gLog;

// The log file name for a prefix and a local date: "%s_20%02d%02d%02d.log".
std::string LogFileName(std::string_view prefix, int year, int month, int day);

// Undoes the file form: drops a CR that directly precedes an LF byte, then
// unscrambles each byte. Used by advtool and the tests.
std::string DecodeLogFile(std::string_view fileBytes);

}  // namespace app
