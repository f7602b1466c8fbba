// Runs advtool lint's checks over a game made from the input: up to four
// scripts (the start script, a second one, a CG replay and a memories
// replay) and the CG list, as parts separated by "\n--\n" lines (FuzzParts.h).
// The first byte says whether the parts are source text, converted to
// Shift-JIS as lint converts a source tree (a part that does not convert is
// left out, as lint reports it), or the Shift-JIS of packed scripts. The
// game has a few pictures and sounds, so that names are looked up both ways.
// Nothing may crash, read out of bounds or hang, and every finding must name
// one of the scripts and say something (its line is not checked: a script
// may set the reader's line numbers itself with "@LINE"). Inputs longer than
// 4 KB are skipped, so that one input stays fast.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FuzzParts.h"
#include "advtool/LintScript.h"
#include "advtool/SourceText.h"
#include "app/Log.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

const char* const kEntries[] = {"SCP\\startup.scp", "SCP\\b.scp", "SCP\\CG\\01.scp",
                                "SCP\\OMOIDE\\01.scp"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const bool source = (data[0] & 1) != 0;
    const std::vector<std::string> parts = fuzz::SplitParts(data + 1, size - 1, 5);

    advtool::LintInput input;
    input.assets = {"BG\\BG01.PNG",          "CHR\\A01.PNG",           "SOUND\\SE\\OK.WAV",
                    "SOUND\\BGM\\TITLE.OGG", "SOUND\\VOICE\\V001.OGG", "MOVIE\\OP.MPG",
                    "TEXTBOX\\FONT.BMP"};
    input.checked = {"BG\\", "CHR\\", "SOUND\\", "MOVIE\\", "TEXTBOX\\"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::optional<std::string> sjis = parts[i];
        advtool::SjisFailure failure;
        if (source) sjis = advtool::SourceToSjis(parts[i], &failure);
        if (!sjis) continue;
        if (i == 4) {
            input.cgList = *sjis;
        } else {
            input.scripts.push_back({kEntries[i], "game/" + std::to_string(i), *sjis});
        }
    }

    std::vector<advtool::LintFinding> findings;
    advtool::LintScripts(input, &findings);
    std::set<std::string> shown;
    for (const advtool::LintScriptFile& script : input.scripts) shown.insert(script.shown);
    for (const advtool::LintFinding& f : findings)
        if (!shown.contains(f.file) || f.message.empty()) __builtin_trap();
    app::gLog.Clear();  // the engine's reader logs; do not let the log grow
    return 0;
}
