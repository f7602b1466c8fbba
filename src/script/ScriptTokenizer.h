#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one pass that cuts a script's bytes into tokens, and the reading of
// the line markers in the token list, shared by ScriptReader (which keeps
// the whole list) and ScriptTokenStream (which hands tokens out as they are
// cut and keeps none).
namespace script {

// Each line that leaves a pending token or a blank behind ends with the
// marker sequence "\n" "@LINE" "\n" <number of the next line> "\n", which
// the readers turn back into the current line number.
class Tokenizer {
  public:
    // Cuts `text` followed by `tail` (the line end a reader adds) as one run
    // of bytes into `out`. The name (for log lines), the bytes and the list
    // must outlive the tokenizer.
    Tokenizer(std::string_view name, std::string_view text, std::string_view tail,
              std::vector<std::string>* out);

    // Cuts every token.
    void Run();
    // Cuts until at least one more token is in the list or the bytes end;
    // false when the bytes had already ended.
    bool Continue();

  private:
    char At(std::size_t i) const { return i < text_.size() ? text_[i] : tail_[i - text_.size()]; }
    std::size_t Next();
    void Finish();
    std::size_t Step(char c, char n);
    std::size_t LineEnd();
    void FlushPending();
    void Append();
    void AddByte(char c);
    void DropSplitCharacter();

    std::string_view name_;
    std::string_view text_;
    std::string_view tail_;
    std::size_t size_;  // of text and tail together
    std::size_t p_ = 0;
    std::vector<std::string>* out_;
    std::string token_;
    int line_ = 1;
    int quoteLine_ = 1;
    bool quoting_ = false;
    bool comment_ = false;
    bool afterBlank_ = false;
    bool cut_ = false;
    bool finished_ = false;
};

// atoi-style conversion of a marker's number: optional blanks and sign, then
// the leading decimal digits; anything after them is ignored, no digits give
// 0. Saturates instead of overflowing.
int LeadingDecimal(std::string_view text);

// The next token through the line markers: "@LINE" reads on (by this same
// operation) past "\n" tokens, takes the first other token as the line
// number and hands out the token after it, so each marker sequence comes
// out as two "\n" tokens. The nesting is kept on an explicit stack rather
// than the call stack, so that a script full of "@LINE" words cannot exhaust
// it. readRaw gives the list's tokens in turn ("EOF" past its end).
template <typename ReadRaw>
std::string ReadMarkedToken(ReadRaw readRaw, int* lineNumber) {
    enum class Wait : std::uint8_t { kNumber, kResult };
    std::vector<Wait> pending;
    for (;;) {
        std::string token = readRaw();
        if (token == "@LINE") {
            pending.push_back(Wait::kNumber);
            continue;
        }
        // Hand the token up to the innermost "@LINE" still waiting for one.
        while (!pending.empty() && pending.back() == Wait::kResult) pending.pop_back();
        if (pending.empty()) return token;
        if (token != "\n") {
            *lineNumber = LeadingDecimal(token);
            pending.back() = Wait::kResult;
        }
    }
}

// A script's tokens handed out one at a time as they are cut, as
// ScriptReader::ReadToken hands them out after OpenBytes (line markers as two
// "\n" tokens, one empty token after the last one, then "EOF" for ever; no
// tokens at all for empty bytes), but without keeping the token list: for
// tools that walk a large script once. The bytes must outlive the stream.
class TokenStream {
  public:
    TokenStream(std::string_view entryName, std::string_view bytes);
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;

    std::string ReadToken();
    int LineNumber() const { return lineNumber_; }
    // True once the empty token after the last one has been handed out, as
    // a reader's position then lies past its token count.
    bool PastLastToken() const { return state_ != State::kTokens; }

  private:
    enum class State : std::uint8_t { kTokens, kExtraGiven, kEnded };
    std::string ReadRawToken();

    std::string name_;
    std::vector<std::string> cut_;  // tokens cut and not yet handed out
    std::size_t next_ = 0;          // the next of them
    Tokenizer tokenizer_;
    int lineNumber_ = 0;
    State state_ = State::kTokens;
};

}  // namespace script
