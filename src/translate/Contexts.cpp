/*
 * Builds the context and msgid strings that tie a translation entry to a script text, converting
 * Shift-JIS names and lines to UTF-8, and counts a text's wait markers.
 */
#include "translate/Contexts.h"

#include <algorithm>

#include "platform/Sjis.h"

namespace translate {

std::string ScriptReference(std::string_view sjisEntryName) {
    std::string name = platform::Utf8(sjisEntryName);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string LineContext(std::string_view sjisEntryName, int line) {
    return ScriptReference(sjisEntryName) + ":" + std::to_string(line);
}

std::string PageText(const std::vector<std::string>& sjisLines) {
    std::string text;
    for (std::size_t i = 0; i < sjisLines.size(); ++i) {
        if (i > 0) text += '\n';
        text += platform::Utf8(sjisLines[i]);
    }
    return text;
}

int CountWaitMarkers(std::string_view utf8) {
    int count = 0;
    // The search resumes after each marker found, so "A▽B▽" counts 2.
    for (std::size_t at = utf8.find(kWaitMarker); at != std::string_view::npos;
         at = utf8.find(kWaitMarker, at + kWaitMarker.size()))
        ++count;
    return count;
}

}  // namespace translate
