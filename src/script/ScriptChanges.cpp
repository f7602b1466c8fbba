// Moving around in the story: jumps to labels of the running script, loads of
// other scripts and the targets of choices; "@QUIT_TO_OP" returns to the
// title (game/StoryFlow.cpp).
#include <string>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/ReadTextData.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCommands.h"

namespace {

// Searches the label of target (its first character, normally "*", is not
// part of the name) in the running script and logs the outcome. Labels are
// searched in the running script only: a jump never loads another file.
bool JumpToLabel(CADV& adv, const std::string& target) {
    if (adv.Reader.FindLabel(target) == 0) {
        adv.LogScriptInfo(platform::Sjis("JUMP : ラベル ") + target + " ");
        return true;
    }
    // The position stays where it was: the script goes on from there.
    adv.LogScriptError(platform::Sjis("ERROR : ラベル ") + target +
                       platform::Sjis(" はスクリプトファイル ") + adv.Reader.GetName() +
                       platform::Sjis(" にありません。"));
    return false;
}

// Raises the read mark of the script being left, then opens "SCP\" + name.
// The messages carry the place of the command that left, not of the script
// it opens; shown is the name as the messages give it. A failed open leaves
// the reader empty, so the next call meets "EOF".
bool OpenOtherScript(CADV& adv, const std::string& name, const std::string& shown) {
    adv.RecordReadPosition();
    const std::string source = adv.Reader.GetName();
    const int line = adv.Reader.LineNumber();
    if (adv.Reader.Open("SCP\\" + name)) {
        adv.AdvState = 0;
        app::gLog.Line(1, source, line, script::CutMessage("Load Script [" + shown + "]"));
        return true;
    }
    app::gLog.Line(2, source, line, script::CutMessage("ERROR: Load fail [" + shown + "]"));
    return false;
}

}  // namespace

void script::CmdLoad(CADV& adv, std::string_view /*command*/) {
    std::string name = adv.Reader.ReadToken();
    if (name.find(".scp") == std::string::npos) name += ".scp";
    OpenOtherScript(adv, name, name);
}

void script::CmdJump(CADV& adv, std::string_view /*command*/) {
    JumpToLabel(adv, adv.Reader.ReadToken());
}

void script::CmdQuitToOp(CADV& adv, std::string_view /*command*/) {
    adv.RecordReadPosition();
    adv.ReturnToTitle();
}

bool CADV::GoToTarget(const std::string& target) {
    // A script target always gets ".scp" appended, unlike "@load".
    const bool found = target.starts_with("*") ? JumpToLabel(*this, target)
                                               : OpenOtherScript(*this, target + ".scp", target);
    AdvState = 0;
    return found;
}
