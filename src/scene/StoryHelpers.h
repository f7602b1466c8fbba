#pragma once
#include <string_view>

#include "scene/SceneState.h"

class CADV;

// The story's rules that the layers, the screen effects and the command
// handlers share, read from the game object: the time of an effect's frame,
// when a transition is skipped or paused, a character slot drawn at its
// place, and the script's log lines.
namespace scene {

// Draws a visible character slot's channel at its place in the position
// table, as the plain character drawing does; an alpha of 0 keeps the tiles'
// present alpha. (CharacterLayer.cpp)
void DrawChrSlot(CADV& adv, ChrSlot& slot, int channel, int alpha);

// The effect time of a frame: FrameMs, doubled when the effect speed is
// fast, plain in ending mode.
int EffectFrameMs(const CADV& adv);
// A layer transition jumps to its end: skip key held or effects off, never
// in ending mode.
bool EffectSkipped(const CADV& adv);
// The background cross-fade and scroll stand still while the menu is open,
// the player has hidden the message window or a confirmation is open.
bool ScenePaused(const CADV& adv);

// Logs the argument error of a script command at the reader's line.
void LogArgumentError(const CADV& adv, std::string_view command, std::string_view argument);
void LogNumberError(const CADV& adv, std::string_view command, std::string_view argument);
void LogSlotRangeError(const CADV& adv, std::string_view command, std::string_view argument);
// An information or error line tagged with the script name and line.
void LogScript(const CADV& adv, int level, std::string_view message);

}  // namespace scene
