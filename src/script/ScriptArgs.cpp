/*
 * Parses and formats the argument conventions of script commands: integers with clamping, comma
 * splitting, slot and direction words, and Shift-JIS error texts for the log. The functions share
 * no state and can be called in any order. Unknown words give -1, or 0 for slot masks, so callers
 * must check the result. Message and save-comment text is cut only at Shift-JIS character
 * boundaries, so a double-byte character is never split.
 */
#include "script/ScriptArgs.h"

#include <climits>

#include "platform/Sjis.h"

namespace script {

int ParseInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    // A sign with no digits after it still gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The value is held at INT_MAX + 1 so that "-2147483648" negates to exactly INT_MIN, and
        // long digit runs cannot overflow long long: "99999999999" stays at 2147483648 and becomes
        // INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

bool SplitFirstComma(std::string_view token, std::string* first, std::string* rest) {
    size_t comma = token.find(',');
    if (comma == std::string_view::npos) {
        *first = std::string(token);
        rest->clear();
        return false;
    }
    *first = std::string(token.substr(0, comma));
    *rest = std::string(token.substr(comma + 1));
    return true;
}

std::vector<std::string> SplitAtCommas(std::string_view token) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = token.find(',', start);
        if (comma == std::string_view::npos) {
            // There is always at least one part: "a,,b" gives "a", "", "b"; a trailing comma gives
            // an empty last part; an empty token gives one empty string.
            parts.emplace_back(token.substr(start));
            return parts;
        }
        parts.emplace_back(token.substr(start, comma - start));
        start = comma + 1;
    }
}

int SlotIndex(std::string_view word) {
    if (word == "A") return 0;
    if (word == "B") return 1;
    if (word == "C") return 2;
    return -1;
}

int SlotMask(std::string_view word) {
    struct Entry {
        const char* word;
        int mask;
    };
    // Only these spellings match, so "BA" or "CA" gives 0.
    static constexpr Entry kWords[] = {{"A", 1},  {"B", 2},  {"C", 4},  {"AB", 3},
                                       {"AC", 5}, {"BC", 6}, {"ABC", 7}};
    for (const Entry& e : kWords)
        if (word == e.word) return e.mask;
    return 0;
}

int ScrollDirection(std::string_view word) {
    static constexpr const char* kWords[] = {"up", "down", "left", "right"};
    for (int i = 0; i < 4; ++i)
        if (word == kWords[i]) return i;
    return -1;
}

int SlideDirection(std::string_view word) {
    static constexpr const char* kWords[] = {"top", "bottom", "left", "right"};
    for (int i = 0; i < 4; ++i)
        if (word == kWords[i]) return i;
    return -1;
}

std::string CutMessage(std::string text) {
    constexpr size_t kMax = 255;
    if (text.size() <= kMax) return text;
    size_t i = 0;
    while (i < kMax) {
        size_t step = platform::IsSjisLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // This stops before a double-byte character that would cross the limit: with a lead byte
        // at index 254, its pair would end at 256, so the text is cut to 254 bytes.
        if (i + step > kMax) break;
        i += step;
    }
    text.resize(i);
    return text;
}

namespace {

std::string CommandError(std::string_view script, int line, std::string_view command,
                         std::string_view argument, const char* utf8Reason) {
    std::string text = "(" + std::string(script) + ".SCP)" + std::to_string(line) +
                       platform::Sjis("行目 : error : '") + std::string(command) + " " +
                       std::string(argument) + "' :" + platform::Sjis(utf8Reason);
    return CutMessage(std::move(text));
}

}  // namespace

std::string ArgumentError(std::string_view script, int line, std::string_view command,
                          std::string_view argument) {
    return CommandError(script, line, command, argument, "　コマンド引数に問題があります。");
}

std::string NumberError(std::string_view script, int line, std::string_view command,
                        std::string_view argument) {
    return CommandError(script, line, command, argument, "　数値が異常です");
}

std::string SlotRangeError(std::string_view script, int line, std::string_view command,
                           std::string_view argument) {
    return CommandError(script, line, command, argument,
                        "　引数に指定できる数値は、(0-2)の間です。");
}

void SaveCommentOf(std::string_view token, std::array<char, 63>* comment) {
    // Zero-filling ends the comment with a terminator and clears bytes from a previous, longer
    // comment.
    comment->fill('\0');
    const std::size_t limit = comment->size() - 1;
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < token.size()) {
        const bool wide = platform::IsSjisLead(static_cast<unsigned char>(token[in]));
        const std::size_t width = wide ? 2 : 1;
        // The limit of 62 keeps the array's last byte as the terminator.
        if (in + width > token.size() || out + width > limit) break;
        // Wide characters are checked first, so a trail byte equal to a backslash is copied as it
        // is, not turned into a line feed.
        if (!wide && token[in] == '\\') {
            (*comment)[out++] = '\n';
        } else {
            for (std::size_t k = 0; k < width; ++k) (*comment)[out++] = token[in + k];
        }
        in += width;
    }
}

}  // namespace script
