#pragma once
#include <string>
#include <string_view>
#include <vector>

// The story as a stream of text lines for subtitle, translation and logging
// tools (--text-out PATH): one UTF-8 line per event, written and flushed as
// it happens, appended to a file or written into a FIFO. The form, one line
// each, fields separated by a tab:
//
//   page    SPEAKER   TEXT         a page as it appears (SPEAKER empty when
//                                  the name plate is off)
//   choices ROW       ROW ...      a choice or battle choice as it opens
//   chosen  INDEX     ROW          the row the player decided on (from 0)
//   screen  NAME                   the screen changed (title, story, ...)
//
// Inside a field a backslash is written "\\", a tab "\t", a line feed "\n"
// and any other control character "\xHH"; the wait marker of a page stays
// as it is (U+25BD). Texts are the translation's while one is shown.
//
// A FIFO is opened without blocking the game: while nothing reads it,
// lines are dropped (said once in the log) and the stream opens it again at
// the next line; a reader that goes away is waited for the same way.
namespace accessibility {

class TextStream {
  public:
    TextStream() = default;
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // Appends to path (made 0600 when missing), or writes into the FIFO
    // there. False, with why filled, when the path cannot be used at all (a
    // folder, no permission); a FIFO without a reader is not a failure.
    bool Open(const std::string& path, std::string* why);
    void Close();
    bool IsOpen() const { return !path_.empty(); }

    void Page(std::string_view speaker, std::string_view text);
    void Choices(const std::vector<std::string>& rows);
    void Chosen(int index, std::string_view row);
    void Screen(std::string_view name);

    // Lines written and lines dropped since Open (for the log and tests).
    int Written() const { return written_; }
    int Dropped() const { return dropped_; }

  private:
    void Write(const std::vector<std::string_view>& fields);
    void Drop(const std::string& cause);
    bool Reopen();

    std::string path_;
    int fd_ = -1;
    bool fifo_ = false;
    bool saidDropping_ = false;
    int written_ = 0;
    int dropped_ = 0;
};

// A field as the stream writes it: backslashes, tabs, line feeds and other
// control characters escaped.
std::string EscapeField(std::string_view utf8);

}  // namespace accessibility
