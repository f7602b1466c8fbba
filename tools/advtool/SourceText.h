#pragma once
#include <optional>
#include <string>
#include <string_view>

// Script and text sources as authors write them (UTF-8, LF or CR LF, maybe a
// byte-order mark) turned into what the engine's reader expects: Shift-JIS
// with CR LF line ends. Shared by pack, lint and map so that all three read
// a source tree alike.
namespace advtool {

// Where the first character that cannot be converted stands: 1-based line,
// and column in characters.
struct SjisFailure {
    int line = 0;
    int column = 0;
};

// A leading byte-order mark is dropped; a lone LF becomes CR LF, a CR LF
// stays, a last line without an end stays so. Nothing when a character has
// no Shift-JIS form or the text is not UTF-8; *failure then says where.
std::optional<std::string> SourceToSjis(std::string_view text, SjisFailure* failure);

}  // namespace advtool
