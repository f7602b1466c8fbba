// Flow and system commands: flags, waits and the save comment. Jumps, loads
// and the return to the title are in ScriptChanges.cpp.
#include <cstddef>
#include <string>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/GalleryData.h"
#include "save/ReadTextData.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCommands.h"

void script::CmdRollbackOff(CADV& adv, std::string_view /*command*/) {
    adv.RollbackEnabled = adv.RollbackEnabledCopy = false;
}

void script::CmdRollbackOn(CADV& adv, std::string_view /*command*/) {
    adv.RollbackEnabled = adv.RollbackEnabledCopy = true;
}

void script::CmdEndingStart(CADV& adv, std::string_view /*command*/) {
    adv.EndingMode = true;
}

void script::CmdExit(CADV& adv, std::string_view /*command*/) {
    adv.LogScriptInfo("Starting QUIZ MODE");
}

void script::CmdOmoideFlagSet(CADV& adv, std::string_view /*command*/) {
    const int n = script::ParseInt(adv.Reader.ReadToken());
    const std::string number = std::to_string(n);
    if (n < 1 || n > static_cast<int>(adv.Gallery.memories.size())) {
        adv.LogScriptError(
            platform::Sjis("@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> " + number));
        return;
    }
    adv.Gallery.memories[static_cast<std::size_t>(n - 1)] = 1;
    adv.LogScriptInfo(platform::Sjis("思い出フラグ[" + number + "]を設定しました。"));
    save::WriteGalleryData(platform::SaveFolder(), adv.Gallery);
}

void script::CmdWait(CADV& adv, std::string_view /*command*/) {
    adv.Wait.active = true;
    adv.Wait.count = 0;
    adv.Wait.length = script::ParseInt(adv.Reader.ReadToken());
}

// The comment shown with save slots (script::SaveCommentOf).
void script::CmdSetComment(CADV& adv, std::string_view /*command*/) {
    script::SaveCommentOf(adv.Reader.ReadToken(), &adv.SaveComment);
}

// The end of a CG gallery replay. The CG gallery is prepared again here once
// the gallery screens exist.
// A CG view ends itself: back to the CG gallery, prepared again.
void script::CmdCgQuit(CADV& adv, std::string_view /*command*/) {
    adv.ReturnToGallery(8);
}
