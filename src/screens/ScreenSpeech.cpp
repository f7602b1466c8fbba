/*
 * Turns screen texts into UTF-8 strings for self-voicing. SpokenText asks ScreenArt for a
 * translation by context and Shift-JIS original, and otherwise converts the original to UTF-8.
 * SpokenLabel first converts a UTF-8 label to Shift-JIS so the same lookup applies. JoinSpoken and
 * SpokenLines join the non-empty parts with a pause.
 */
#include "screens/ScreenSpeech.h"

#include "platform/Sjis.h"
#include "screens/ScreenHost.h"
#include "translate/Contexts.h"

namespace screens {

namespace {

// Between the parts of an item: a comma makes speech synthesizers pause in
// Japanese as in the languages of a translation.
constexpr std::string_view kPause = ", ";

}  // namespace

std::string SpokenText(ScreenArt& art, std::string_view sjisOriginal) {
    return SpokenText(art, translate::kEngineContext, sjisOriginal);
}

std::string SpokenText(ScreenArt& art, std::string_view context, std::string_view sjisOriginal) {
    if (const std::string* translated = art.Translated(context, sjisOriginal)) return *translated;
    return platform::Utf8(sjisOriginal);
}

std::string SpokenLabel(ScreenArt& art, std::string_view utf8Original) {
    return SpokenText(art, platform::Sjis(utf8Original));
}

std::string JoinSpoken(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += kPause;
        out += part;
    }
    return out;
}

std::string SpokenLines(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find('\n');
        const std::string_view line = utf8.substr(0, end);
        // Joining the running result with each line skips blank lines and puts the pause only
        // between non-empty ones: "a\n\nb" gives "a", then "a", then "a, b".
        out = JoinSpoken({out, line});
        if (end == std::string_view::npos) break;
        utf8.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace screens
