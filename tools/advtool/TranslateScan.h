#pragma once
#include <string>
#include <vector>

// The translatable texts of one script for advtool translate: its pages,
// choice rows and battle answers, read with the engine's reader exactly as
// the text and choice commands read them (only what the engine would put on
// screen), with the speaker tables and the scripts the story goes on to, in
// token order. Lines are those ScriptReader::LineOfToken gives the command's
// or the row's token, as the engine finds them at run time.
namespace advtool {

enum class ScriptTextKind {
    kPage,          // "@text,": text is the page's msgid, speaker its number
    kChoice,        // a row of "@select": text is what the row shows
    kAnswer,        // an answer of "@battle_select": text is what it shows
    kSpeakerTable,  // "@def_text": speakers holds its rows
    kScriptTarget,  // "@load" or a choice's script: target is its entry name
    kSaveComment,   // "@SET_COMMENT": text is the comment as the slots keep it
};

// One row of a speaker table as the engine keeps it.
struct SpeakerRow {
    int number = 0;    // out-of-range numbers become 0, as the engine makes them
    std::string name;  // Shift-JIS, cut to the table's field (15 bytes)
    int line = 0;
};

struct ScriptText {
    ScriptTextKind kind = ScriptTextKind::kPage;
    int line = 0;
    int speaker = 0;
    std::string text;  // UTF-8
    std::vector<SpeakerRow> speakers;
    std::string target;  // Shift-JIS, "SCP\\name.scp" as the engine opens it
};

// Every text of the script in token order; empty for an empty script.
std::vector<ScriptText> ScanScriptTexts(const std::string& entry, const std::string& bytes);

}  // namespace advtool
