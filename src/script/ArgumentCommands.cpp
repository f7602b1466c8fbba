// Handlers for commands whose effect belongs to a subsystem that has not
// arrived yet (every command has its own handler at present). Each takes and
// checks its arguments exactly as the finished command will and reports
// bad ones; the effect joins when its subsystem does. None of them sets a
// wait state or a screen effect: nothing would end it, and the story would
// stop for good.
#include <string>
#include <vector>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

void CADV::CmdNoArguments(std::string_view /*command*/) {}

void CADV::CmdOneArgument(std::string_view /*command*/) {
    Reader.ReadToken();
}
