// Reads arbitrary bytes as a packed script (Shift-JIS) with advtool
// translate's scan: the pages, choice rows, battle answers, speaker tables,
// save comments and scripts opened, as the engine's commands read them.
// Nothing may crash, read out of bounds or hang; every text found stands on
// a line of the script, and no page is empty (an empty page has nothing to
// translate). Inputs longer than 4 KB are skipped, so that one input stays
// fast.
#include <cstddef>
#include <cstdint>
#include <string>

#include "advtool/TranslateScan.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const advtool::ScriptText& t : advtool::ScanScriptTexts("SCP\\startup.scp", bytes)) {
        // A script opened is where the story goes, not a text: it has no line.
        if (t.kind == advtool::ScriptTextKind::kScriptTarget) continue;
        if (t.line < 1) __builtin_trap();
        if (t.kind == advtool::ScriptTextKind::kPage && t.text.empty()) __builtin_trap();
    }
    return 0;
}
