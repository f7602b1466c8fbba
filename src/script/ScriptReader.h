#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class PackArchive;

// The token list of one script (or settings) file, with the read position,
// the current source line number and label search.
class ScriptReader {
  public:
    // Longest token kept; longer tokens are cut to this many bytes (logged).
    static constexpr std::size_t kMaxTokenBytes = 4095;

    // Reads entries from this package; gSystemPack unless told otherwise.
    explicit ScriptReader(const PackArchive* pack = nullptr);

    // Loads and tokenizes a package entry; false when missing or empty.
    bool Open(std::string_view entryName);
    // Whether Open would find the entry (there and not empty), without
    // touching the script open now.
    bool CanOpen(std::string_view entryName) const;
    // Tokenizes bytes already in memory under the given name (tools, tests).
    // Fails like Open when the bytes are empty; the name is only used in
    // messages and may be empty.
    bool OpenBytes(std::string_view entryName, std::string_view bytes);

    // The next token, with each line-end marker sequence reduced to its two
    // "\n" tokens (the line number it carries is taken in); after the last
    // token one empty token, then "EOF" for ever.
    std::string ReadToken();
    // Moves the position to just after the label token "name:" for the
    // argument "*name" (nearest after the position, else nearest before).
    // 0 when found, -1 (position unchanged) when not. Answered from an index
    // of the tokens that end in ":", built once per opened script.
    int FindLabel(std::string_view label);
    int GetPosition() const { return position_; }
    void SetPosition(int index);
    std::string GetName() const { return name_; }
    // The script's entry name as its package spells it (a jump may name it
    // in another case): the name a translation's contexts use.
    std::string StoredName() const;
    int LineNumber() const { return lineNumber_; }
    // The source line of the token at a position, from the line marker that
    // ends its line; 1 for a script without markers. Answered from an index
    // built once per opened script, so it is right after a jump or a load
    // too, where the running LineNumber may still be an old line's.
    int LineOfToken(int position) const;
    int TokenCount() const { return tokenCount_; }
    bool Used() const { return used_; }
    // Tokens taken from the list since the reader was created, marker tokens
    // included; what a caller reads on its own counts as well. The
    // interpreter measures the work of one call by it.
    std::uint64_t TokensTaken() const { return tokensTaken_; }
    // Things said once per opened script: true the first time a note is taken
    // after an open, false after that until the next open.
    enum class Note : std::uint8_t { kWorkBudget };
    bool TakeNote(Note note);
    // The raw token list, marker sequences included (advtool tokens). After a
    // successful open it holds TokenCount() tokens plus one extra empty token.
    const std::vector<std::string>& Tokens() const { return tokens_; }

  private:
    // Clears the previous script and stores the name: the failed state.
    void Reset(std::string_view entryName);
    // Tokenizes text followed by tail, which together end with CR LF.
    void Tokenize(std::string_view text, std::string_view tail);
    // The token at the position without marker handling; "EOF" past the end.
    std::string ReadRawToken();
    // Indexes every token that ends in ":" (any label key does), and where
    // each line marker's line begins.
    void BuildLabelIndex();

    const PackArchive* pack_;
    bool used_ = false;
    int position_ = 0;
    std::vector<std::string> tokens_;
    std::string name_;
    int tokenCount_ = 0;
    int lineNumber_ = 0;
    std::uint64_t tokensTaken_ = 0;
    std::uint32_t notesTaken_ = 0;  // bit per Note
    // Token text -> its indices in ascending order.
    std::unordered_map<std::string, std::vector<int>> labels_;
    // (index of a line marker, the number it carries), ascending.
    std::vector<std::pair<int, int>> lineEnds_;
};
