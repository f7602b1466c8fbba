#pragma once
#include <string>
#include <string_view>

// The desktop's clipboard, through SDL's (the video subsystem must be up:
// the engine's window makes it so).
namespace platform {

// Puts UTF-8 text on the clipboard. False, with why filled, when SDL cannot.
bool SetClipboardText(std::string_view utf8, std::string* why);
// The clipboard's text, empty when there is none.
std::string ClipboardText();

}  // namespace platform
