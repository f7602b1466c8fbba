#pragma once
#include <optional>
#include <string>
#include <string_view>

// Text inside the engine is Shift-JIS (code page 932) bytes. These convert at
// the edges: source literals, file names on disk, window title, terminal.
namespace platform {

// Strict conversions: nullopt when a character has no counterpart.
std::optional<std::string> TryUtf8ToSjis(std::string_view utf8);
std::optional<std::string> TrySjisToUtf8(std::string_view sjis);

// Lenient conversions for messages: an unconvertible byte becomes '?'.
std::string Sjis(std::string_view utf8);
std::string Utf8(std::string_view sjis);

// UTF-8 text made safe to print on a terminal: each control character (C0,
// DEL or C1) that `kept` does not list becomes backslash, x and two hex
// digits (C0, DEL) or backslash, u and four (C1). Text from game data can
// hold them, and printed raw they would reach the terminal as escape
// sequences.
std::string EscapeControls(std::string_view utf8, std::string_view kept = "");
// The length in bytes of the control character at utf8[i], else 0.
std::size_t ControlLength(std::string_view utf8, std::size_t i);

// True when byte b starts a double-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace platform
