/*
 * Builds a StoryGraph from script sources in three passes. Build first makes one start node per
 * script, keyed by upper-cased entry, so loads and choices resolve to any script whatever its
 * order or letter case. Then each readable script is scanned into steps: its labels get nodes, and
 * a walk over the steps adds edges while tracking whether control can still run on. Last, a
 * breadth-first search from the root scripts marks reachable nodes. Ids are unique through ids_,
 * so asking again for the same missing target or the end returns the existing node.
 */
#include "advtool/StoryGraph.h"

#include <cctype>
#include <deque>
#include <unordered_map>

#include "advtool/StoryScan.h"
#include "platform/Sjis.h"

namespace advtool {

namespace {

const std::string kScriptFolder = "SCP\\";
const std::string kEndId = "end";

std::string AsciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The script's name below "SCP\", as the map shows it.
std::string ShortName(const std::string& entry) {
    const std::string upper = AsciiUpper(entry);
    // The prefix test ignores case, but the rest keeps its case, e.g. "scp\Ch2.scp" gives
    // "Ch2.scp".
    if (upper.starts_with(kScriptFolder)) return entry.substr(kScriptFolder.size());
    return entry;
}

bool IsRoot(const std::string& entry) {
    const std::string upper = AsciiUpper(entry);
    return upper == "SCP\\STARTUP.SCP" || upper.starts_with("SCP\\CG\\") ||
           upper.starts_with("SCP\\OMOIDE\\");
}

// The labels of one script: name -> (reader position, node) in script order.
struct LabelAt {
    int position = 0;
    int node = 0;
};
using LabelIndex = std::unordered_map<std::string, std::vector<LabelAt>>;

class Builder {
  public:
    StoryGraph Build(const std::vector<ScriptSource>& scripts) {
        for (const auto& s : scripts) byEntry_[AsciiUpper(s.entry)] = AddScriptNode(s);
        const auto start = byEntry_.find("SCP\\STARTUP.SCP");
        // With no startup script, a missing-script node named startup.scp becomes the first root,
        // so the map shows the absence.
        if (start == byEntry_.end())
            roots_.push_back(Missing("startup.scp", "", NodeKind::kMissingScript));
        for (const auto& s : scripts) {
            const int node = byEntry_[AsciiUpper(s.entry)];
            if (IsRoot(s.entry)) roots_.push_back(node);
            // Unreadable scripts keep their node and can be roots, but they get no outgoing edges.
            if (s.readable) AddScript(s, node);
        }
        MarkReachable();
        return std::move(graph_);
    }

  private:
    int AddNode(StoryNode node) {
        // emplace keeps the first node with a given id; a later one is dropped and the existing
        // index returned, which is what lets End and Missing be called repeatedly. Only new nodes
        // that have a script join that script's cluster list.
        const auto [it, added] = ids_.emplace(node.id, static_cast<int>(graph_.nodes.size()));
        if (!added) return it->second;
        if (!node.script.empty()) graph_.scripts[node.script].push_back(it->second);
        graph_.nodes.push_back(std::move(node));
        return it->second;
    }

    int AddScriptNode(const ScriptSource& s) {
        StoryNode node;
        node.script = ShownUtf8(ShortName(s.entry));
        node.id = node.script;
        node.kind = s.readable ? NodeKind::kScriptStart : NodeKind::kUnreadable;
        return AddNode(std::move(node));
    }

    int Missing(const std::string& script, const std::string& label, NodeKind kind) {
        StoryNode node;
        node.script = script;
        node.label = label;
        node.id = label.empty() ? script : script + ":" + label;
        node.kind = kind;
        return AddNode(std::move(node));
    }

    int End() {
        StoryNode node;
        node.id = kEndId;
        node.kind = NodeKind::kEnd;
        return AddNode(std::move(node));
    }

    void AddEdge(int from, int to, EdgeKind kind, std::string text, const std::string& condition) {
        graph_.edges.push_back({from, to, kind, std::move(text), ShownUtf8(condition)});
    }

    // Nodes of the labels first, so that jumps can go forward.
    LabelIndex AddLabels(const std::string& script, const std::vector<ScriptStep>& steps) {
        LabelIndex labels;
        for (const auto& step : steps) {
            if (step.kind != StepKind::kLabel) continue;
            auto& list = labels[step.name];
            StoryNode node;
            node.script = script;
            node.label = ShownUtf8(step.name);
            node.id = script + ":" + node.label;
            // A second label of the same name is a node of its own.
            if (!list.empty()) node.id += "@" + std::to_string(step.line);
            node.kind = NodeKind::kLabel;
            node.line = step.line;
            list.push_back({step.position, AddNode(std::move(node))});
        }
        return labels;
    }

    // Where a label target leads, searched as the engine searches: the
    // nearest label of that name after the position, else the nearest before.
    int LabelTarget(const std::string& script, const LabelIndex& labels, const std::string& target,
                    int position) {
        // Targets carry a leading "*" that labels are stored without; an empty target stays empty.
        const std::string name = target.empty() ? target : target.substr(1);
        const auto it = labels.find(name);
        if (it == labels.end()) return Missing(script, ShownUtf8(name), NodeKind::kMissingLabel);
        // E.g. labels of one name at positions 10 and 50: a jump from 30 goes to 50, while one
        // from 60 finds none at or after it and takes the last, 50.
        for (const auto& at : it->second)
            if (at.position >= position) return at.node;
        return it->second.back().node;
    }

    // A script named by a load or a choice: an entry below "SCP\".
    int ScriptTarget(const std::string& name) {
        const auto it = byEntry_.find(AsciiUpper(kScriptFolder + name));
        if (it != byEntry_.end()) return it->second;
        return Missing(ShownUtf8(name), "", NodeKind::kMissingScript);
    }

    // A choice's or answer's target: a label when it starts with "*",
    // otherwise a script whose name always gets ".scp".
    int ChoiceTarget(const std::string& script, const LabelIndex& labels, const std::string& target,
                     int position, bool* staysInScript) {
        if (target.starts_with("*")) {
            const int node = LabelTarget(script, labels, target, position);
            // A missing label: the engine goes on after the choice.
            if (graph_.nodes[static_cast<std::size_t>(node)].kind == NodeKind::kMissingLabel)
                *staysInScript = true;
            return node;
        }
        // Unlike a load, a choice always gets ".scp" appended, e.g. "ch2" is looked up as
        // "SCP\CH2.SCP".
        return ScriptTarget(target + ".scp");
    }

    void AddScript(const ScriptSource& s, int startNode) {
        const std::string script = graph_.nodes[static_cast<std::size_t>(startNode)].script;
        const std::vector<ScriptStep> steps = ScanScript(s.entry, s.bytes);
        const LabelIndex labels = AddLabels(script, steps);
        int current = startNode;
        bool open = true;  // the story can run on from the current point
        std::unordered_map<std::string, std::size_t> seen;  // labels of each name passed
        for (const auto& step : steps) {
            if (step.kind == StepKind::kLabel) {
                // seen counts the labels of this name already passed; AddLabels walked the same
                // steps in the same order, so the n-th occurrence here matches the n-th entry of
                // its list.
                const int node = labels.at(step.name)[seen[step.name]++].node;
                if (open) AddEdge(current, node, EdgeKind::kFallThrough, "", "");
                current = node;
                open = true;
                continue;
            }
            if (!open) continue;  // after an unconditional move: never runs
            // A conditional step keeps the point open even when it would otherwise always leave,
            // since the condition may be false; a conditional jump is therefore followed by a
            // fall-through edge.
            open = !AddStepEdges(script, labels, current, step) || !step.condition.empty();
        }
        // A point still open after the last step runs off the script's end into the shared end
        // node.
        if (open) AddEdge(current, End(), EdgeKind::kEnd, "end of script", "");
    }

    // The edges of one step; true when the step always leaves the current
    // point (the script does not go on after it).
    bool AddStepEdges(const std::string& script, const LabelIndex& labels, int current,
                      const ScriptStep& step) {
        switch (step.kind) {
            case StepKind::kJump: {
                const int to = LabelTarget(script, labels, step.name, step.position);
                AddEdge(current, to, EdgeKind::kJump, "", step.condition);
                // A jump to a missing label does not count as leaving, so the steps after it still
                // get their edges.
                return graph_.nodes[static_cast<std::size_t>(to)].kind != NodeKind::kMissingLabel;
            }
            case StepKind::kLoad: {
                std::string name = step.name;
                // The ".scp" test is case-sensitive: "ch2" becomes "ch2.scp", but "ch2.SCP" gets a
                // second suffix.
                if (name.find(".scp") == std::string::npos) name += ".scp";
                AddEdge(current, ScriptTarget(name), EdgeKind::kLoad, "", step.condition);
                return true;
            }
            case StepKind::kSelect:
            case StepKind::kBattle:
                return AddChoiceEdges(script, labels, current, step);
            case StepKind::kQuitToTitle:
                AddEdge(current, End(), EdgeKind::kEnd, "quit to title", step.condition);
                return true;
            case StepKind::kGalleryQuit:
                AddEdge(current, End(), EdgeKind::kEnd, "back to gallery", step.condition);
                return true;
            case StepKind::kEnding:
                graph_.nodes[static_cast<std::size_t>(current)].ending = true;
                // An ending only marks the node; the story goes on after it.
                return false;
            case StepKind::kLabel:
                break;
        }
        return false;
    }

    bool AddChoiceEdges(const std::string& script, const LabelIndex& labels, int current,
                        const ScriptStep& step) {
        bool stays = false;
        const bool battle = step.kind == StepKind::kBattle;
        for (const auto& c : step.choices) {
            // Every choice uses the step's position for its label search and shares the step's
            // condition; any missing label target sets stays, so the step does not count as
            // leaving.
            const int to = ChoiceTarget(script, labels, c.target, step.position, &stays);
            AddEdge(current, to, battle ? EdgeKind::kAnswer : EdgeKind::kChoice, ShownUtf8(c.text),
                    step.condition);
        }
        if (battle && !step.timeoutTarget.empty()) {
            const int to = ChoiceTarget(script, labels, step.timeoutTarget, step.position, &stays);
            AddEdge(current, to, EdgeKind::kTimeout,
                    "timeout " + std::to_string(step.timeoutSeconds) + " s", step.condition);
        }
        return !stays;
    }

    void MarkReachable() {
        std::vector<std::vector<int>> out(graph_.nodes.size());
        for (const auto& e : graph_.edges) out[static_cast<std::size_t>(e.from)].push_back(e.to);
        // Nodes may be queued more than once; the reachable flag, tested when a node is popped,
        // lets each node spread to its successors once.
        std::deque<int> queue(roots_.begin(), roots_.end());
        while (!queue.empty()) {
            auto& node = graph_.nodes[static_cast<std::size_t>(queue.front())];
            const auto& next = out[static_cast<std::size_t>(queue.front())];
            queue.pop_front();
            if (node.reachable) continue;
            node.reachable = true;
            queue.insert(queue.end(), next.begin(), next.end());
        }
    }

    StoryGraph graph_;
    std::unordered_map<std::string, int> ids_;
    std::unordered_map<std::string, int> byEntry_;  // upper-cased entry -> start node
    std::vector<int> roots_;
};

}  // namespace

std::string ShownUtf8(const std::string& sjis) {
    // Conversion is all or nothing: if it fails, each byte from 0x80 up becomes "?", even where
    // that byte would convert on its own, while ASCII is kept.
    if (auto utf8 = platform::TrySjisToUtf8(sjis)) return *utf8;
    std::string out;
    for (char c : sjis) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return out;
}

StoryGraph BuildStoryGraph(const std::vector<ScriptSource>& scripts) {
    // A fresh Builder for each call, since Build moves graph_ out.
    return Builder().Build(scripts);
}

}  // namespace advtool
