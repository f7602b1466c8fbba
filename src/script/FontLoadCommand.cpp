#include "game/Adv.h"
#include "script/ScriptCommands.h"

// "@font_load" name: the message window's external glyph table from the
// system package entry "textbox\" followed by the name. A file that cannot
// be used leaves the table as it was (the window logs why).
void script::CmdFontLoad(CADV& adv, std::string_view /*command*/) {
    const std::string name = adv.Reader.ReadToken();
    if (adv.TextBox.LoadExternalGlyphs(name)) {
        adv.LogScriptInfo("@font_load. : " + name);
    } else {
        adv.LogScriptError("@font_load. failed. : " + name);
    }
}
