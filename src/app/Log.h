#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

// The diagnostic log: an in-memory queue of Shift-JIS lines of the form
// "[source : number] message", written scrambled to a file only at exit when
// the player holds S and W.
//
// The queue is bounded so that a script that logs in a loop cannot grow the
// process without end: the first kHeadLines lines of a run (start-up, the
// first scripts) are kept, and after them only the newest lines that fit in
// kMaxQueueBytes; the file then says how many lines were dropped in between.
// A line repeated many times in a row is folded: the first kRepeatsKept
// copies are queued as usual, the rest only counted, and one line with the
// count follows once a different line arrives or the file is written.
//
// Lines may be logged from any thread (a picture decoded on a helper thread
// logs its failure): queueing, folding and writing hold one lock.
namespace app {

class Log {
  public:
    // Longest line kept, line feed included; longer lines are cut at a
    // character boundary so that they fit the writer's 4096-byte buffer.
    static constexpr std::size_t kMaxLine = 4095;
    // Lines at the start of the queue that are never dropped.
    static constexpr std::size_t kHeadLines = 200;
    // Upper bound of the queue: the bytes of its lines plus kLineOverhead for
    // each line (the bookkeeping of a queued text), so that many short lines
    // count for what they cost. About 50 000 typical lines.
    static constexpr std::size_t kMaxQueueBytes = 4u << 20;
    static constexpr std::size_t kLineOverhead = 48;
    // Copies of one line queued in a row before further copies are counted.
    static constexpr int kRepeatsKept = 3;

    // Formats and queues one line. The level (1 information, 2 error) is
    // accepted for the callers' sake and changes nothing.
    void Line(int level, std::string_view source, int number, std::string_view message);
    void Message(int level, std::string_view message) { Line(level, "", 0, message); }

    // Appends the queued lines, scrambled, to the file of that name next to
    // the program and empties the queue. False (queue kept) when the file
    // cannot be opened.
    bool WriteFile(const std::string& fileName);
    bool WriteFileAt(const std::filesystem::path& path);

    // Also print every line to stderr, in UTF-8, as it is queued. Counted
    // repeats are not printed; the line with their count is, when it is
    // queued.
    void SetEchoToStderr(bool echo) { echo_ = echo; }

    // Queues the count line of a run of repeats still being counted.
    void EndRepeats();

    // For tests and the end of the run: read while no other thread logs.
    const std::deque<std::string>& Lines() const { return lines_; }
    // Lines dropped from the queue to keep it within its bound.
    std::uint64_t DroppedLines() const { return dropped_; }
    void Clear();

  private:
    // The callers hold mutex_.
    void EndRepeatsLocked();
    void ClearLocked();
    void Queue(std::string line);
    void DropOldLines();

    std::deque<std::string> lines_;
    std::size_t queuedBytes_ = 0;  // lines_ with kLineOverhead each
    std::uint64_t dropped_ = 0;    // since the queue was last emptied
    // The run of equal lines at the end of the queue.
    int repeats_ = 0;            // copies of lines_.back() queued in a row
    std::uint64_t counted_ = 0;  // further copies only counted
    bool echo_ = false;
    std::mutex mutex_;
};

extern Log gLog;

// The log file name for a prefix and a local date: "%s_20%02d%02d%02d.log".
std::string LogFileName(std::string_view prefix, int year, int month, int day);

// Undoes the file form: drops a CR that directly precedes an LF byte, then
// unscrambles each byte. Used by advtool and the tests.
std::string DecodeLogFile(std::string_view fileBytes);

}  // namespace app
