// The story's shared rules, read from the game object.
#include "scene/StoryHelpers.h"

#include "app/Log.h"
#include "game/Adv.h"
#include "script/ScriptArgs.h"

namespace scene {

// With effect speed 1 outside the ending, each frame counts double: a 16 ms frame advances an
// effect by 32 ms. Ending mode always uses the plain frame time.
int EffectFrameMs(const CADV& adv) {
    if (!adv.EndingMode && adv.System.effectSpeed == 1) return adv.FrameMs * 2;
    return adv.FrameMs;
}

// Ending mode overrides both the held skip key and effect speed 2, so ending transitions always
// play in full.
bool EffectSkipped(const CADV& adv) {
    return !adv.EndingMode && (adv.SkipKeyHeld || adv.System.effectSpeed == 2);
}

bool ScenePaused(const CADV& adv) {
    return adv.Menu.IsOpen() || adv.WindowHiddenByPlayer || adv.Confirm.IsOpen();
}

// The three error loggers differ only in which script message builder they call; each logs at
// level 2 through LogScript.
void LogArgumentError(const CADV& adv, std::string_view command, std::string_view argument) {
    LogScript(
        adv, 2,
        script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(), command, argument));
}

void LogNumberError(const CADV& adv, std::string_view command, std::string_view argument) {
    LogScript(
        adv, 2,
        script::NumberError(adv.Reader.GetName(), adv.Reader.LineNumber(), command, argument));
}

void LogSlotRangeError(const CADV& adv, std::string_view command, std::string_view argument) {
    LogScript(
        adv, 2,
        script::SlotRangeError(adv.Reader.GetName(), adv.Reader.LineNumber(), command, argument));
}

// The tag is the reader's name and line at the moment of the call, so it points at the line being
// read then.
void LogScript(const CADV& adv, int level, std::string_view message) {
    app::gLog.Line(level, adv.Reader.GetName(), adv.Reader.LineNumber(), message);
}

}  // namespace scene
