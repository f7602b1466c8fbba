// Builds advtool map's story graph of a game made from the input, and its
// DOT text: up to four scripts (the start script, a second one, a CG replay
// and a memories replay) as parts separated by "\n--\n" lines (FuzzParts.h),
// in Shift-JIS as packed. Bit 0 of the first byte marks the last script as
// one that could not be read. Nothing may crash, read out of bounds or hang;
// the graph must hold together (node ids unique, every edge and every
// script's node an index of a node) and the DOT text is one graph, its
// quoted names and texts closed. The
// graph library's layout of that text is not run. Inputs longer than 4 KB
// are skipped, so that one input stays fast.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzParts.h"
#include "advtool/StoryDot.h"
#include "advtool/StoryGraph.h"
#include "app/Log.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

const char* const kEntries[] = {"SCP\\startup.scp", "SCP\\b.scp", "SCP\\CG\\01.scp",
                                "SCP\\OMOIDE\\01.scp"};

bool IsNode(const advtool::StoryGraph& graph, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < graph.nodes.size();
}

// The text is one graph: every quoted string is closed (a backslash takes
// the character after it) and holds no line end, and the braces outside
// them close in order, the last at the end of the text.
bool OneGraph(const std::string& dot) {
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < dot.size(); ++i) {
        const char c = dot[i];
        if (c == '\n' && quoted) return false;
        if (quoted && c == '\\') {
            ++i;  // the escaped character
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '{') {
            ++depth;
        } else if (!quoted && c == '}') {
            if (--depth < 0) return false;
            if (depth == 0 && i + 2 != dot.size()) return false;
        }
    }
    return !quoted && depth == 0 && dot.ends_with("}\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const std::vector<std::string> parts = fuzz::SplitParts(data + 1, size - 1, 4);
    std::vector<advtool::ScriptSource> scripts;
    for (std::size_t i = 0; i < parts.size(); ++i) scripts.push_back({kEntries[i], parts[i], true});
    if ((data[0] & 1) != 0) scripts.back().readable = false;

    const advtool::StoryGraph graph = advtool::BuildStoryGraph(scripts);
    std::set<std::string> ids;
    for (const advtool::StoryNode& node : graph.nodes)
        if (!ids.insert(node.id).second) __builtin_trap();
    for (const advtool::StoryEdge& edge : graph.edges)
        if (!IsNode(graph, edge.from) || !IsNode(graph, edge.to)) __builtin_trap();
    for (const auto& [script, nodes] : graph.scripts)
        for (int n : nodes)
            if (!IsNode(graph, n)) __builtin_trap();
    const std::string dot = advtool::StoryDot(graph);
    if (dot.rfind("digraph story {\n", 0) != 0 || !OneGraph(dot)) __builtin_trap();
    app::gLog.Clear();  // the engine's reader logs; do not let the log grow
    return 0;
}
