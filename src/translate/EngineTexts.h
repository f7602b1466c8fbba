#pragma once
#include <span>
#include <string>
#include <string_view>

namespace translate {
class Translation;
}

// The texts the engine draws itself with a font, apart from the story's:
// the confirmation questions, the save and load screen's listing, question
// and tooltip, the configuration screen's labels and the message window's
// overflow marks; and the words self-voicing says of the screens (their
// names, and the buttons and rows that are pictures), each described as
// "spoken: ...". Each is translated under the context "engine" with its
// original (UTF-8) as msgid; advtool translate extract lists this table, and
// the screens look their texts up through it. Numbers drawn as they are
// (the configuration's steps "1" to "8", the gallery's seen counts) are not
// here.
namespace translate {

struct EngineText {
    std::string_view original;  // UTF-8, as the engine draws it untranslated
    std::string_view where;     // where it is drawn, for the translator
};

// Every such text, each once, in the order of the screens.
std::span<const EngineText> EngineTexts();

// The translation of an engine text while the translation is shown; null
// when there is none, and the original is drawn. Only texts of the table
// are looked up: a text the engine draws but the table lacks finds nothing,
// so that it shows untranslated in play instead of working only with a PO
// file made by hand.
const std::string* FindEngineText(const Translation& translation, std::string_view original);

}  // namespace translate
