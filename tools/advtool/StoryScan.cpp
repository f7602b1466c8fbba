/*
 * Tokens from a ScriptReader opened on one script's bytes go one at a time to Scanner::Take, which
 * turns labels, jumps, loads, selects, battle choices, quits to the title or gallery and ending
 * starts into ScriptStep records in script order. While scanning, a stack of open conditions is
 * kept: "if(" and "#if" push, "}else{" negates the top if-condition, and "}" and "#endif" pop the
 * innermost condition of their own kind. Each step records the stack's joined text at the moment
 * it is added. Handlers read further tokens themselves, so the next Take starts wherever the
 * previous handler stopped.
 */
#include "advtool/StoryScan.h"

#include <cstddef>
#include <string_view>

#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"

namespace advtool {

namespace {

constexpr std::string_view kEof = "EOF";
// Choices or answers past the fourth are still read through to the block's end but are not kept.
constexpr std::size_t kChoiceMax = 4;  // the engine shows four choices at most

// A condition the scan is inside: "if(" blocks end at "}", picture
// conditions at "#endif".
struct OpenCondition {
    std::string text;
    bool picture = false;
};

class Scanner {
  public:
    explicit Scanner(ScriptReader* reader) : reader_(reader) {}

    std::vector<ScriptStep> Run() {
        for (std::string token = reader_->ReadToken(); token != kEof;
             token = reader_->ReadToken()) {
            Take(token);
        }
        return std::move(steps_);
    }

  private:
    void Take(const std::string& token) {
        if (token.empty() || token == "\n") return;
        if (token.starts_with("if(")) return OpenIf();
        if (token == "}else{") return Else();
        if (token == "}") return CloseBlock(false);
        if (token == "#if") return Open({"#if " + reader_->ReadToken(), true});
        if (token == "#endif") return CloseBlock(true);
        // Pages are consumed here, before the label test at the end of Take, so a line of text
        // ending in ':' never becomes a label.
        if (token.find("@text,") != std::string::npos || token == "@def_text") return SkipBlock();
        if (token == "@jump") return (void)Add(StepKind::kJump, reader_->ReadToken());
        if (token == "@load") return (void)Add(StepKind::kLoad, reader_->ReadToken());
        if (token == "@select") return Select();
        if (token == "@battle_select") return Battle();
        if (token == "@QUIT_TO_OP") return (void)Add(StepKind::kQuitToTitle, "");
        if (token == "#cg_quit") return (void)Add(StepKind::kGalleryQuit, "");
        if (token == "@ending_start") return (void)Add(StepKind::kEnding, "");
        // A token such as "start:" gives the label "start". Tokens starting with "$" are excluded,
        // and a lone ":" is excluded by the size check.
        if (token.size() > 1 && token.back() == ':' && !token.starts_with("$"))
            return (void)Add(StepKind::kLabel, token.substr(0, token.size() - 1));
    }

    ScriptStep& Add(StepKind kind, std::string name) {
        ScriptStep step;
        step.kind = kind;
        // The argument passed to Add is read before Add runs, so for a jump or a load this
        // position lies after its argument.
        step.position = reader_->GetPosition();
        step.line = reader_->LineNumber();
        step.name = std::move(name);
        step.condition = ConditionText();
        steps_.push_back(std::move(step));
        return steps_.back();
    }

    std::string ConditionText() const {
        std::string text;
        for (const auto& c : conditions_) {
            // For example, "if a" under "#if b" gives "#if b and if a", outermost first.
            if (!text.empty()) text += " and ";
            text += c.text;
        }
        return text;
    }

    void Open(OpenCondition c) { conditions_.push_back(std::move(c)); }

    // The condition's tokens up to "){", parentheses dropped as the engine
    // drops them.
    void OpenIf() {
        std::string text;
        // For example, the tokens "(", "x", "==", "1", ")", "){" give "if x == 1".
        for (std::string t = reader_->ReadToken(); t != "){" && t != kEof;
             t = reader_->ReadToken()) {
            if (t == "(" || t == ")" || t == "\n" || t.empty()) continue;
            if (!text.empty()) text += ' ';
            text += t;
        }
        Open({"if " + text, false});
    }

    void Else() {
        // Only text still starting with "if " is negated, so a second else on the same block
        // leaves "not …" unchanged.
        if (conditions_.empty() || conditions_.back().picture) return;
        std::string& text = conditions_.back().text;
        if (text.starts_with("if ")) text = "not " + text.substr(3);
    }

    // The engine does not count nesting when it skips a false branch; the
    // map closes the innermost open condition, which gives the same paths
    // for the usual nested blocks.
    void CloseBlock(bool picture) {
        // A closer that doesn't match the kind on top, or that comes with nothing open, is
        // ignored.
        if (!conditions_.empty() && conditions_.back().picture == picture) conditions_.pop_back();
    }

    // Skips to "{"; false when the script ends first.
    bool SkipToOpeningBrace() {
        for (std::string t = reader_->ReadToken(); t != "{"; t = reader_->ReadToken()) {
            if (t == kEof) return false;
        }
        return true;
    }

    // A page or the speaker table: "{", its lines, "}" or "},nowait".
    void SkipBlock() {
        if (!SkipToOpeningBrace()) return;
        // Any token starting with "}" ends the block, which covers both "}" and "},nowait".
        for (std::string t = reader_->ReadToken(); !t.starts_with("}") && t != kEof;
             t = reader_->ReadToken()) {
        }
    }

    void Select() {
        // Taken before reading on, because Add would record the line at the closing brace; this
        // value then replaces that line.
        const int line = reader_->LineNumber();
        if (!SkipToOpeningBrace()) return;
        std::vector<ChoiceItem> choices;
        for (std::string t = reader_->ReadToken(); t != "}"; t = reader_->ReadToken()) {
            if (t == kEof) return;  // never shown: the engine reports the open block
            ChoiceItem item;
            // Tokens with no comma to split at are skipped.
            if (!script::SplitFirstComma(t, &item.text, &item.target)) continue;
            if (choices.size() < kChoiceMax) choices.push_back(std::move(item));
        }
        if (choices.empty()) return;  // nothing on screen: the script goes on
        Add(StepKind::kSelect, "").choices = std::move(choices);
        steps_.back().line = line;
    }

    void Battle() {
        const int line = reader_->LineNumber();
        if (!SkipToOpeningBrace()) return;
        std::vector<ChoiceItem> answers;
        for (std::string t = reader_->ReadToken();; t = reader_->ReadToken()) {
            // The block counts only when a token holds "},". The rest of that token gives the
            // seconds and the target, so "},10,*late" gives 10 and "*late".
            if (t == kEof || t == "}") return;  // no time limit: nothing on screen
            if (t == "\n") continue;
            const std::size_t close = t.find("},");
            if (close != std::string::npos) {
                auto items = script::SplitAtCommas(t.substr(close + 2));
                ScriptStep& step = Add(StepKind::kBattle, "");
                step.choices = std::move(answers);
                step.line = line;
                step.timeoutSeconds = script::ParseInt(items.empty() ? "" : items[0]);
                if (items.size() > 1) step.timeoutTarget = items[1];
                return;
            }
            auto items = script::SplitAtCommas(t);
            // An answer needs at least three comma-separated items, of which only the first two
            // are kept.
            if (items.size() < 3 || answers.size() >= kChoiceMax) continue;  // dropped
            answers.push_back({items[0], items[1]});
        }
    }

    ScriptReader* reader_;
    std::vector<OpenCondition> conditions_;
    std::vector<ScriptStep> steps_;
};

}  // namespace

std::vector<ScriptStep> ScanScript(const std::string& entry, const std::string& bytes) {
    ScriptReader reader;
    // An unopenable script yields no steps.
    if (!reader.OpenBytes(entry, bytes)) return {};
    return Scanner(&reader).Run();
}

}  // namespace advtool
