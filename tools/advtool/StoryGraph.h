#pragma once
#include <map>
#include <string>
#include <vector>

// The story of a game as a graph, for advtool map: every script's start and
// every label are nodes; jumps, loads, choices, the battle choice's answers
// and timeout, returns to the title and fall-through are edges. Built from
// the scripts' Shift-JIS bytes alone (no files, no engine), so the output
// (DOT text, SVG) is a separate step. Texts in the graph are UTF-8.
namespace advtool {

// One script as the engine would open it.
struct ScriptSource {
    std::string entry;     // entry name as stored, Shift-JIS, e.g. "SCP\\startup.scp"
    std::string bytes;     // the script in Shift-JIS with CR LF line ends
    bool readable = true;  // false: the file exists but could not be read or converted
};

enum class NodeKind {
    kScriptStart,    // the first token of a script
    kLabel,          // a label of a script
    kEnd,            // the story ends: back to the title or the gallery
    kMissingScript,  // a script named by a load or a choice that does not exist
    kMissingLabel,   // a label named by a jump or a choice that its script lacks
    kUnreadable,     // a script that exists but could not be read
};

enum class EdgeKind { kJump, kLoad, kChoice, kAnswer, kTimeout, kEnd, kFallThrough };

struct StoryNode {
    std::string id;      // unique, UTF-8: "startup.scp" or "startup.scp:where"
    std::string script;  // the script's name below SCP, UTF-8 ("" for the end node)
    std::string label;   // the label's name, UTF-8 (start and end nodes: "")
    NodeKind kind = NodeKind::kScriptStart;
    int line = 0;         // source line of a label
    bool ending = false;  // runs "@ending_start"
    bool reachable = false;
};

struct StoryEdge {
    int from = 0;
    int to = 0;
    EdgeKind kind = EdgeKind::kJump;
    std::string text;       // choice or answer text, timeout, reason of an end (UTF-8)
    std::string condition;  // conditions it stands under, "" when none (UTF-8)
};

struct StoryGraph {
    std::vector<StoryNode> nodes;
    std::vector<StoryEdge> edges;
    // The scripts in the order of their nodes' clusters: script name -> node
    // indices of its start and labels.
    std::map<std::string, std::vector<int>> scripts;
};

// Builds the graph of these scripts. The roots of reachability are
// "SCP\\startup.scp" (a missing node when the game lacks it) and every script
// in "SCP\\CG\\" and "SCP\\OMOIDE\\" (the galleries' replays).
StoryGraph BuildStoryGraph(const std::vector<ScriptSource>& scripts);

// A Shift-JIS text as UTF-8; bytes that do not convert become "?".
std::string ShownUtf8(const std::string& sjis);

}  // namespace advtool
