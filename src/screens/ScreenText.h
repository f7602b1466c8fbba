#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "render/InterfaceFont.h"

namespace screens {

class ScreenArt;

// Draws a text of a screen with an interface font: its translation while
// one is shown and has it (by the text's context and Shift-JIS original),
// else the original. Returns the height of the text block, as
// InterfaceFont::Draw does.
int DrawScreenText(ScreenArt& art, InterfaceFontId font, std::string_view context,
                   const std::string& sjisText, const TextRect& rect, unsigned format,
                   std::uint32_t argb);

}  // namespace screens
