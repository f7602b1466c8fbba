#pragma once
#include <optional>
#include <string>

namespace advtool {

// Lays out DOT text with the graph library's "dot" layout and renders it as
// SVG. nullopt with the reason in *why when the library refuses the text or
// has no SVG renderer.
std::optional<std::string> DotToSvg(const std::string& dot, std::string* why);

}  // namespace advtool
