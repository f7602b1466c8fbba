#pragma once
#include <string>

#include "render/ProseText.h"
#include "translate/Translation.h"

namespace game {

// Opens the font a translation's text is drawn in: the font file shipped
// beside it, else the family its header's "X-Font-Family" names, else
// fontconfig's best for its language. False with why filled when none can
// be opened; *note says which family stood in for a missing one. The engine
// and advtool translate check both choose it here.
bool OpenTranslationFont(const translate::Translation& translation, render::ProseFont* font,
                         std::string* file, std::string* note, std::string* why);

}  // namespace game
