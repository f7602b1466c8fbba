#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/Sjis.h"

namespace platform {
namespace {
bool gBoxesEnabled = true;
}

void SetMessageBoxesEnabled(bool enabled) {
    gBoxesEnabled = enabled;
}

void ShowMessageBox(std::string_view sjisText, std::string_view sjisCaption, BoxIcon icon,
                    SDL_Window* owner) {
    std::string text = Utf8(sjisText);
    std::string caption = Utf8(sjisCaption);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
    if (!gBoxesEnabled) return;
    Uint32 flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), owner);
}

}  // namespace platform
