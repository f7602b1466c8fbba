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

// The comment shown with save slots: at most 62 bytes, whole characters
// only, each backslash character becoming a line feed. A double-byte
// character that would not fit, or a lead byte with nothing after it, is
// left out rather than cut in half.
void script::CmdSetComment(CADV& adv, std::string_view /*command*/) {
    const std::string text = adv.Reader.ReadToken();
    adv.SaveComment.fill('\0');
    const std::size_t limit = adv.SaveComment.size() - 1;
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < text.size()) {
        const bool wide = platform::IsSjisLead(static_cast<unsigned char>(text[in]));
        const std::size_t width = wide ? 2 : 1;
        if (in + width > text.size() || out + width > limit) break;
        if (!wide && text[in] == '\\') {
            adv.SaveComment[out++] = '\n';
        } else {
            for (std::size_t k = 0; k < width; ++k) adv.SaveComment[out++] = text[in + k];
        }
        in += width;
    }
}

// The end of a CG gallery replay. The CG gallery is prepared again here once
// the gallery screens exist.
// A CG view ends itself: back to the CG gallery, prepared again.
void script::CmdCgQuit(CADV& adv, std::string_view /*command*/) {
    adv.ReturnToGallery(8);
}
