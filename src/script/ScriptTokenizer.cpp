#include "script/ScriptTokenizer.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptReader.h"

namespace script {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kTab = '\t';
constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr std::string_view kLineMarker = "@LINE";

bool IsBlankOrTab(char c) {
    return c == kBlank || c == kTab;
}

}  // namespace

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

Tokenizer::Tokenizer(std::string_view name, std::string_view text, std::string_view tail,
                     std::vector<std::string>* out)
    : name_(name), text_(text), tail_(tail), size_(text.size() + tail.size()), out_(out) {}

void Tokenizer::Run() {
    while (p_ < size_) p_ += Next();
    Finish();
}

bool Tokenizer::Continue() {
    if (p_ >= size_) {
        Finish();
        return false;
    }
    const std::size_t before = out_->size();
    while (p_ < size_ && out_->size() == before) p_ += Next();
    if (p_ >= size_) Finish();
    return true;
}

// Handles the byte at the position and returns how many bytes it used.
std::size_t Tokenizer::Next() {
    const char c = At(p_);
    const char n = p_ + 1 < size_ ? At(p_ + 1) : '\0';
    return Step(c, n);
}

void Tokenizer::Finish() {
    if (finished_) return;
    finished_ = true;
    if (quoting_) {
        app::gLog.Line(2, name_, quoteLine_,
                       "unterminated double quote: the rest of the script is lost");
    }
}

// Handles the byte c (followed by n) and returns how many bytes it used.
std::size_t Tokenizer::Step(char c, char n) {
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

std::size_t Tokenizer::LineEnd() {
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

void Tokenizer::FlushPending() {
    if (!token_.empty()) Append();
}

void Tokenizer::Append() {
    out_->push_back(std::move(token_));
    token_.clear();
    cut_ = false;
}

// Tokens are limited to kMaxTokenBytes: the rest of a longer token is
// dropped (at a character boundary) and the cut is logged once per token,
// so that a damaged script still runs and the author learns where.
void Tokenizer::AddByte(char c) {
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
void Tokenizer::DropSplitCharacter() {
    std::size_t i = 0;
    while (i < token_.size()) {
        std::size_t step = platform::IsSjisLead(static_cast<unsigned char>(token_[i])) ? 2 : 1;
        if (i + step > token_.size()) break;
        i += step;
    }
    token_.resize(i);
}

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

TokenStream::TokenStream(std::string_view entryName, std::string_view bytes)
    : name_(entryName),
      tokenizer_(name_, bytes, bytes.empty() ? std::string_view() : kLineEnd, &cut_) {
    if (bytes.empty()) state_ = State::kEnded;
}

std::string TokenStream::ReadToken() {
    return ReadMarkedToken([this] { return ReadRawToken(); }, &lineNumber_);
}

std::string TokenStream::ReadRawToken() {
    if (state_ == State::kEnded) return "EOF";
    if (next_ == cut_.size()) {
        cut_.clear();
        next_ = 0;
        while (cut_.empty() && tokenizer_.Continue()) {
        }
    }
    if (next_ < cut_.size()) return std::move(cut_[next_++]);
    if (state_ == State::kTokens) {
        state_ = State::kExtraGiven;
        return std::string();
    }
    state_ = State::kEnded;
    return "EOF";
}

}  // namespace script
