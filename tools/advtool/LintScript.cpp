// The checks of advtool lint. Each script is cut into tokens by the engine's
// reader and walked line by line: commands are looked up in the engine's
// command table and their arguments checked against the argument table
// (LintArguments), statements and conditions against the evaluator's rules
// (LintCondition), the blocks ("{" of pages, choices and "@def_text", "if("
// ... "}", "#if" ... "#endif") are followed, and the names commands give are
// looked up among the game's scripts, labels, pictures and sounds. A line may
// hold several commands, as the engine reads token after token. Warnings a
// "lint-allow:" comment names are left out (LintAllow).
#include "advtool/LintScript.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>

#include "advtool/LintAllow.h"
#include "advtool/LintArguments.h"
#include "advtool/LintCondition.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "render/TextBox.h"
#include "save/GalleryList.h"
#include "script/ChoiceState.h"
#include "script/CommandTable.h"
#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"
#include "script/ScriptTokenizer.h"
#include "script/TextRecords.h"

namespace advtool {
namespace {

using Tokens = std::span<const std::string>;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Quoted(const std::string& sjis) {
    return "\"" + platform::Utf8(sjis) + "\"";
}

struct Line {
    int number = 0;
    std::vector<std::string> tokens;  // Shift-JIS, empty tokens left out
    int emptyTokens = 0;              // from a blank at the line's end or an indented comment
};

// Hands the script's tokens to visit grouped into source lines, one line at
// a time, keeping no token list (a script may be tens of megabytes). A
// line's number is taken from the marker sequence after it, which carries
// the number of the line that follows (the reader's own number while a line
// is read is that of the line after the last one with tokens, off after
// blank lines); a line is handed on once no later marker can number it.
template <typename Visit>
void ForEachLine(const LintScriptFile& file, Visit visit) {
    script::TokenStream reader(file.entry, file.sjis);
    std::optional<Line> last;  // the line a second line-end token may still number
    Line current;
    bool started = false;
    bool numbering = false;  // the last line waits for its number
    for (std::string token = reader.ReadToken(); token != "EOF"; token = reader.ReadToken()) {
        if (token == "\n") {
            if (started) {
                if (last) visit(*last);
                last = std::move(current);
                numbering = true;
            } else if (numbering) {
                // The second line-end token comes after the marker's number.
                last->number = reader.LineNumber() - 1;
                numbering = false;
            }
            current = {};
            started = false;
            continue;
        }
        // The one empty token after the last one is no part of a line.
        if (token.empty() && reader.PastLastToken()) break;
        started = true;
        if (token.empty())
            ++current.emptyTokens;
        else
            current.tokens.push_back(std::move(token));
    }
    if (last) visit(*last);
    if (started) visit(current);
}

// Characters of Shift-JIS text; *oneByte is set when any is a one-byte one.
int CountChars(std::string_view text, bool* oneByte) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const bool wide = platform::IsSjisLead(static_cast<unsigned char>(text[i]));
        if (!wide) *oneByte = true;
        i += wide ? 2 : 1;
    }
    return count;
}

bool IsHexColour(std::string_view text) {
    return !text.empty() && text.size() <= 4 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

bool IsSwitchWord(std::string_view text) {
    return text::IsOnWord(text) || text == "off" || text == "OFF" || text == "Off";
}

enum class Block { kPage, kChoice, kBattle, kDefText, kIf, kPictureIf };

const char* BlockName(Block block) {
    switch (block) {
        case Block::kPage:
            return "text page";
        case Block::kChoice:
            return "@select block";
        case Block::kBattle:
            return "@battle_select block";
        case Block::kDefText:
            return "@def_text block";
        case Block::kIf:
            return "if( block";
        case Block::kPictureIf:
            return "#if";
    }
    return "block";
}

struct OpenBlock {
    Block kind;
    int line;
    int count = 0;       // window lines of a page, choices of a choice block
    int innerBrace = 0;  // if( blocks: line of a "}" or "}else{" of an inner block
    bool warned = false;
};

struct Reference {
    std::string target;  // label without "*", or script entry name
    int line;
};

// The checks of one script. Speakers are the game's, gathered first.
class ScriptLint {
  public:
    ScriptLint(const LintInput& input, const LintScriptFile& file, const std::set<int>& speakers,
               const save::GalleryList* cgs, std::vector<LintFinding>* out)
        : input_(input), file_(file), speakers_(speakers), cgs_(cgs), out_(out) {}

    void Run() {
        ForEachLine(file_, [this](const Line& line) { Visit(line); });
        for (const OpenBlock& open : blocks_)
            Report(open.line, true, std::string(BlockName(open.kind)) + " is never closed");
        CheckLabels();
    }

  private:
    // The jumps against the labels, once the whole script is read (a jump
    // may go forward). Sorted lists rather than trees: a long script holds
    // hundreds of thousands of each.
    void CheckLabels() {
        auto byName = [](const Reference& a, const Reference& b) { return a.target < b.target; };
        // The first definition of each name stays.
        std::stable_sort(labels_.begin(), labels_.end(), byName);
        labels_.erase(std::unique(labels_.begin(), labels_.end(),
                                  [](const Reference& a, const Reference& b) {
                                      return a.target == b.target;
                                  }),
                      labels_.end());
        std::vector<bool> reached(labels_.size());
        for (const Reference& ref : jumps_) {
            const auto at = std::lower_bound(labels_.begin(), labels_.end(), ref, byName);
            if (at == labels_.end() || at->target != ref.target)
                Report(ref.line, true, "label " + Quoted(ref.target) + " is not in this script");
            else
                reached[static_cast<std::size_t>(at - labels_.begin())] = true;
        }
        for (std::size_t i = 0; i < labels_.size(); ++i)
            if (!reached[i])
                Warn(labels_[i].line, "unused-label",
                     "label " + Quoted(labels_[i].target) + " is never jumped to");
    }

    void Report(int line, bool error, std::string message) {
        out_->push_back({file_.shown, line, error, std::move(message), ""});
    }

    void Warn(int line, const char* kind, std::string message) {
        out_->push_back({file_.shown, line, false, std::move(message), kind});
    }

    void Report(int line, const std::vector<LintProblem>& problems) {
        for (const LintProblem& p : problems)
            out_->push_back({file_.shown, line, p.error, p.message, p.kind});
    }

    bool In(Block kind) const { return !blocks_.empty() && blocks_.back().kind == kind; }

    void Visit(const Line& line) {
        if (In(Block::kPage)) return PageLine(line);
        if (line.tokens.empty()) return;
        if (In(Block::kDefText)) return DefTextLine(line);
        if (In(Block::kChoice) || In(Block::kBattle)) return ChoiceLine(line);
        // Token after token, as the interpreter reads them: a line may hold
        // several commands.
        Tokens rest = line.tokens;
        while (!rest.empty()) rest = rest.subspan(Statement(line.number, rest));
    }

    // One command, statement, condition, label or closing brace at the front
    // of rest; returns how many tokens it takes (at least one).
    std::size_t Statement(int number, Tokens rest) {
        const std::string& first = rest.front();
        CheckNesting(number, first);
        if (first.starts_with("}")) return Close(number, first);
        if (first.starts_with("if(")) {
            std::size_t taken = 0;
            bool opens = false;
            Report(number, CheckCondition(rest, &taken, &opens));
            if (opens) blocks_.push_back({Block::kIf, number});
            return taken;
        }
        if (first.starts_with("$")) {
            std::size_t taken = 0;
            Report(number, CheckStatement(rest, &taken));
            return taken;
        }
        if (first.ends_with(":") && !first.starts_with("@") && !first.starts_with("#")) {
            labels_.push_back({first.substr(0, first.size() - 1), number});
            return 1;
        }
        return Command(number, rest);
    }

    std::size_t Close(int number, const std::string& token) {
        if (!In(Block::kIf)) {
            Report(number, true, Quoted(token) + " closes no open block");
            return 1;
        }
        if (token == "}else{") {
            // The if( block goes on as its else part; an outer if( block's
            // skip stops here.
            blocks_.back().innerBrace = 0;
            blocks_.back().warned = false;
            if (blocks_.size() > 1) NoteInnerBrace(blocks_[blocks_.size() - 2], number, token);
            return 1;
        }
        // The engine's skips stop only at "}" and "}else{" exactly.
        if (token != "}") Report(number, true, Quoted(token) + " is neither \"}\" nor \"}else{\"");
        Pop(number, token);
        return 1;
    }

    // Closes the innermost block. The engine's skip over an if( part or an
    // else part does not count nesting: it stops at the first "}" or
    // "}else{", so an enclosing if( block notes where.
    void Pop(int number, const std::string& token) {
        blocks_.pop_back();
        if (In(Block::kIf)) NoteInnerBrace(blocks_.back(), number, token);
    }

    static void NoteInnerBrace(OpenBlock& block, int number, const std::string& token) {
        if (block.kind == Block::kIf && block.innerBrace == 0 &&
            (token == "}" || token == "}else{"))
            block.innerBrace = number;
    }

    // A statement of an if( part or else part after an inner block's "}":
    // when the part is skipped the skip ends before it, so it runs anyway.
    void CheckNesting(int number, const std::string& first) {
        if (!In(Block::kIf) || first == "}") return;
        OpenBlock& block = blocks_.back();
        if (block.innerBrace == 0 || block.warned) return;
        block.warned = true;
        Warn(number, "if-nesting",
             "if( blocks do not nest: the engine's skip for the if( of line " +
                 std::to_string(block.line) + " stops at the brace of line " +
                 std::to_string(block.innerBrace) + ", before this line");
    }

    std::size_t Command(int number, Tokens rest) {
        const std::string& word = rest.front();
        const script::CommandEntry* entry = script::FindCommand(word);
        if (!entry) {
            Report(number, true, "unknown command " + Quoted(word));
            return rest.size();
        }
        const std::string_view w = entry->word;
        if (w == script::kTextPageMarker) return TextPage(number, rest);
        if (w == "@def_text") return Opening(number, rest, Block::kDefText);
        if (w == "@select") return Opening(number, rest, Block::kChoice);
        if (w == "@battle_select") return Opening(number, rest, Block::kBattle);
        const ArgumentCheck check = CheckArguments(w, rest.subspan(1));
        Report(number, check.problems);
        for (const NamedFile& file : check.files) Asset(file.folder, file.name, file.what, number);
        Follow(number, w, check.taken ? rest[1] : std::string(), check.taken > 0);
        return 1 + check.taken;
    }

    // What the flow commands open, close and name: "#if" blocks, labels,
    // scripts, and the save comment's length.
    void Follow(int number, std::string_view w, const std::string& arg, bool hasArg) {
        if (w == "#if") {
            blocks_.push_back({Block::kPictureIf, number});
            if (cgs_ && hasArg && cgs_->FindCg(arg) < 0)
                Report(number, true,
                       "picture " + Quoted(arg) +
                           " is not in CONFIG\\CGMODE.TXT: the engine always runs the #if block");
        } else if (w == "#endif") {
            if (In(Block::kPictureIf))
                Pop(number, "#endif");
            else
                Report(number, true, "\"#endif\" without \"#if\"");
        } else if (w == "@jump" && hasArg) {
            Jump(arg, number);
        } else if (w == "@load" && hasArg) {
            std::string name = arg;
            if (name.find(".scp") == std::string::npos) name += ".scp";
            Script(name, number);
        } else if (w == "@SET_COMMENT") {
            constexpr std::size_t kBytes = std::tuple_size_v<decltype(CADV::SaveComment)> - 1;
            if (arg.size() > kBytes)
                Warn(number, "long-comment",
                     "save comment of " + std::to_string(arg.size()) + " bytes; the engine keeps " +
                         std::to_string(kBytes));
        }
    }

    // A block command whose "{" must follow on its line.
    std::size_t Opening(int number, Tokens rest, Block kind) {
        if (rest.back() != "{")
            Report(number, true, Quoted(rest.front()) + " is not followed by \"{\"");
        else
            blocks_.push_back({kind, number});
        return rest.size();
    }

    std::size_t TextPage(int number, Tokens rest) {
        std::string marker, after, speaker, voices;
        script::SplitFirstComma(rest.front(), &marker, &after);
        const bool hasVoices = script::SplitFirstComma(after, &speaker, &voices);
        const int speakerNumber = script::ParseInt(speaker);
        if (!text::SpeakerTable::InRange(speakerNumber))
            Report(number, true, "speaker " + std::to_string(speakerNumber) + " is out of range");
        else if (speakerNumber != 0 && !speakers_.contains(speakerNumber))
            Warn(number, "speaker",
                 "speaker " + std::to_string(speakerNumber) + " is not defined by @def_text");
        if (hasVoices) Voices(number, voices);
        return Opening(number, rest, Block::kPage);
    }

    void Voices(int number, const std::string& list) {
        std::vector<std::string> names = script::SplitAtCommas(list);
        if (!names.empty() && names.front().empty()) names.erase(names.begin());
        if (names.size() > static_cast<std::size_t>(text::PageVoices::kSlots))
            Report(number, true,
                   "a page takes at most " + std::to_string(text::PageVoices::kSlots) +
                       " voices; the engine leaves out the rest");
        for (const std::string& voice : names) {
            if (voice.size() >= text::PageVoices::kNameBytes)
                Report(number, true,
                       "voice name " + Quoted(voice) + " is longer than " +
                           std::to_string(text::PageVoices::kNameBytes - 1) +
                           " bytes; the engine leaves it out");
            else if (!voice.empty())
                Asset("SOUND\\VOICE\\", voice + ".ogg", "voice", number);
        }
    }

    // Every token of a page is one window line: a blank splits a line, and
    // an empty token (a blank at a line's end, an indented comment) is an
    // empty line.
    void PageLine(const Line& line) {
        OpenBlock& page = blocks_.back();
        if (!line.tokens.empty() && line.tokens.front().starts_with("}")) {
            const std::string& close = line.tokens.front();
            if (close != "}" && close != "},nowait")
                Report(line.number, true,
                       Quoted(close) + " is read as a page line: close with \"}\" or \"},nowait\"");
            return Pop(line.number, close);
        }
        if (line.emptyTokens > 0)
            Warn(line.number, "empty-line",
                 "the page gets an empty line here from a blank at the end of a line or an "
                 "indented comment");
        if (line.tokens.size() > 1)
            Report(line.number, true,
                   "blanks split this page line into " + std::to_string(line.tokens.size()) +
                       " window lines");
        const int before = page.count;
        page.count += static_cast<int>(line.tokens.size()) + line.emptyTokens;
        if (before <= CTEXTBOX::kLineCount && page.count > CTEXTBOX::kLineCount)
            Report(line.number, true,
                   "the page has more than " + std::to_string(CTEXTBOX::kLineCount) +
                       " lines; the engine leaves out the rest");
        int chars = 0;
        bool oneByte = false;
        for (const std::string& token : line.tokens)
            chars = std::max(chars, CountChars(token, &oneByte));
        if (chars > CTEXTBOX::kMaxLineChars)
            Warn(line.number, "long-line",
                 "page line of " + std::to_string(chars) + " characters; the window shows " +
                     std::to_string(CTEXTBOX::kMaxLineChars));
        if (oneByte)
            Warn(line.number, "one-byte",
                 "page line holds one-byte characters, which the window skips");
    }

    // An entry: number, name, colour (A4R4G4B4 in hexadecimal digits) and
    // the name plate's switch.
    void DefTextLine(const Line& line) {
        const std::vector<std::string>& t = line.tokens;
        if (t.front().starts_with("}")) {
            if (t.front() != "}")
                Report(line.number, true,
                       Quoted(t.front()) + " does not close @def_text: write \"}\"");
            return Pop(line.number, t.front());
        }
        if (t.size() != 3 && t.size() != 4) {
            Report(line.number, true,
                   "speaker entry needs a number, a name, a colour and on or off (" +
                       std::to_string(t.size()) + " fields)");
            return;
        }
        if (!text::SpeakerTable::InRange(script::ParseInt(t[0])) ||
            t[0].find_first_not_of("0123456789") != std::string::npos)
            Report(line.number, true,
                   "speaker number " + Quoted(t[0]) + " is not a number from 0 to " +
                       std::to_string(text::kSpeakerCount - 1));
        bool oneByte = false;
        const int chars = CountChars(t[1], &oneByte);
        if (chars > CTEXTBOX::kMaxNameChars)
            Warn(line.number, "long-name",
                 "name " + Quoted(t[1]) + " has " + std::to_string(chars) +
                     " characters; the name plate shows " +
                     std::to_string(CTEXTBOX::kMaxNameChars));
        if (!IsHexColour(t[2]))
            Report(line.number, true,
                   "colour " + Quoted(t[2]) + " is not 1 to 4 hexadecimal digits (A4R4G4B4)");
        if (t.size() == 3)
            Warn(line.number, "no-switch", "speaker entry has no on or off: its name plate is off");
        else if (!IsSwitchWord(t[3]))
            Report(line.number, true, "name plate switch " + Quoted(t[3]) + " is not on or off");
    }

    void ChoiceLine(const Line& line) {
        const std::string& first = line.tokens.front();
        OpenBlock& block = blocks_.back();
        const bool battle = block.kind == Block::kBattle;
        if (first.starts_with("}")) return CloseChoice(line.number, first, block);
        if (line.tokens.size() > 1)
            Report(line.number, true,
                   "blanks split this choice into " + std::to_string(line.tokens.size()) +
                       " tokens; quote its text");
        if (++block.count == script::kChoiceMax + 1)
            Report(line.number, true,
                   "only " + std::to_string(script::kChoiceMax) + " choices are shown");
        const auto items = script::SplitAtCommas(first);
        if (!battle) {
            if (items.size() < 2)
                Report(line.number, true,
                       "choice " + Quoted(first) + " has no target after a comma");
            else
                Target(first.substr(first.find(',') + 1), line.number);
            return;
        }
        if (items.size() < 3 || items.size() > 3) {
            Report(line.number, true, "answer " + Quoted(first) + " must be text,target,value");
            if (items.size() < 3) return;
        }
        Target(items[1], line.number);
        if (!WholeNumberText(items[2]))
            Report(line.number, true,
                   "answer " + Quoted(first) + ": value " + Quoted(items[2]) + " is not a number");
    }

    // "}" ends a choice list; a battle choice ends with "},SECONDS,TARGET".
    void CloseChoice(int number, const std::string& close, OpenBlock& block) {
        const bool battle = block.kind == Block::kBattle;
        if (block.count == 0)
            Report(number, true,
                   std::string(battle ? "@battle_select" : "@select") +
                       " block holds no choice: nothing is shown");
        if (!battle) {
            if (close != "}")
                Report(number, true, Quoted(close) + " does not close @select: write \"}\"");
        } else {
            const auto items = script::SplitAtCommas(close);
            if (items.size() != 3 || items[0] != "}") {
                Report(number, true,
                       Quoted(close) + ": a battle choice ends with \"},SECONDS,TARGET\"");
            } else {
                if (!WholeNumberText(items[1]))
                    Report(number, true,
                           Quoted(close) + ": " + Quoted(items[1]) + " is not a number of seconds");
                Target(items[2], number);
            }
        }
        Pop(number, close);
    }

    static bool WholeNumberText(const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }

    void Target(const std::string& target, int line) {
        if (target.starts_with("*")) return Jump(target, line);
        Script(target + ".scp", line);
    }

    void Jump(const std::string& target, int line) {
        const std::string label = target.starts_with("*") ? target.substr(1) : target;
        jumps_.push_back({label, line});
    }

    void Script(const std::string& name, int line) {
        const std::string entry = "SCP\\" + name;
        bool found = false;
        for (const LintScriptFile& s : input_.scripts)
            found = found || Upper(s.entry) == Upper(entry);
        if (!found) Report(line, true, "script " + Quoted(name) + " does not exist");
    }

    void Asset(const std::string& folder, const std::string& name, const char* what, int line) {
        const std::string kind = folder.starts_with("SOUND") ? "SOUND\\" : Upper(folder);
        if (!input_.checked.contains(kind)) return;
        if (name.empty()) return Report(line, true, std::string("no ") + what + " named");
        if (!input_.assets.contains(Upper(folder + name)))
            Report(line, true,
                   std::string(what) + " \"" + platform::Utf8(folder + name) +
                       "\" is in no package or folder");
    }

    const LintInput& input_;
    const LintScriptFile& file_;
    const std::set<int>& speakers_;
    const save::GalleryList* cgs_;  // null when the game has no CG list
    std::vector<LintFinding>* out_;
    std::vector<OpenBlock> blocks_;
    std::vector<Reference> labels_;  // every definition: label and line
    std::vector<Reference> jumps_;
};

// The speaker numbers every "@def_text" of the game defines.
std::set<int> DefinedSpeakers(const LintInput& input) {
    std::set<int> speakers;
    for (const LintScriptFile& file : input.scripts) {
        bool inTable = false;
        ForEachLine(file, [&](const Line& line) {
            if (line.tokens.empty()) return;
            const std::string& first = line.tokens.front();
            if (inTable) {
                if (first.starts_with("}"))
                    inTable = false;
                else
                    speakers.insert(script::ParseInt(first));
            } else if (first == "@def_text") {
                inTable = true;
            }
        });
    }
    return speakers;
}

}  // namespace

void LintScripts(const LintInput& input, std::vector<LintFinding>* findings) {
    const std::set<int> speakers = DefinedSpeakers(input);
    // The engine's own reading of the CG list, which "#if" looks names up in.
    std::optional<save::GalleryList> cgs;
    ScriptReader listReader;
    if (input.cgList && listReader.OpenBytes("CONFIG\\CGMODE.TXT", *input.cgList)) {
        cgs.emplace();
        cgs->LoadCgList(listReader);
    }
    for (const LintScriptFile& file : input.scripts) {
        std::vector<LintFinding> own;
        ScriptLint(input, file, speakers, cgs ? &*cgs : nullptr, &own).Run();
        ApplyAllowComments(file, &own);
        findings->insert(findings->end(), own.begin(), own.end());
    }
}

}  // namespace advtool
