#include "speech/SpeechText.h"

namespace speech {

namespace {

constexpr std::string_view kWaitMarker = "\xE2\x96\xBD";  // U+25BD

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte
// no character starts with.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The character at `at` is whole and in range: the second byte's bounds
// rule out overlong forms, surrogates and code points above U+10FFFF.
bool WholeCharacter(std::string_view text, std::size_t at, std::size_t length) {
    if (at + length > text.size()) return false;
    const auto lead = static_cast<unsigned char>(text[at]);
    for (std::size_t k = 1; k < length; ++k)
        if (!Continuation(static_cast<unsigned char>(text[at + k]))) return false;
    if (length < 3) return true;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (lead == 0xE0) return second >= 0xA0;
    if (lead == 0xED) return second <= 0x9F;
    if (lead == 0xF0) return second >= 0x90;
    if (lead == 0xF4) return second <= 0x8F;
    return true;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool EndsSentence(std::string_view text) {
    for (std::string_view end : {".", "!", "?", "\xE3\x80\x82", "\xEF\xBC\x81", "\xEF\xBC\x9F"})
        if (text.ends_with(end)) return true;  // also the full-width 。！？
    return false;
}

}  // namespace

bool ValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
        if (length == 0 || !WholeCharacter(text, at, length)) return false;
        at += length;
    }
    return true;
}

std::size_t CutPoint(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t at = limit;
    while (at > 0 && Continuation(static_cast<unsigned char>(text[at]))) --at;
    return at;
}

std::vector<std::string> PageSections(std::string_view text) {
    std::vector<std::string> sections;
    std::size_t from = 0;
    for (std::size_t at = text.find(kWaitMarker); at != std::string_view::npos;
         at = text.find(kWaitMarker, from)) {
        sections.push_back(Trimmed(text.substr(from, at - from)));
        from = at + kWaitMarker.size();
    }
    sections.push_back(Trimmed(text.substr(from)));
    return sections;
}

std::string JoinForSpeech(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) {
            // A part that ends a sentence already pauses; others get a full
            // stop so that the voice does not run them together.
            if (!EndsSentence(out)) out += '.';
            out += ' ';
        }
        out += part;
    }
    return out;
}

}  // namespace speech
