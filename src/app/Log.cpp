#include "app/Log.h"

#include <cstdio>

#include "app/LogCipher.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace app {

Log gLog;

namespace {

// Cuts text to at most max bytes without splitting a double-byte character.
void CutAtCharBoundary(std::string* text, std::size_t max) {
    if (text->size() <= max) return;
    std::size_t i = 0;
    while (i < max) {
        std::size_t step = platform::IsSjisLead(static_cast<unsigned char>((*text)[i])) ? 2 : 1;
        if (i + step > max) break;
        i += step;
    }
    text->resize(i);
}

}  // namespace

void Log::Line(int /*level*/, std::string_view source, int number, std::string_view message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string line = "[";
    line += source;
    line += " : ";
    line += std::to_string(number);
    line += "] ";
    line += message;
    if (line.size() > kMaxLine) {
        CutAtCharBoundary(&line, kMaxLine - 1);
        line.push_back('\n');
    } else if (line.find('\n') == std::string::npos) {
        // A line that has a line feed anywhere is queued unchanged.
        if (line.size() == kMaxLine) CutAtCharBoundary(&line, kMaxLine - 1);
        line.push_back('\n');
    }
    if (repeats_ > 0 && !lines_.empty() && line == lines_.back()) {
        if (repeats_ < kRepeatsKept) {
            ++repeats_;
            Queue(std::move(line));
        } else {
            ++counted_;
        }
        return;
    }
    EndRepeatsLocked();
    repeats_ = 1;
    Queue(std::move(line));
}

void Log::EndRepeats() {
    const std::lock_guard<std::mutex> lock(mutex_);
    EndRepeatsLocked();
}

void Log::EndRepeatsLocked() {
    const std::uint64_t counted = counted_;
    counted_ = 0;
    repeats_ = 0;
    if (counted == 0) return;
    // A line of its own in the usual form, so that readers of the file and of
    // stderr need nothing new; it directly follows the last queued copy.
    Queue("[ : 0] (the line above was repeated " + std::to_string(counted) + " more times)\n");
}

void Log::Queue(std::string line) {
    if (echo_) {
        // Game data in a line (names, script text) can hold control bytes.
        std::string utf8 = platform::EscapeControls(platform::Utf8(line), "\n\t");
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
    queuedBytes_ += line.size() + kLineOverhead;
    lines_.push_back(std::move(line));
    DropOldLines();
}

// Past the bound, the oldest lines after the head go, down to three quarters
// of the bound at once: erasing a range from the deque moves the head lines
// only once per batch instead of once per line.
void Log::DropOldLines() {
    if (queuedBytes_ <= kMaxQueueBytes) return;
    std::size_t end = kHeadLines;
    while (end + 1 < lines_.size() && queuedBytes_ > kMaxQueueBytes / 4 * 3) {
        queuedBytes_ -= lines_[end].size() + kLineOverhead;
        ++end;
    }
    if (end == kHeadLines) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(kHeadLines),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    dropped_ += end - kHeadLines;
}

void Log::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
}

void Log::ClearLocked() {
    lines_.clear();
    queuedBytes_ = 0;
    dropped_ = 0;
    repeats_ = 0;
    counted_ = 0;
}

bool Log::WriteFile(const std::string& fileName) {
    // Only a bare name: the prefix comes from the game's settings and must not
    // place the log anywhere but next to the program.
    if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName == "." || fileName == "..")
        return false;
    return WriteFileAt(platform::ProgramDir() / fileName);
}

bool Log::WriteFileAt(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    EndRepeatsLocked();
    std::string out;
    auto append = [&out](const std::string& line) {
        for (unsigned char b : line) {
            std::uint8_t s = ScrambleLogByte(b);
            // The file keeps the text-mode form readers expect: a stored byte
            // equal to LF is preceded by CR.
            if (s == '\n') out.push_back('\r');
            out.push_back(static_cast<char>(s));
        }
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i == kHeadLines && dropped_ > 0) {
            append("[ : 0] (" + std::to_string(dropped_) +
                   " lines were dropped here to keep the log within " +
                   std::to_string(kMaxQueueBytes) + " bytes)\n");
        }
        append(lines_[i]);
    }
    ClearLocked();
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return true;
}

std::string LogFileName(std::string_view prefix, int year, int month, int day) {
    char date[32];
    std::snprintf(date, sizeof date, "_20%02d%02d%02d.log", year % 100, month, day);
    return std::string(prefix) + date;
}

std::string DecodeLogFile(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(static_cast<char>(UnscrambleLogByte(static_cast<std::uint8_t>(bytes[i]))));
    }
    return out;
}

}  // namespace app
