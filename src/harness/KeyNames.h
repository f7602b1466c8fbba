#pragma once
#include <string_view>

// Key names of scripted and recorded input: the SDL key names ("Return",
// "Space", "Left Ctrl", "PageUp", "S", ...), matched without regard to case;
// a name written with blanks that the plain match misses ("Page Up") is
// tried again without them.
namespace harness {

// The game key code of a key name; 0 when the name is unknown or the game
// has no code for that key.
int GameKeyFromName(std::string_view name);

// The name written for a game key code, or nullptr when the key has none
// (a few national keys have no SDL name; the game never asks for them).
const char* KeyNameOfGameKey(int gameKey);

}  // namespace harness
