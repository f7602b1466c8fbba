#pragma once
#include <string_view>

class CADV;

// The handlers of the scene movie's commands (MovieCommands.cpp). Each reads
// its argument token from the story's reader. The command table
// (script/CommandTable.cpp) maps the words to them.
namespace movie {

void CmdMovieLoad(CADV& adv, std::string_view command);
void CmdMoviePlay(CADV& adv, std::string_view command);
void CmdMovieStop(CADV& adv, std::string_view command);
void CmdMovieLayer(CADV& adv, std::string_view command);
void CmdMovieBlendMode(CADV& adv, std::string_view command);

}  // namespace movie
