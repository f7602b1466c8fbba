#pragma once
#include <string>
#include <vector>

#include "advtool/TranslatePo.h"
#include "render/ProseText.h"
#include "translate/Catalog.h"

// The checks of advtool translate check: a translation's entries (as
// translate::Catalog reads them) against the texts the game has now (as
// translate extract finds them).
namespace advtool {

struct CheckFinding {
    int line = 0;         // the entry's line in the PO file; 0 for a missing entry
    std::string message;  // UTF-8
    std::string kind;     // the warning's name: missing, untranslated, fuzzy, ...
};

struct CheckResult {
    std::vector<CheckFinding> findings;  // the PO file's entries in file order, then missing ones
    int gameTexts = 0;                   // texts the game has
    int translated = 0;                  // of them, translated and not fuzzy
};

// With a font, each translated page is also laid out as the message window
// lays it out: a page that needs a smaller size, or is cut even at the
// smallest, is reported ("does-not-fit").
CheckResult CheckTranslation(const std::vector<translate::CatalogEntry>& translation,
                             const std::vector<PoEntry>& game, render::ProseFont* font);

}  // namespace advtool
