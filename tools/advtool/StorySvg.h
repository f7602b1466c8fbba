#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "advtool/StoryGraph.h"

namespace advtool {

// Lays out DOT text with the graph library's "dot" layout and renders it as
// SVG. nullopt with the reason in *why when the library refuses the text or
// has no SVG renderer.
std::optional<std::string> DotToSvg(const std::string& dot, std::string* why);

// The most the SVG map draws; a larger story is left to the DOT text.
constexpr std::size_t kMaxMapNodes = 120000;
constexpr std::size_t kMaxMapEdges = 300000;

struct MapDrawing {
    bool columns = false;  // one column per script whatever the story's size
    // Told what the drawing is doing, on work that may take a while.
    std::function<void(const std::string&)> progress;
};

// The story as SVG: laid out by the layered layout (the DOT text of
// StoryDot) while its work stays small, else one column per script
// (StoryLayout). nullopt with the reason in *why when the story is larger
// than the map draws or the library fails.
std::optional<std::string> StoryToSvg(const StoryGraph& graph, const MapDrawing& drawing,
                                      std::string* why);

}  // namespace advtool
