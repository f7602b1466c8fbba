#pragma once
#include <string_view>

class CADV;

// The handlers of the script's sound commands (SoundCommands.cpp). Each
// reads its argument token from the story's reader; command is the word it
// was called by. The command table (script/CommandTable.cpp) maps the words
// to them.
namespace audio {

void CmdSeLoad(CADV& adv, std::string_view command);
void CmdSePlay(CADV& adv, std::string_view command);  // "@se_play" and "@se_loop"
void CmdSeStop(CADV& adv, std::string_view command);
void CmdSeVolume(CADV& adv, std::string_view command);
void CmdSeFadeOut(CADV& adv, std::string_view command);
void CmdBgmPlay(CADV& adv, std::string_view command);
void CmdBgmStop(CADV& adv, std::string_view command);

}  // namespace audio
