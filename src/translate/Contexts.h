#pragma once
#include <string>
#include <string_view>
#include <vector>

// The keys of a translation: every translatable text is found by its gettext
// context (msgctxt) and its original text (msgid, UTF-8). The extractor and
// the engine build contexts with these same functions, so that what the one
// writes the other finds.
//
//   a page, a choice row, a battle answer  "SCP/startup.scp:38"  (the script's
//                                          entry with '/' and the line of the
//                                          command or row, as
//                                          ScriptReader::LineOfToken finds it)
//   a speaker name of "@def_text"          "speaker"
//   a track title of the sound mode        "sound mode"
//   a text of the CG or memories gallery   "gallery"
//   a save comment ("@SET_COMMENT") of the  "save comment"
//   save and load screen's listing
//   a text the engine draws itself         "engine"
namespace translate {

inline constexpr std::string_view kSpeakerContext = "speaker";
inline constexpr std::string_view kSoundModeContext = "sound mode";
inline constexpr std::string_view kGalleryContext = "gallery";
inline constexpr std::string_view kEngineContext = "engine";
inline constexpr std::string_view kSaveCommentContext = "save comment";

// The wait marker of a page (U+25BD) as it stands in a msgid and a msgstr.
inline constexpr std::string_view kWaitMarker = "\xE2\x96\xBD";

// "SCP/startup.scp" from the Shift-JIS entry name "SCP\\startup.scp":
// UTF-8, backslashes turned into slashes.
std::string ScriptReference(std::string_view sjisEntryName);
// "SCP/startup.scp:38".
std::string LineContext(std::string_view sjisEntryName, int line);

// The msgid of a page: its lines, Shift-JIS, converted to UTF-8 and joined
// by "\n". A line that cannot be converted is kept as the converter's
// replacement, so that extraction and lookup still agree.
std::string PageText(const std::vector<std::string>& sjisLines);

// The number of wait markers in a text.
int CountWaitMarkers(std::string_view utf8);

}  // namespace translate
