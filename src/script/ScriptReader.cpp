#include "script/ScriptReader.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr std::string_view kLineMarker = "@LINE";
constexpr std::string_view kEof = "EOF";

bool IsBlankOrTab(char c) {
    return c == kBlank || c == kTab;
}

// atoi-style conversion: optional blanks and sign, then the leading decimal
// digits; anything after them is ignored, no digits give 0. Saturates
// instead of overflowing.
int LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == kBlank || text[i] == kTab)) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// One pass over a script's bytes that cuts them into the token list. Each
// line that leaves a pending token or a blank behind ends with the marker
// sequence "\n" "@LINE" "\n" <number of the next line> "\n", which the reader
// turns back into the current line number.
class Tokenizer {
  public:
    Tokenizer(std::string_view name, std::vector<std::string>* out) : name_(name), out_(out) {}

    void Run(std::string_view text) {
        std::size_t p = 0;
        while (p < text.size()) {
            char c = text[p];
            char n = p + 1 < text.size() ? text[p + 1] : '\0';
            p += Step(c, n);
        }
        if (quoting_) {
            app::gLog.Line(2, name_, quoteLine_,
                           "unterminated double quote: the rest of the script is lost");
        }
    }

  private:
    // Handles the byte c (followed by n) and returns how many bytes it used.
    std::size_t Step(char c, char n) {
        if (!comment_) {
            bool checkPair = true;
            if (c == kQuote) {
                quoting_ = !quoting_;
                checkPair = !quoting_;  // an opening quote goes straight into the token
                if (quoting_) quoteLine_ = line_;
            } else if (quoting_) {
                checkPair = false;
            }
            if (checkPair && IsBlankOrTab(c) && IsBlankOrTab(n)) return 1;
            if (checkPair && c == '/' && n == '/') {
                comment_ = true;
                return 2;
            }
        }
        if (c == kCr && n == kLf) return LineEnd();
        if (comment_) return 1;
        if (c == kTab) {
            if (!quoting_) FlushPending();  // inside quotes a tab is dropped
            return 1;
        }
        if (c == kBlank && !quoting_) {
            FlushPending();
            afterBlank_ = true;
            return 1;
        }
        AddByte(c);
        return 1;
    }

    std::size_t LineEnd() {
        ++line_;
        if (quoting_) return 2;  // a quoted stretch runs on over the line break
        if (!token_.empty() || afterBlank_) {
            // After a blank the token may be empty: the line then ends with an
            // empty token. after-blank stays set, so following lines without
            // tokens each give an empty token and a marker sequence too.
            Append();
            out_->emplace_back(1, kLf);
            out_->emplace_back(kLineMarker);
            out_->emplace_back(1, kLf);
            out_->push_back(std::to_string(line_));
            out_->emplace_back(1, kLf);
        }
        comment_ = false;
        return 2;
    }

    void FlushPending() {
        if (!token_.empty()) Append();
    }

    void Append() {
        out_->push_back(std::move(token_));
        token_.clear();
        cut_ = false;
    }

    // Tokens are limited to kMaxTokenBytes: the rest of a longer token is
    // dropped (at a character boundary) and the cut is logged once per token,
    // so that a damaged script still runs and the author learns where.
    void AddByte(char c) {
        afterBlank_ = false;
        if (cut_) return;
        if (token_.size() < ScriptReader::kMaxTokenBytes) {
            token_.push_back(c);
            return;
        }
        cut_ = true;
        DropSplitCharacter();
        app::gLog.Line(2, name_, line_, "token longer than 4095 bytes: the rest of it is dropped");
    }

    // Removes a lead byte at the end of the token whose trail byte was cut off.
    void DropSplitCharacter() {
        std::size_t i = 0;
        while (i < token_.size()) {
            std::size_t step = platform::IsSjisLead(static_cast<unsigned char>(token_[i])) ? 2 : 1;
            if (i + step > token_.size()) break;
            i += step;
        }
        token_.resize(i);
    }

    std::string_view name_;
    std::vector<std::string>* out_;
    std::string token_;
    int line_ = 1;
    int quoteLine_ = 1;
    bool quoting_ = false;
    bool comment_ = false;
    bool afterBlank_ = false;
    bool cut_ = false;
};

}  // namespace

ScriptReader::ScriptReader(const PackArchive* pack) : pack_(pack ? pack : &gSystemPack) {}

void ScriptReader::Reset(std::string_view entryName) {
    used_ = true;
    tokens_.clear();
    tokens_.shrink_to_fit();
    labels_.clear();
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
    Tokenize(text);
    return true;
}

bool ScriptReader::OpenBytes(std::string_view entryName, std::string_view bytes) {
    Reset(entryName);
    if (bytes.empty()) return false;
    std::string text(bytes);
    text += "\r\n";
    Tokenize(text);
    return true;
}

void ScriptReader::Tokenize(std::string_view text) {
    Tokenizer(name_, &tokens_).Run(text);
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
    }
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
    // "@LINE" reads on (by this same operation) past "\n" tokens, takes the
    // first other token as the line number and returns the token after it.
    // The nesting is kept on an explicit stack rather than the call stack, so
    // that a script full of "@LINE" words cannot exhaust it.
    enum class Wait : std::uint8_t { kNumber, kResult };
    std::vector<Wait> pending;
    for (;;) {
        std::string token = ReadRawToken();
        if (token == kLineMarker) {
            pending.push_back(Wait::kNumber);
            continue;
        }
        // Hand the token up to the innermost "@LINE" still waiting for one.
        while (!pending.empty() && pending.back() == Wait::kResult) pending.pop_back();
        if (pending.empty()) return token;
        if (token != "\n") {
            lineNumber_ = LeadingDecimal(token);
            pending.back() = Wait::kResult;
        }
    }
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
