#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

// Argument conventions of the script commands: numbers by the C library
// rule, comma-separated values, slot and direction words, and the error
// messages the log shows for bad arguments. All text is Shift-JIS.
namespace script {

// Optional blanks and sign, then decimal digits; no digits gives 0. Values
// beyond the int range are clamped.
int ParseInt(std::string_view text);

// Splits at the first comma. False (first = whole token, rest empty) when
// the token has none.
bool SplitFirstComma(std::string_view token, std::string* first, std::string* rest);

// Splits at every comma.
std::vector<std::string> SplitAtCommas(std::string_view token);

// "A", "B", "C" -> 0, 1, 2; anything else -1.
int SlotIndex(std::string_view word);

// Slot words of the commands that take several slots: "A", "B", "C", "AB",
// "AC", "BC", "ABC" -> bit mask (bit 0 = A); anything else 0.
int SlotMask(std::string_view word);

// "up", "down", "left", "right" -> 0..3; anything else -1.
int ScrollDirection(std::string_view word);

// Character slides: "top", "bottom", "left", "right" -> 0..3; anything else -1.
int SlideDirection(std::string_view word);

// "(%s.SCP)%d行目 : error : '%s %s' :　コマンド引数に問題があります。"
std::string ArgumentError(std::string_view script, int line, std::string_view command,
                          std::string_view argument);
// "(%s.SCP)%d行目 : error : '%s %s' :　数値が異常です"
std::string NumberError(std::string_view script, int line, std::string_view command,
                        std::string_view argument);
// "(%s.SCP)%d行目 : error : '%s %s' :　引数に指定できる数値は、(0-2)の間です。"
std::string SlotRangeError(std::string_view script, int line, std::string_view command,
                           std::string_view argument);

// Messages are formatted into a 256-byte buffer; a longer text is cut to 255
// bytes at a character boundary so that a huge argument cannot flood the log.
std::string CutMessage(std::string text);

// The comment "@SET_COMMENT" stores for the save slots, from its token: at
// most 62 bytes, whole characters only, each backslash character becoming a
// line feed. A double-byte character that would not fit, or a lead byte with
// nothing after it, is left out rather than cut in half.
void SaveCommentOf(std::string_view token, std::array<char, 63>* comment);

}  // namespace script
