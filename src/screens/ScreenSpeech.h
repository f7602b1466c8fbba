#pragma once
// The words self-voicing says of a screen other than the story: its texts
// as the player would read them, in the translation shown (else the
// original), UTF-8. The labels of what the screens draw as pictures (the
// title's rows, the buttons, the screens' names) are engine texts too, in
// translate/EngineTexts.cpp, so a translation covers what is spoken as it
// covers what is drawn.
#include <initializer_list>
#include <string>
#include <string_view>

namespace screens {

class ScreenArt;

// An engine text (context "engine") from its Shift-JIS original: the
// translation while one is shown and has it, else the original in UTF-8.
std::string SpokenText(ScreenArt& art, std::string_view sjisOriginal);
// The same for a text of another context ("sound mode", "save comment").
std::string SpokenText(ScreenArt& art, std::string_view context, std::string_view sjisOriginal);
// An engine text from its UTF-8 original, as the table writes it.
std::string SpokenLabel(ScreenArt& art, std::string_view utf8Original);

// The parts of what is said of one item, the empty ones left out, with a
// pause between them: "テキスト表示スピード, 6, 選択中".
std::string JoinSpoken(std::initializer_list<std::string_view> parts);
// A text of several lines (a save's listing) as one run of speech: its
// lines joined as JoinSpoken joins parts, blank lines left out.
std::string SpokenLines(std::string_view utf8);

}  // namespace screens
