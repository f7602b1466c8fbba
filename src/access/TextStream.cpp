#include "access/TextStream.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/Log.h"
#include "platform/Sjis.h"

namespace accessibility {

namespace {

constexpr const char* kSource = "TextStream";

// A line longer than this is cut: a pipe takes up to PIPE_BUF bytes in one
// piece, so a reader never sees half a line from a FIFO.
constexpr std::size_t kMaxLine = PIPE_BUF;

void Say(int level, const std::string& utf8) {
    app::gLog.Line(level, kSource, 0, platform::Sjis(utf8));
}

}  // namespace

std::string EscapeField(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

TextStream::~TextStream() {
    Close();
}

bool TextStream::Open(const std::string& path, std::string* why) {
    Close();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        *why = path + " is a folder";
        return false;
    }
    fifo_ = exists && S_ISFIFO(st.st_mode);
    // A reader that goes away must not end the game: a write then fails
    // with EPIPE instead of raising SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    path_ = path;
    if (fifo_) {
        Reopen();
        return true;
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        *why = path + ": " + std::strerror(errno);
        path_.clear();
        return false;
    }
    return true;
}

void TextStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

// A FIFO is opened without blocking; with no reader the open fails (ENXIO)
// and is tried again at the next line.
bool TextStream::Reopen() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
}

void TextStream::Write(const std::vector<std::string_view>& fields) {
    if (!IsOpen()) return;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        line += EscapeField(fields[i]);
    }
    if (line.size() >= kMaxLine) {
        // Cut at a character's start, so the line stays UTF-8.
        std::size_t cut = kMaxLine - 1;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    line += '\n';
    if (fd_ < 0 && !(fifo_ && Reopen())) return Drop("nobody reads it");
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) {
        ++written_;
        saidDropping_ = false;
        return;
    }
    const std::string cause = n < 0 ? std::strerror(errno) : "written in part";
    // A reader gone: the FIFO is opened again for the next one.
    if (fifo_ && n < 0 && errno == EPIPE) {
        ::close(fd_);
        fd_ = -1;
    }
    Drop(cause);
}

// One log line for a run of dropped lines, said again after a line is
// written.
void TextStream::Drop(const std::string& cause) {
    ++dropped_;
    if (saidDropping_) return;
    Say(2, path_ + ": " + cause + "; lines are dropped until it can be written again");
    saidDropping_ = true;
}

void TextStream::Page(std::string_view speaker, std::string_view text) {
    Write({"page", speaker, text});
}

void TextStream::Choices(const std::vector<std::string>& rows) {
    std::vector<std::string_view> fields = {"choices"};
    for (const std::string& row : rows) fields.emplace_back(row);
    Write(fields);
}

void TextStream::Chosen(int index, std::string_view row) {
    const std::string number = std::to_string(index);
    Write({"chosen", number, row});
}

void TextStream::Screen(std::string_view name) {
    Write({"screen", name});
}

}  // namespace accessibility
