// The commands with a block in braces: text pages and the speaker table.
// Their pages and speakers are shown by subsystems that have not arrived yet;
// until then each command reads and checks its block to the closing token,
// so the script goes on correctly after it. The choices are in Choices.cpp.
#include <string>
#include <vector>

#include "app/Adv.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace {

constexpr std::string_view kEof = "EOF";
constexpr int kSpeakerCount = 128;
constexpr int kPageLines = 3;

// Skips to the token "{", dropping whatever stands before it. False when the
// script ends first.
bool SkipToOpeningBrace(ScriptReader* reader) {
    for (std::string token = reader->ReadToken(); token != "{"; token = reader->ReadToken()) {
        if (token == kEof) return false;
    }
    return true;
}

bool IsSpeakerNumber(int n) {
    return n >= 0 && n < kSpeakerCount;
}

}  // namespace

// A text page: "@text," with the speaker number and optional voice names,
// then "{", up to three line tokens and "}" or "},nowait". The page itself
// is not shown yet: the page ends the turn without a wait state (nothing
// would reveal it and end the wait), so the story goes on next frame.
void CADV::CmdTextPage(std::string_view command) {
    std::string marker, rest, speaker, voices;
    script::SplitFirstComma(command, &marker, &rest);
    script::SplitFirstComma(rest, &speaker, &voices);
    if (!IsSpeakerNumber(script::ParseInt(speaker))) {
        LogScriptError(platform::Sjis("@text: errror ") + Reader.GetName() + "(" +
                       std::to_string(Reader.LineNumber()) +
                       platform::Sjis("行): キャラ名番号が(0-127)の範囲にありません"));
    }
    if (!SkipToOpeningBrace(&Reader)) {
        LogScriptError("not found { in @text");
        return;
    }
    int lines = 0;
    for (;;) {
        const std::string token = Reader.ReadToken();
        if (token == "\n") continue;
        if (token == "}" || token == "},nowait") return;
        if (token == kEof) {
            LogScriptError("nor found } in @text");
            return;
        }
        if (++lines > kPageLines)
            LogScriptError(platform::Sjis("テキストが3行以上設定されています。"));
    }
}

// The speaker table: "{", then lines of four tokens (number, name, colour,
// switch), then "}". Numbers outside the table are reported; the table is
// kept by the text pages once they arrive.
void CADV::CmdDefText(std::string_view /*command*/) {
    if (!SkipToOpeningBrace(&Reader)) {
        LogScriptError("not found { in @def_text");
        EndTurnRequested = true;
        return;
    }
    for (;;) {
        const std::string token = Reader.ReadToken();
        if (token == "\n") continue;
        if (token == "}") return;
        if (token == kEof) {
            LogScriptError("not found } in @def_text");
            return;
        }
        const int number = script::ParseInt(token);
        for (int field = 0; field < 3; ++field) Reader.ReadToken();  // name, colour, switch
        if (!IsSpeakerNumber(number)) {
            LogScriptError(platform::Sjis("@def_text: errror ") + Reader.GetName() + "(" +
                           std::to_string(Reader.LineNumber()) +
                           platform::Sjis("行): キャラ名番号が(0-127)の範囲にありません"));
        }
    }
}
