// Commands whose effect belongs to a subsystem that has not arrived yet
// (screen effects, movies, the message window). Each takes and
// checks its arguments exactly as the finished command will and reports
// bad ones; the effect joins when its subsystem does. None of them sets a
// wait state or a screen effect: nothing would end it, and the story would
// stop for good.
#include <string>
#include <vector>

#include "app/Adv.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace {

constexpr std::size_t kRasterItems = 4;

}  // namespace

void CADV::CmdNoArguments(std::string_view /*command*/) {}

void CADV::CmdOneArgument(std::string_view /*command*/) {
    Reader.ReadToken();
}

// "@bg_raster", "@chr_raster", "@all_raster": at least four numbers in one
// comma-separated token (frequency, gain, duration, speed).
void CADV::CmdRaster(std::string_view command) {
    const std::string argument = Reader.ReadToken();
    if (script::SplitAtCommas(argument).size() < kRasterItems) {
        LogScriptError(
            script::ArgumentError(Reader.GetName(), Reader.LineNumber(), command, argument));
    }
}

// "@effect_quake" direction,t.
void CADV::CmdEffectQuake(std::string_view command) {
    const std::string argument = Reader.ReadToken();
    std::string direction, time;
    if (!script::SplitFirstComma(argument, &direction, &time)) {
        LogScriptError(
            script::ArgumentError(Reader.GetName(), Reader.LineNumber(), command, argument));
    }
}
