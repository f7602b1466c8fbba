#pragma once
#include <string_view>

class CADV;

// The handlers of the interpreter's own commands, the text and the choices.
// Each reads its argument tokens from the story's reader; command is the
// word it was called by, for messages. The command table
// (script/CommandTable.cpp) maps the words to them.
namespace script {

// Flow and system. (FlowCommands.cpp, ScriptChanges.cpp)
void CmdRollbackOff(CADV& adv, std::string_view command);
void CmdRollbackOn(CADV& adv, std::string_view command);
void CmdEndingStart(CADV& adv, std::string_view command);
void CmdExit(CADV& adv, std::string_view command);
void CmdOmoideFlagSet(CADV& adv, std::string_view command);
void CmdWait(CADV& adv, std::string_view command);
void CmdSetComment(CADV& adv, std::string_view command);
void CmdCgQuit(CADV& adv, std::string_view command);
void CmdLoad(CADV& adv, std::string_view command);
void CmdJump(CADV& adv, std::string_view command);
void CmdQuitToOp(CADV& adv, std::string_view command);

// Picture conditions. (Variables.cpp)
void CmdPictureIf(CADV& adv, std::string_view command);
void CmdPictureEndIf(CADV& adv, std::string_view command);

// Text pages and the message window. (TextCommands.cpp, FontLoadCommand.cpp)
void CmdTextPage(CADV& adv, std::string_view command);
void CmdDefText(CADV& adv, std::string_view command);
void CmdTextWindow(CADV& adv, std::string_view command);  // "@textwindow", "_fast", "_fx1", "_fx2"
void CmdTextCls(CADV& adv, std::string_view command);
void CmdTextClear(CADV& adv, std::string_view command);
void CmdCharnameWindow(CADV& adv, std::string_view command);
void CmdKeyWait(CADV& adv, std::string_view command);
void CmdFontLoad(CADV& adv, std::string_view command);

// Choices. (Choices.cpp)
void CmdSelect(CADV& adv, std::string_view command);
void CmdBattleSelect(CADV& adv, std::string_view command);

}  // namespace script
