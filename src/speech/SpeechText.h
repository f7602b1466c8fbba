#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The texts self-voicing says, made from what the screen shows.
namespace speech {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool ValidUtf8(std::string_view text);
// The largest length up to `limit` that does not cut a character of the
// valid UTF-8 `text` in two.
std::size_t CutPoint(std::string_view text, std::size_t limit);

// A page's sections: the text between its wait markers (U+25BD), each said
// when the reveal reaches it. A page without markers is one section.
std::vector<std::string> PageSections(std::string_view text);
// Parts said as one utterance, each ended so that the voice pauses between
// them; empty parts are left out.
std::string JoinForSpeech(const std::vector<std::string>& parts);

}  // namespace speech
