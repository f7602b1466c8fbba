#include "script/ScriptReader.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "script/ScriptTokenizer.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kEof = "EOF";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

ScriptReader::ScriptReader(const PackArchive* pack) : pack_(pack ? pack : &gSystemPack) {}

void ScriptReader::Reset(std::string_view entryName) {
    used_ = true;
    tokens_.clear();
    tokens_.shrink_to_fit();
    labels_.clear();
    lineEnds_.clear();
    notesTaken_ = 0;
    name_ = std::string(entryName);
    tokenCount_ = -1;
    position_ = 0;
}

bool ScriptReader::CanOpen(std::string_view entryName) const {
    return !entryName.empty() && pack_->EntrySize(entryName) >= 1;
}

bool ScriptReader::Open(std::string_view entryName) {
    Reset(entryName);
    if (name_.empty()) return false;
    int size = pack_->EntrySize(name_);
    if (size < 1) return false;
    // Room for the entry, the CR LF that makes the text end with a line end,
    // and a terminator.
    std::string text(static_cast<std::size_t>(size) + 3, '\0');
    if (pack_->ReadEntry(name_, text.data()) != size) return false;
    text[static_cast<std::size_t>(size)] = kCr;
    text[static_cast<std::size_t>(size) + 1] = kLf;
    text.resize(static_cast<std::size_t>(size) + 2);
    Tokenize(text, "");
    return true;
}

bool ScriptReader::OpenBytes(std::string_view entryName, std::string_view bytes) {
    Reset(entryName);
    if (bytes.empty()) return false;
    Tokenize(bytes, kLineEnd);
    return true;
}

void ScriptReader::Tokenize(std::string_view text, std::string_view tail) {
    script::Tokenizer(name_, text, tail, &tokens_).Run();
    tokenCount_ = static_cast<int>(std::min<std::size_t>(tokens_.size(), INT_MAX - 1));
    tokens_.resize(static_cast<std::size_t>(tokenCount_));
    tokens_.emplace_back();  // the extra empty token read once before "EOF"
    position_ = 0;
    BuildLabelIndex();
}

void ScriptReader::BuildLabelIndex() {
    for (int i = 0; i < tokenCount_; ++i) {
        const std::string& token = tokens_[static_cast<std::size_t>(i)];
        if (!token.empty() && token.back() == ':') labels_[token].push_back(i);
        if (token != "@LINE") continue;
        // The marker's number is the first token after it that is not a line
        // end: the line after the one the marker ends.
        int j = i + 1;
        while (j < tokenCount_ && tokens_[static_cast<std::size_t>(j)] == "\n") ++j;
        if (j >= tokenCount_) break;
        lineEnds_.emplace_back(i, script::LeadingDecimal(tokens_[static_cast<std::size_t>(j)]));
    }
}

// A line that holds tokens always ends with a marker (blank lines give
// none), so a token's line is the one the first marker after it ends.
std::string ScriptReader::StoredName() const {
    return pack_ != nullptr ? pack_->StoredNameOf(name_) : name_;
}

int ScriptReader::LineOfToken(int position) const {
    const auto after =
        std::upper_bound(lineEnds_.begin(), lineEnds_.end(), position,
                         [](int p, const std::pair<int, int>& end) { return p < end.first; });
    if (after == lineEnds_.end())
        return lineEnds_.empty() ? 1 : std::max(lineEnds_.back().second, 1);
    return std::max(after->second - 1, 1);
}

std::string ScriptReader::ReadRawToken() {
    // Also covers a reader that never opened a script: it has no tokens at all.
    if (position_ < 0 || position_ > tokenCount_ ||
        static_cast<std::size_t>(position_) >= tokens_.size()) {
        return std::string(kEof);
    }
    ++tokensTaken_;
    return tokens_[static_cast<std::size_t>(position_++)];
}

std::string ScriptReader::ReadToken() {
    return script::ReadMarkedToken([this] { return ReadRawToken(); }, &lineNumber_);
}

int ScriptReader::FindLabel(std::string_view label) {
    // An empty argument has no name to look for.
    if (label.empty()) return -1;
    std::string key(label.substr(1));
    key += ':';
    const auto found = labels_.find(key);
    if (found == labels_.end()) return -1;
    // The same answer as a search forward from the position to the last
    // token and then backward from just before the position: the first index
    // at or after the position, else the last one before it. Every indexed
    // token lies below the token count, the extra empty token never ends in
    // ":", and a negative position searches forward from 0 only.
    const std::vector<int>& at = found->second;
    auto next = std::lower_bound(at.begin(), at.end(), std::max(position_, 0));
    if (next == at.end()) {
        if (next == at.begin()) return -1;
        --next;
    }
    position_ = *next + 1;
    return 0;
}

bool ScriptReader::TakeNote(Note note) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(note);
    const bool first = (notesTaken_ & bit) == 0;
    notesTaken_ |= bit;
    return first;
}

void ScriptReader::SetPosition(int index) {
    // Above the token count the position stops at the count (the extra empty
    // token, then "EOF"). A negative index, which only a damaged saved game
    // can hold, becomes 0: the script starts again from its top rather than
    // the position falling outside the list.
    position_ = std::max(std::min(index, tokenCount_), 0);
}
