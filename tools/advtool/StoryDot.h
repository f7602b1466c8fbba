#pragma once
#include <string>

#include "advtool/StoryGraph.h"

namespace advtool {

// The graph in the DOT language, one statement a line: a cluster per
// script with its start and labels, then the end and missing nodes, then
// the edges in script order. Unreachable nodes and their edges are dashed
// and grey, missing and unreadable scripts and labels red.
std::string StoryDot(const StoryGraph& graph);

}  // namespace advtool
