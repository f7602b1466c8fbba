#pragma once
#include <string>
#include <string_view>
#include <vector>

// What clipboard voicing (the C key) puts on the clipboard for dictionary
// and text-hook tools: a page as "SPEAKER: TEXT" (the text alone without a
// name plate), its lines kept and its wait markers left out, as they are
// not text; a choice as its rows, one a line.
namespace accessibility {

std::string PageForClipboard(std::string_view speaker, std::string_view text);
std::string ChoicesForClipboard(const std::vector<std::string>& rows);

}  // namespace accessibility
