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

// True when byte b starts a double-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace platform
