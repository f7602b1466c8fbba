/*
 * Wraps SDL's clipboard calls, copying text in and out as std::string.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

namespace platform {

bool SetClipboardText(std::string_view utf8, std::string* why) {
    const std::string text(utf8);
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    *why = SDL_GetError();
    return false;
}

std::string ClipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string out = text;
    // SDL allocates the returned text, so it is freed once copied.
    SDL_free(text);
    return out;
}

}  // namespace platform
