#pragma once
#include <optional>
#include <string>
#include <vector>

#include "advtool/StoryGraph.h"
#include "advtool/TranslatePo.h"

// Every translatable text of a game, keyed as src/translate/Contexts.h says,
// in the order a translator meets them: the scripts as the story opens them
// ("SCP\\startup.scp" first, then each script a load or a choice opens, in
// the order the scripts name them), the scripts nothing opens after those
// in name order, then the sound mode's track titles and the engine's own
// texts. A page carries its speaker's name as a comment, found through the
// speaker table read last before it in that order; a script is walked once,
// with the table in force where it was first opened. The gallery lists give
// no texts: the galleries draw their pictures and seen counts only.
namespace advtool {

struct GameTexts {
    std::vector<ScriptSource> scripts;
    std::optional<std::string> trackList;  // CONFIG\SOUNDMODE.TXT in Shift-JIS, when there
};

std::vector<PoEntry> ExtractTexts(const GameTexts& game);

}  // namespace advtool
