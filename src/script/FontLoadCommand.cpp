#include "game/Adv.h"

// "@font_load" name: the message window's external glyph table from the
// system package entry "textbox\" followed by the name. A file that cannot
// be used leaves the table as it was (the window logs why).
void CADV::CmdFontLoad(std::string_view /*command*/) {
    const std::string name = Reader.ReadToken();
    if (TextBox.LoadExternalGlyphs(name)) {
        LogScriptInfo("@font_load. : " + name);
    } else {
        LogScriptError("@font_load. failed. : " + name);
    }
}
