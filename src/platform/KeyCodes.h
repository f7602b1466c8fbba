#pragma once

// Keyboard codes of the game: the classic PC scan-code numbering that every
// screen of the engine tests (0x1C Return, 0x39 Space, 0x01 Escape, ...).
namespace platform {

// The game key code for an SDL scancode, or 0 when the game has none.
int GameKeyFromScancode(int sdlScancode);
// The SDL scancode for a key name such as "Return", "Left Ctrl", "S"; -1 if unknown.
int ScancodeFromName(const char* name);

namespace key {
inline constexpr int Escape = 0x01, Return = 0x1C, LControl = 0x1D, S = 0x1F, W = 0x11,
                     LMenu = 0x38, Space = 0x39, RControl = 0x9D, RMenu = 0xB8, NumpadEnter = 0x9C,
                     Up = 0xC8, PageUp = 0xC9, Left = 0xCB, Right = 0xCD, Down = 0xD0,
                     PageDown = 0xD1, F11 = 0x57, C = 0x2E;
}

}  // namespace platform
