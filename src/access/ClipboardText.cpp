/*
 * Builds clipboard text. A page gets a "SPEAKER: " prefix only when a speaker is given, loses
 * every wait-marker byte sequence, and keeps its other bytes as they are. Choice rows are joined
 * by line feeds, with none after the last.
 */
#include "access/ClipboardText.h"

namespace accessibility {

namespace {

constexpr std::string_view kWaitMarker = "\xE2\x96\xBD";  // U+25BD

}  // namespace

std::string PageForClipboard(std::string_view speaker, std::string_view text) {
    std::string out;
    if (!speaker.empty()) {
        out += speaker;
        out += ": ";
    }
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, kWaitMarker.size()) == kWaitMarker) {
            at += kWaitMarker.size();
            continue;
        }
        out += text[at++];
    }
    return out;
}

std::string ChoicesForClipboard(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) {
        if (!out.empty()) out += '\n';
        out += row;
    }
    return out;
}

}  // namespace accessibility
