#include "advtool/StorySvg.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <memory>

namespace advtool {

namespace {

struct ContextFree {
    void operator()(GVC_t* gvc) const { gvFreeContext(gvc); }
};
struct GraphClose {
    void operator()(Agraph_t* g) const { agclose(g); }
};

}  // namespace

std::optional<std::string> DotToSvg(const std::string& dot, std::string* why) {
    std::unique_ptr<GVC_t, ContextFree> gvc(gvContext());
    if (!gvc) {
        *why = "the graph library cannot start";
        return std::nullopt;
    }
    std::unique_ptr<Agraph_t, GraphClose> graph(agmemread(dot.c_str()));
    if (!graph) {
        *why = "the graph library cannot read the graph";
        return std::nullopt;
    }
    if (gvLayout(gvc.get(), graph.get(), "dot") != 0) {
        *why = "the graph library has no \"dot\" layout";
        return std::nullopt;
    }
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(gvc.get(), graph.get(), "svg", &data, &length);
    std::optional<std::string> svg;
    if (rendered == 0 && data) svg.emplace(data, length);
    if (data) gvFreeRenderData(data);
    gvFreeLayout(gvc.get(), graph.get());
    if (!svg) *why = "the graph library has no SVG renderer";
    return svg;
}

}  // namespace advtool
