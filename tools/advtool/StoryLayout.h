#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "advtool/StoryGraph.h"

// The map's own layout for stories too large for the graph library's layered
// layout, whose work grows far faster than the story (a few hundred labels
// with jumps across a script take minutes). Each script is a column: its
// start on top, then its labels in script order; the columns stand side by
// side in rows. A move to the next box of a column is a short line down; a
// move further down its column is an arc on the right of it, a move up an
// arc on its left; a move to another column is a straight line. The work is
// linear in the story. Positions are in points, y growing downwards.
namespace advtool {

struct BoxSize {
    double width = 0;
    double height = 0;
};

struct Point {
    double x = 0;
    double y = 0;
};

// A cubic curve from a box's edge to the arrowhead, which ends on the other
// box's edge, and the centre of the edge's text.
struct PlacedEdge {
    Point from;
    Point control1;
    Point control2;
    Point end;  // where the arrowhead starts
    Point tip;
    Point label;
};

struct PlacedCluster {
    Point topLeft;
    Point bottomRight;
};

struct StoryLayout {
    std::vector<Point> nodes;             // box centres, by node index
    std::vector<PlacedEdge> edges;        // by edge index
    std::vector<PlacedCluster> clusters;  // one per script, in the order of graph.scripts
};

// The work the layered layout would do, in its units: the nodes and the
// steps between ranks its edges would cross (each a node it adds), ranked
// roughly as it ranks them after cycles are broken; twice that when edges
// carry text, which takes a rank of its own. Linear in the graph.
std::size_t LayeredLayoutCost(const StoryGraph& graph);

// Up to this cost the layered layout takes about a second at most.
constexpr std::size_t kLayeredLayoutBudget = 2000;

// The graph as the columns draw it: the end of the story is a box at the
// foot of each script that reaches it (in its column, named "end" as the
// one end node is) rather than one box that lines from every column run to.
StoryGraph EndPerScript(const StoryGraph& graph);

// Places every box, edge and script; boxes gives each node's size.
StoryLayout LayOutColumns(const StoryGraph& graph, const std::vector<BoxSize>& boxes);

// The graph as DOT text with every node, edge, text and script box placed
// (y upwards, as DOT has it), for the graph library's "nop2" layout, which
// draws what it is given.
std::string PlacedStoryDot(const StoryGraph& graph, const StoryLayout& layout);

}  // namespace advtool
