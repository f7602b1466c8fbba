/*
 * Turns DOT text, or a story graph, into SVG text through the Graphviz library. DotToSvg lays out
 * DOT with the layered "dot" engine. StoryToSvg first refuses stories over the node or edge
 * limits, then takes that layered path unless columns are asked for or the layout cost is over
 * budget. Otherwise it measures every node's box, places the boxes in columns and draws the placed
 * DOT with "nop2". Each drawing reads a graph, lays it out and renders it, in that order; Render
 * frees the layout before the owning pointer closes the graph, and each public call makes and
 * frees its own context.
 */
#include "advtool/StorySvg.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <memory>
#include <vector>

#include "advtool/StoryDot.h"
#include "advtool/StoryLayout.h"

namespace advtool {

namespace {

// Deleters for unique_ptr, so the context and the graph are freed on every return path, early
// failures included.
struct ContextFree {
    void operator()(GVC_t* gvc) const { gvFreeContext(gvc); }
};
struct GraphClose {
    void operator()(Agraph_t* g) const { agclose(g); }
};
using Context = std::unique_ptr<GVC_t, ContextFree>;
using Graph = std::unique_ptr<Agraph_t, GraphClose>;

// Graphviz gives node width and height in inches, and the boxes are kept in points: a width of
// 1.25 becomes 90.
constexpr double kPointsPerInch = 72;

// On failure the returned pointer is null and *why holds the reason; callers test the pointer.
Graph Read(const std::string& dot, std::string* why) {
    Graph graph(agmemread(dot.c_str()));
    if (!graph) *why = "the graph library cannot read the graph";
    return graph;
}

// Any nonzero result from gvLayout is reported as the engine being missing.
bool LayOut(GVC_t* gvc, Agraph_t* graph, const char* engine, std::string* why) {
    if (gvLayout(gvc, graph, engine) == 0) return true;
    *why = std::string("the graph library has no \"") + engine + "\" layout";
    return false;
}

// The laid-out graph as SVG; the layout is freed.
std::optional<std::string> Render(GVC_t* gvc, Agraph_t* graph, std::string* why) {
    // gvRenderData fills data and length; data is freed whether or not the call returned 0, and
    // the layout is freed here so the graph's owner can then close it.
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(gvc, graph, "svg", &data, &length);
    std::optional<std::string> svg;
    if (rendered == 0 && data) svg.emplace(data, length);
    if (data) gvFreeRenderData(data);
    gvFreeLayout(gvc, graph);
    if (!svg) *why = "the graph library has no SVG renderer";
    return svg;
}

std::optional<std::string> Draw(GVC_t* gvc, const std::string& dot, const char* engine,
                                std::string* why) {
    Graph graph = Read(dot, why);
    // Short-circuits: no layout is tried on a graph that failed to read, and a failed layout
    // leaves nothing to render or free.
    if (!graph || !LayOut(gvc, graph.get(), engine, why)) return std::nullopt;
    return Render(gvc, graph.get(), why);
}

// The size the library gives each node's box: the nodes alone, under names
// of their index, placed by "nop2" at one point, which costs little.
std::optional<std::vector<BoxSize>> MeasureBoxes(GVC_t* gvc, const StoryGraph& story,
                                                 std::string* why) {
    // pos="0,0" gives every node a position, so "nop2" has nothing to compute; node n is named "n"
    // plus its index, e.g. "n3".
    std::string dot = "digraph boxes {\n  node [shape=box, pos=\"0,0\"];\n";
    for (std::size_t n = 0; n < story.nodes.size(); ++n)
        DotStatement(&dot, "  ", "n" + std::to_string(n), NodeAttributes(story.nodes[n]));
    dot += "}\n";
    Graph graph = Read(dot, why);
    if (!graph || !LayOut(gvc, graph.get(), "nop2", why)) return std::nullopt;
    std::vector<BoxSize> boxes(story.nodes.size());
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        std::string name = "n" + std::to_string(n);
        // A flag of 0 only looks the node up and creates none; a node not found leaves its BoxSize
        // at its default value.
        Agnode_t* node = agnode(graph.get(), name.data(), 0);
        if (!node) continue;
        boxes[n] = {ND_width(node) * kPointsPerInch, ND_height(node) * kPointsPerInch};
    }
    // The layout is freed before the Graph owner closes the graph at return.
    gvFreeLayout(gvc, graph.get());
    return boxes;
}

std::optional<std::string> DrawColumns(GVC_t* gvc, const StoryGraph& whole,
                                       const MapDrawing& drawing, std::string* why) {
    // Boxes are measured and placed for EndPerScript's graph, not the one passed in, so box
    // indices follow its nodes.
    const StoryGraph story = EndPerScript(whole);
    const auto say = [&drawing](const std::string& text) {
        if (drawing.progress) drawing.progress(text);
    };
    say("measuring " + std::to_string(story.nodes.size()) + " boxes");
    const auto boxes = MeasureBoxes(gvc, story, why);
    if (!boxes) return std::nullopt;
    const std::size_t scripts = story.scripts.size();
    say("placing " + std::to_string(scripts) + (scripts == 1 ? " script" : " scripts") +
        " in columns");
    const std::string dot = PlacedStoryDot(story, LayOutColumns(story, *boxes));
    say("drawing the SVG");
    // "nop2" keeps the positions that PlacedStoryDot wrote into the DOT text.
    return Draw(gvc, dot, "nop2", why);
}

}  // namespace

std::optional<std::string> DotToSvg(const std::string& dot, std::string* why) {
    Context gvc(gvContext());
    if (!gvc) {
        *why = "the graph library cannot start";
        return std::nullopt;
    }
    return Draw(gvc.get(), dot, "dot", why);
}

std::optional<std::string> StoryToSvg(const StoryGraph& story, const MapDrawing& drawing,
                                      std::string* why) {
    const std::string size = std::to_string(story.nodes.size()) + " nodes and " +
                             std::to_string(story.edges.size()) + " edges";
    // The limits are checked before any library work; passing either one gives nullopt.
    if (story.nodes.size() > kMaxMapNodes || story.edges.size() > kMaxMapEdges) {
        *why = "the story has " + size + "; the SVG map draws at most " +
               std::to_string(kMaxMapNodes) + " nodes and " + std::to_string(kMaxMapEdges) +
               " edges: write the graph with --dot and lay it out with a tool meant for large "
               "graphs";
        return std::nullopt;
    }
    // The layered path is taken only when columns are not asked for and the cost is within budget;
    // otherwise the progress line says which of the two led to columns.
    if (!drawing.columns && LayeredLayoutCost(story) <= kLayeredLayoutBudget)
        return DotToSvg(StoryDot(story), why);
    if (drawing.progress)
        drawing.progress(size + (drawing.columns ? ": one column per script, as asked"
                                                 : ": more than the layered layout draws in "
                                                   "good time; one column per script"));
    Context gvc(gvContext());
    if (!gvc) {
        *why = "the graph library cannot start";
        return std::nullopt;
    }
    return DrawColumns(gvc.get(), story, drawing, why);
}

}  // namespace advtool
