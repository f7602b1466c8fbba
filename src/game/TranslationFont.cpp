/*
 * Opens the font a translation is drawn in: a font file shipped with the translation is used as it
 * is with face index 0, else LocateFontForLanguage finds a file and face index from the language
 * and font family. Each failure puts its cause, with context, in *why.
 */
#include "game/TranslationFont.h"

#include "render/FontLocator.h"

namespace game {

bool OpenTranslationFont(const translate::Translation& translation, render::ProseFont* font,
                         std::string* file, std::string* note, std::string* why) {
    *file = translation.ShippedFontFile().string();
    int index = 0;
    if (file->empty()) {
        const auto located =
            render::LocateFontForLanguage(translation.Language(), translation.FontFamily(), note);
        if (!located) {
            *why = "no font for " + translation.Language() + ": " + *note;
            // The note is cleared on failure, since its text is already part of *why.
            note->clear();
            return false;
        }
        *file = located->file;
        index = located->index;
    }
    if (!font->Open(*file, index, why)) {
        *why = "the font " + *file + " cannot be used (" + *why + ")";
        return false;
    }
    return true;
}

}  // namespace game
