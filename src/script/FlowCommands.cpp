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

void CADV::CmdRollbackOff(std::string_view /*command*/) {
    RollbackEnabled = RollbackEnabledCopy = false;
}

void CADV::CmdRollbackOn(std::string_view /*command*/) {
    RollbackEnabled = RollbackEnabledCopy = true;
}

void CADV::CmdEndingStart(std::string_view /*command*/) {
    EndingMode = true;
}

void CADV::CmdExit(std::string_view /*command*/) {
    LogScriptInfo("Starting QUIZ MODE");
}

void CADV::CmdOmoideFlagSet(std::string_view /*command*/) {
    const int n = script::ParseInt(Reader.ReadToken());
    const std::string number = std::to_string(n);
    if (n < 1 || n > static_cast<int>(Gallery.memories.size())) {
        LogScriptError(
            platform::Sjis("@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> " + number));
        return;
    }
    Gallery.memories[static_cast<std::size_t>(n - 1)] = 1;
    LogScriptInfo(platform::Sjis("思い出フラグ[" + number + "]を設定しました。"));
    save::WriteGalleryData(platform::SaveFolder(), Gallery);
}

void CADV::CmdWait(std::string_view /*command*/) {
    Wait.active = true;
    Wait.count = 0;
    Wait.length = script::ParseInt(Reader.ReadToken());
}

// The comment shown with save slots: at most 62 bytes, whole characters
// only, each backslash character becoming a line feed. A double-byte
// character that would not fit, or a lead byte with nothing after it, is
// left out rather than cut in half.
void CADV::CmdSetComment(std::string_view /*command*/) {
    const std::string text = Reader.ReadToken();
    SaveComment.fill('\0');
    const std::size_t limit = SaveComment.size() - 1;
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < text.size()) {
        const bool wide = platform::IsSjisLead(static_cast<unsigned char>(text[in]));
        const std::size_t width = wide ? 2 : 1;
        if (in + width > text.size() || out + width > limit) break;
        if (!wide && text[in] == '\\') {
            SaveComment[out++] = '\n';
        } else {
            for (std::size_t k = 0; k < width; ++k) SaveComment[out++] = text[in + k];
        }
        in += width;
    }
}

// The end of a CG gallery replay. The CG gallery is prepared again here once
// the gallery screens exist.
// A CG view ends itself: back to the CG gallery, prepared again.
void CADV::CmdCgQuit(std::string_view /*command*/) {
    ReturnToGallery(8);
}
