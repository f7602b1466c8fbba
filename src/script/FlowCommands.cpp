// Flow and system commands: flags, waits, loads, jumps, the return to the
// title and the save comment.
#include <cstddef>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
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
    save::WriteGalleryData(platform::GameFolder(), Gallery);
}

// The click wait. The message window's wait mark and its no-wait flag join
// here when the text pages arrive; the story frame ends the wait on a click.
void CADV::CmdKeyWait(std::string_view /*command*/) {
    AdvState = 3;
}

void CADV::CmdWait(std::string_view /*command*/) {
    Wait.active = true;
    Wait.count = 0;
    Wait.length = script::ParseInt(Reader.ReadToken());
}

void CADV::CmdLoad(std::string_view /*command*/) {
    RecordReadPosition();
    // Messages carry the place of the "@load", not of the script it opens.
    const std::string source = Reader.GetName();
    const int line = Reader.LineNumber();
    std::string name = Reader.ReadToken();
    if (name.find(".scp") == std::string::npos) name += ".scp";
    if (Reader.Open("SCP\\" + name)) {
        AdvState = 0;
        app::gLog.Line(1, source, line, script::CutMessage("Load Script [" + name + "]"));
    } else {
        // The reader is empty now: the next call meets "EOF".
        app::gLog.Line(2, source, line, script::CutMessage("ERROR: Load fail [" + name + "]"));
    }
}

// Labels are searched in the running script only; the target's first
// character (normally "*") is not part of the name.
void CADV::CmdJump(std::string_view /*command*/) {
    const std::string target = Reader.ReadToken();
    if (Reader.FindLabel(target) == 0) {
        LogScriptInfo(platform::Sjis("JUMP : ラベル ") + target + " ");
        return;
    }
    // Not found: the script goes on after the "@jump" argument.
    LogScriptError(platform::Sjis("ERROR : ラベル ") + target +
                   platform::Sjis(" はスクリプトファイル ") + Reader.GetName() +
                   platform::Sjis(" にありません。"));
}

// Back to the title: the read-text marks are kept and saved first. The title
// screen is not part of the engine yet, so the story simply ends here with
// the title's mode set; its return-to-title routine will be called here.
void CADV::CmdQuitToOp(std::string_view /*command*/) {
    RecordReadPosition();
    ReadText.Write(save::ReadTextDataPath(platform::GameFolder()));
    LogScriptInfo("@QUIT_TO_OP: the title screen is not available yet; the story ends here");
    ScreenMode = 6;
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

// Picture conditions need the gallery's picture list, which is not part of
// the engine yet. The block runs (as it does for a name the list lacks) and
// one line says that it was not tested.
void CADV::CmdPictureIf(std::string_view command) {
    const std::string name = Reader.ReadToken();
    LogScriptError(std::string(command) + " " + name +
                   ": picture conditions are not available yet; the block runs");
}

// An "#endif" met in normal flow closes a block that ran: nothing to do.
void CADV::CmdPictureEndIf(std::string_view /*command*/) {}

// The end of a CG gallery replay. The CG gallery is prepared again here once
// the gallery screens exist.
void CADV::CmdCgQuit(std::string_view /*command*/) {
    ScreenMode = 8;
}
