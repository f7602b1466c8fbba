#pragma once
#include <string>
#include <vector>

// Reads one script with the engine's tokenizer and lists what moves the
// story: labels, jumps, loads, choices, returns to the title or gallery, in
// script order, each with the conditions it stands under. Text pages and the
// speaker table are skipped whole, so a line of text never counts as a label.
namespace advtool {

enum class StepKind { kLabel, kJump, kLoad, kSelect, kBattle, kQuitToTitle, kGalleryQuit, kEnding };

struct ChoiceItem {
    std::string text;    // Shift-JIS
    std::string target;  // "*label" or a script name, Shift-JIS
};

struct ScriptStep {
    StepKind kind = StepKind::kLabel;
    int position = 0;  // reader position after the step's tokens (label search starts there)
    int line = 0;
    std::string name;                 // label name, jump or load argument (Shift-JIS)
    std::vector<ChoiceItem> choices;  // select choices, battle answers
    int timeoutSeconds = 0;           // battle choice
    std::string timeoutTarget;        // battle choice; "" when not given
    std::string condition;            // Shift-JIS, "" when the step runs unconditionally
};

// The steps of a script; empty for an empty script.
std::vector<ScriptStep> ScanScript(const std::string& entry, const std::string& bytes);

}  // namespace advtool
