/*
 * Turns a StoryGraph into Graphviz DOT text. StoryDot writes one cluster per entry of
 * graph.scripts, then the nodes that have no script, then every edge. Each statement gets its
 * attributes from NodeAttributes or EdgeAttributes and is written by DotStatement. Every id and
 * label passes through DotQuoted.
 */
#include "advtool/StoryDot.h"

#include <cstdio>

namespace advtool {

// A DOT quoted string. A backslash is doubled (entry names hold them) and a
// line end becomes the centred line break; other control characters are
// dropped.
std::string DotQuoted(const std::string& text) {
    // E.g. a"b\c becomes "a\"b\\c"; bytes from 0x80 up are kept, so UTF-8 passes through, while
    // CR, tab and DEL are dropped.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

std::string NodeLabel(const StoryNode& node) {
    switch (node.kind) {
        case NodeKind::kScriptStart:
            return node.script;
        case NodeKind::kLabel:
            return node.label + ":";
        case NodeKind::kEnd:
            return "end";
        case NodeKind::kMissingScript:
            return node.script + "\n(missing)";
        case NodeKind::kMissingLabel:
            return node.label + ":\n(missing)";
        case NodeKind::kUnreadable:
            return node.script + "\n(unreadable)";
    }
    // Reached only for a kind value outside the cases above; the id then serves as the label.
    return node.id;
}

}  // namespace

std::string NodeAttributes(const StoryNode& node) {
    std::string label = NodeLabel(node);
    if (node.ending) label += "\n(ending)";
    std::string a = "label=" + DotQuoted(label);
    switch (node.kind) {
        case NodeKind::kScriptStart:
            a += ", shape=folder";
            break;
        case NodeKind::kEnd:
            a += ", shape=doubleoctagon";
            break;
        case NodeKind::kMissingScript:
        case NodeKind::kMissingLabel:
        case NodeKind::kUnreadable:
            a += ", color=red, fontcolor=red";
            break;
        case NodeKind::kLabel:
            break;
    }
    // Grey is appended after any red, so a missing node that nothing reaches lists both colours,
    // grey last.
    if (!node.reachable) a += ", style=dashed, color=grey, fontcolor=grey";
    return a;
}

std::string EdgeAttributes(const StoryGraph& graph, const StoryEdge& edge) {
    std::string label = edge.text;
    // Text and condition share one label, one per line, e.g. text "Go left" with condition "X"
    // gives "Go left\nX"; either part can be empty.
    if (!edge.condition.empty()) label += (label.empty() ? "" : "\n") + edge.condition;
    std::string style, colour;
    switch (edge.kind) {
        case EdgeKind::kLoad:
            style = "bold";
            break;
        case EdgeKind::kChoice:
        case EdgeKind::kAnswer:
            colour = "blue";
            break;
        case EdgeKind::kTimeout:
            colour = "orange";
            break;
        case EdgeKind::kFallThrough:
            style = "dotted";
            break;
        case EdgeKind::kJump:
        case EdgeKind::kEnd:
            break;
    }
    // Reachability is judged by the edge's source node only, and it replaces any style and colour
    // chosen by kind.
    if (!graph.nodes[static_cast<std::size_t>(edge.from)].reachable) {
        style = "dashed";
        colour = "grey";
    }
    std::string a;
    auto add = [&a](const std::string& attribute) {
        if (!a.empty()) a += ", ";
        a += attribute;
    };
    // Attributes are joined with ", " only when present; an edge with none gets "", and
    // DotStatement then writes no brackets.
    if (!label.empty()) add("label=" + DotQuoted(label));
    if (!style.empty()) add("style=" + style);
    if (!colour.empty()) add("color=" + colour + ", fontcolor=" + colour);
    return a;
}

void DotStatement(std::string* out, const std::string& indent, const std::string& head,
                  const std::string& attributes) {
    *out += indent + head;
    if (!attributes.empty()) *out += " [" + attributes + "]";
    *out += ";\n";
}

std::string StoryDot(const StoryGraph& graph) {
    std::string out = "digraph story {\n  node [shape=box];\n";
    // Clusters are numbered in the map's order, which is sorted by script name; the cluster_
    // prefix is what makes Graphviz draw each one as a box.
    int cluster = 0;
    for (const auto& [script, nodes] : graph.scripts) {
        out += "  subgraph cluster_" + std::to_string(cluster++) + " {\n";
        out += "    label=" + DotQuoted(script) + ";\n";
        for (int n : nodes) {
            const StoryNode& node = graph.nodes[static_cast<std::size_t>(n)];
            DotStatement(&out, "    ", DotQuoted(node.id), NodeAttributes(node));
        }
        out += "  }\n";
    }
    for (const auto& node : graph.nodes) {
        // Nodes with an empty script, such as the end node, belong to no cluster and are written
        // here at top level.
        if (node.script.empty()) DotStatement(&out, "  ", DotQuoted(node.id), NodeAttributes(node));
    }
    // Edges name their endpoints by quoted id, so ids must be unique for each edge to reach the
    // right node.
    for (const auto& edge : graph.edges) {
        const std::string head = DotQuoted(graph.nodes[static_cast<std::size_t>(edge.from)].id) +
                                 " -> " +
                                 DotQuoted(graph.nodes[static_cast<std::size_t>(edge.to)].id);
        DotStatement(&out, "  ", head, EdgeAttributes(graph, edge));
    }
    return out + "}\n";
}

}  // namespace advtool
