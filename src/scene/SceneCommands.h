#pragma once
#include <string_view>

class CADV;

// The handlers of the scene's commands: the background and character
// layers, the character animation and the screen effects. Each reads its
// argument tokens from the story's reader; command is the word it was
// called by, for messages. The command table (script/CommandTable.cpp) maps
// the words to them.
namespace scene {

// Background layer. (BackgroundLayer.cpp)
void CmdBgLoad(CADV& adv, std::string_view command);
void CmdBgChange(CADV& adv, std::string_view command);
void CmdBgScroll(CADV& adv, std::string_view command);
void CmdBgSync(CADV& adv, std::string_view command);

// Character layer. (CharacterCommands.cpp)
void CmdChrLoad(CADV& adv, std::string_view command);
void CmdChrChange(CADV& adv, std::string_view command);
void CmdChrSlideIn(CADV& adv, std::string_view command);
void CmdChrSlideOut(CADV& adv, std::string_view command);
void CmdChrTurn(CADV& adv, std::string_view command);
void CmdChrMove(CADV& adv, std::string_view command);
void CmdChrSetPos(CADV& adv, std::string_view command);
void CmdChrShow(CADV& adv, std::string_view command);
void CmdChrHide(CADV& adv, std::string_view command);
void CmdChrFadeIn(CADV& adv, std::string_view command);
void CmdChrFadeOut(CADV& adv, std::string_view command);
void CmdChrSwapScreen(CADV& adv, std::string_view command);
void CmdChrShadow(CADV& adv, std::string_view command);
void CmdShadow(CADV& adv, std::string_view command);

// Character animation. (CharacterAnimation.cpp)
void CmdAnimeInit(CADV& adv, std::string_view command);
void CmdAnimeLoad(CADV& adv, std::string_view command);
void CmdAnimeSet(CADV& adv, std::string_view command);
void CmdAnimeStart(CADV& adv, std::string_view command);
void CmdAnimePause(CADV& adv, std::string_view command);
void CmdAnimePlay(CADV& adv, std::string_view command);
void CmdAnimeStop(CADV& adv, std::string_view command);

// Screen effects. (ScreenEffects.cpp)
void CmdBgWipe3(CADV& adv, std::string_view command);
void CmdEffectColour(CADV& adv, std::string_view command);  // "@effect_white_in" .. "_black_out"
void CmdEffectCover(CADV& adv, std::string_view command);   // "@effect_wipe3_in" .. "_page_out"
void CmdRaster(CADV& adv, std::string_view command);  // "@bg_raster", "@chr_raster", "@all_raster"
void CmdEffectQuake(CADV& adv, std::string_view command);

}  // namespace scene
