#include "advtool/SourceText.h"

#include <algorithm>
#include <cstddef>

#include "platform/Sjis.h"

namespace advtool {
namespace {

// The length in bytes of the UTF-8 sequence at text[i], or 0 when the bytes
// there are not one well-formed sequence.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80           ? 1
                         : (b >> 5) == 0x6  ? 2
                         : (b >> 4) == 0xE  ? 3
                         : (b >> 3) == 0x1E ? 4
                                            : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// The 1-based column (in characters) of the first character of a UTF-8 line
// that cannot be written in Shift-JIS or is not UTF-8 at all.
int BadColumn(std::string_view line) {
    int column = 1;
    for (std::size_t i = 0; i < line.size(); ++column) {
        const std::size_t length = Utf8SequenceAt(line, i);
        if (length == 0 || !platform::TryUtf8ToSjis(line.substr(i, length))) return column;
        i += length;
    }
    return column;
}

}  // namespace

// One line at a time, so that a failure names its line and column.
std::optional<std::string> SourceToSjis(std::string_view text, SjisFailure* failure) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Shift-JIS never takes more bytes than UTF-8, and each LF gains a CR.
    std::string out;
    out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    int line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = text.size();
        std::string_view body = text.substr(start, end - start);
        if (ended && !body.empty() && body.back() == '\r') body.remove_suffix(1);
        auto sjis = platform::TryUtf8ToSjis(body);
        if (!sjis) {
            if (failure) *failure = {line, BadColumn(body)};
            return std::nullopt;
        }
        out += *sjis;
        if (ended) out += "\r\n";
        start = end + 1;
    }
    return out;
}

}  // namespace advtool
