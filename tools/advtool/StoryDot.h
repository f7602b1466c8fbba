#pragma once
#include <string>

#include "advtool/StoryGraph.h"

namespace advtool {

// The graph in the DOT language, one statement a line: a cluster per
// script with its start and labels, then the end and missing nodes, then
// the edges in script order. Unreachable nodes and their edges are dashed
// and grey, missing and unreadable scripts and labels red.
std::string StoryDot(const StoryGraph& graph);

// The pieces of that text, for other forms of the same graph: a DOT quoted
// string, a node's and an edge's attributes (label, shape, style, colours),
// and one statement with its attributes.
std::string DotQuoted(const std::string& text);
std::string NodeAttributes(const StoryNode& node);
std::string EdgeAttributes(const StoryGraph& graph, const StoryEdge& edge);
void DotStatement(std::string* out, const std::string& indent, const std::string& head,
                  const std::string& attributes);

}  // namespace advtool
