#pragma once
#include <string_view>

struct SDL_Window;

namespace platform {

enum class BoxIcon { None, Error };

// Shows a modal message box (Shift-JIS text and caption) and prints the same
// text to stderr in UTF-8. With no display (headless) only stderr is used.
// While the box waits, SIGINT and SIGTERM end the program.
void ShowMessageBox(std::string_view sjisText, std::string_view sjisCaption, BoxIcon icon,
                    SDL_Window* owner = nullptr);

// Headless runs never open boxes; set once at start-up.
void SetMessageBoxesEnabled(bool enabled);

}  // namespace platform
