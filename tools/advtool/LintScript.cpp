// The checks of advtool lint. Each script is cut into tokens by the engine's
// reader and walked line by line: commands are looked up in the engine's
// command table, the blocks ("{" of pages, choices and "@def_text", "if(" ...
// "}", "#if" ... "#endif") are followed, and the names commands give are
// looked up among the game's scripts, labels, pictures and sounds.
#include "advtool/LintScript.h"

#include <map>
#include <string_view>

#include "app/Adv.h"
#include "platform/Sjis.h"
#include "save/SystemData.h"
#include "script/CommandTable.h"
#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"
#include "script/TextRecords.h"

namespace advtool {
namespace {

// What the message window holds: characters a page line and a name can show.
constexpr int kPageLineChars = 30;
constexpr int kNameChars = 7;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

struct Line {
    int number = 0;
    std::vector<std::string> tokens;  // Shift-JIS
};

// The script's tokens grouped into source lines, empty tokens left out.
std::vector<Line> ReadLines(const LintScriptFile& file) {
    std::vector<Line> lines;
    ScriptReader reader;
    if (!reader.OpenBytes(file.entry, file.sjis)) return lines;
    Line current;
    for (std::string token = reader.ReadToken(); token != "EOF"; token = reader.ReadToken()) {
        if (token == "\n") {
            if (!current.tokens.empty()) lines.push_back(std::move(current));
            current = {};
            continue;
        }
        if (token.empty()) {
            if (reader.GetPosition() >= reader.TokenCount()) break;
            continue;
        }
        if (current.tokens.empty()) current.number = reader.LineNumber();
        current.tokens.push_back(std::move(token));
    }
    if (!current.tokens.empty()) lines.push_back(std::move(current));
    return lines;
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

// The highest index of the variable bank a "$" token names.
int BankMaximum(std::string_view token) {
    if (token.starts_with("$FAV")) return std::tuple_size_v<decltype(CADV::FavourVars)> - 1;
    if (token.starts_with("$SYS"))
        return std::tuple_size_v<decltype(save::SystemData::sysVars)> - 1;
    return std::tuple_size_v<decltype(CADV::ScriptVars)> - 1;
}

// The index of a variable token ("$[12]", "$FAV[2]++"): -2 when it is not
// written with digits (the engine reports that itself), -1 when negative.
int VariableIndex(std::string_view token) {
    const std::size_t open = token.find('[');
    const std::size_t close = token.find(']', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos) return -2;
    std::string_view text = token.substr(open + 1, close - open - 1);
    const bool negative = text.starts_with("-");
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return -2;
    return negative ? -1 : script::ParseInt(text);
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
};

struct Reference {
    std::string target;  // label without "*", or script entry name
    int line;
};

// The checks of one script. Speakers are the game's, gathered first.
class ScriptLint {
  public:
    ScriptLint(const LintInput& input, const LintScriptFile& file, const std::set<int>& speakers,
               std::vector<LintFinding>* out)
        : input_(input), file_(file), speakers_(speakers), out_(out) {}

    void Run() {
        for (const Line& line : ReadLines(file_)) Visit(line);
        for (const OpenBlock& open : blocks_)
            Report(open.line, true, std::string(BlockName(open.kind)) + " is never closed");
        for (const Reference& ref : jumps_)
            if (!labels_.contains(ref.target))
                Report(ref.line, true,
                       "label \"" + platform::Utf8(ref.target) + "\" is not in this script");
        for (const auto& [label, line] : labels_)
            if (!reached_.contains(label))
                Report(line, false, "label \"" + platform::Utf8(label) + "\" is never jumped to");
    }

  private:
    void Report(int line, bool error, std::string message) {
        out_->push_back({file_.shown, line, error, std::move(message)});
    }

    bool In(Block kind) const { return !blocks_.empty() && blocks_.back().kind == kind; }

    void Visit(const Line& line) {
        const std::string& first = line.tokens.front();
        if (In(Block::kPage)) return PageLine(line);
        if (In(Block::kDefText)) return DefTextLine(line);
        if (In(Block::kChoice) || In(Block::kBattle)) return ChoiceLine(line);
        Variables(line);
        if (first.starts_with("}")) return Close(line);
        if (first.starts_with("if(")) {
            if (line.tokens.back().ends_with("{")) blocks_.push_back({Block::kIf, line.number});
            return;
        }
        if (first.starts_with("$")) return;
        if (first.ends_with(":") && !first.starts_with("@") && !first.starts_with("#")) {
            const std::string label = first.substr(0, first.size() - 1);
            if (!labels_.contains(label)) labels_[label] = line.number;
            return;
        }
        Command(line);
    }

    // Variables named on a statement or condition line: an index beyond its
    // bank would be refused by the engine.
    void Variables(const Line& line) {
        for (const std::string& token : line.tokens) {
            if (!token.starts_with("$")) continue;
            const int index = VariableIndex(token);
            const int maximum = BankMaximum(token);
            if (index == -1 || index > maximum)
                Report(line.number, true,
                       "variable \"" + platform::Utf8(token) + "\" is out of range (0-" +
                           std::to_string(maximum) + ")");
        }
    }

    void Close(const Line& line) {
        const std::string& first = line.tokens.front();
        if (!In(Block::kIf)) {
            Report(line.number, true, "\"" + platform::Utf8(first) + "\" closes no open block");
            return;
        }
        if (first.starts_with("}else")) return;  // the if( block goes on as its else part
        blocks_.pop_back();
    }

    void Command(const Line& line) {
        const std::string& word = line.tokens.front();
        const script::CommandEntry* entry = script::FindCommand(word);
        if (!entry) {
            Report(line.number, true, "unknown command \"" + platform::Utf8(word) + "\"");
            return;
        }
        const std::string arg = line.tokens.size() > 1 ? line.tokens[1] : std::string();
        const std::string_view w = entry->word;
        if (w == script::kTextPageMarker) return TextPage(line);
        if (w == "@def_text") return Opening(line, Block::kDefText);
        if (w == "@select") return Opening(line, Block::kChoice);
        if (w == "@battle_select") return Opening(line, Block::kBattle);
        if (w == "#if") return blocks_.push_back({Block::kPictureIf, line.number});
        if (w == "#endif") {
            if (In(Block::kPictureIf)) return blocks_.pop_back();
            return Report(line.number, true, "\"#endif\" without \"#if\"");
        }
        if (w == "@jump") return Jump(arg, line.number);
        if (w == "@load") {
            std::string name = arg;
            if (name.find(".scp") == std::string::npos) name += ".scp";
            return Script(name, line.number);
        }
        if (w == "@bg_load") return Asset("BG\\", arg, "picture", line.number);
        if (w == "@movie_load") return Asset("MOVIE\\", arg, "movie", line.number);
        if (w == "@bgm_play") return Asset("SOUND\\BGM\\", arg, "music", line.number);
        if (w == "@chr_load" || w == "@anime_load" || w == "@se_load") {
            std::string slot, name;
            if (!script::SplitFirstComma(arg, &slot, &name))
                return Report(line.number, true,
                              "\"" + platform::Utf8(word + " " + arg) +
                                  "\": the argument needs a slot, a comma and a file name");
            if (w == "@se_load") return Asset("SOUND\\SE\\", name, "sound", line.number);
            return Asset("CHR\\", name, "picture", line.number);
        }
    }

    // A block command whose "{" must follow on its line.
    void Opening(const Line& line, Block kind) {
        if (line.tokens.back() != "{") {
            Report(line.number, true,
                   "\"" + platform::Utf8(line.tokens.front()) + "\" is not followed by \"{\"");
            return;
        }
        blocks_.push_back({kind, line.number});
    }

    void TextPage(const Line& line) {
        std::string marker, rest, speaker, voices;
        script::SplitFirstComma(line.tokens.front(), &marker, &rest);
        const bool hasVoices = script::SplitFirstComma(rest, &speaker, &voices);
        const int number = script::ParseInt(speaker);
        if (!text::SpeakerTable::InRange(number))
            Report(line.number, true, "speaker " + std::to_string(number) + " is out of range");
        else if (number != 0 && !speakers_.contains(number))
            Report(line.number, false,
                   "speaker " + std::to_string(number) + " is not defined by @def_text");
        if (hasVoices)
            for (const std::string& voice : script::SplitAtCommas(voices))
                if (!voice.empty()) Asset("SOUND\\VOICE\\", voice + ".ogg", "voice", line.number);
        Opening(line, Block::kPage);
    }

    void PageLine(const Line& line) {
        if (line.tokens.front().starts_with("}")) return blocks_.pop_back();
        std::string text;
        for (const std::string& token : line.tokens) text += (text.empty() ? "" : " ") + token;
        bool oneByte = false;
        const int chars = CountChars(text, &oneByte);
        if (chars > kPageLineChars)
            Report(line.number, false,
                   "page line of " + std::to_string(chars) + " characters; the window shows " +
                       std::to_string(kPageLineChars));
        if (oneByte)
            Report(line.number, false,
                   "page line holds one-byte characters, which the window skips");
    }

    void DefTextLine(const Line& line) {
        if (line.tokens.front().starts_with("}")) return blocks_.pop_back();
        if (line.tokens.size() < 2) return;
        bool oneByte = false;
        const int chars = CountChars(line.tokens[1], &oneByte);
        if (chars > kNameChars)
            Report(line.number, false,
                   "name \"" + platform::Utf8(line.tokens[1]) + "\" has " + std::to_string(chars) +
                       " characters; the name plate shows " + std::to_string(kNameChars));
    }

    void ChoiceLine(const Line& line) {
        const std::string& first = line.tokens.front();
        if (first.starts_with("}")) {
            // "},SECONDS,TARGET" ends a battle choice with its timeout target.
            const auto items = script::SplitAtCommas(first);
            if (In(Block::kBattle) && items.size() >= 3) Target(items[2], line.number);
            return blocks_.pop_back();
        }
        const auto items = script::SplitAtCommas(first);
        if (items.size() < 2) {
            Report(line.number, true,
                   "choice \"" + platform::Utf8(first) + "\" has no target after a comma");
            return;
        }
        Target(items[1], line.number);
    }

    void Target(const std::string& target, int line) {
        if (target.starts_with("*")) return Jump(target, line);
        Script(target + ".scp", line);
    }

    void Jump(const std::string& target, int line) {
        const std::string label = target.starts_with("*") ? target.substr(1) : target;
        jumps_.push_back({label, line});
        reached_.insert(label);
    }

    void Script(const std::string& name, int line) {
        const std::string entry = "SCP\\" + name;
        bool found = false;
        for (const LintScriptFile& s : input_.scripts)
            found = found || Upper(s.entry) == Upper(entry);
        if (!found) Report(line, true, "script \"" + platform::Utf8(name) + "\" does not exist");
    }

    void Asset(const std::string& folder, const std::string& name, const char* what, int line) {
        const std::string kind = folder.starts_with("SOUND") ? "SOUND\\" : folder;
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
    std::vector<LintFinding>* out_;
    std::vector<OpenBlock> blocks_;
    std::map<std::string, int> labels_;  // label -> line of its first definition
    std::set<std::string> reached_;
    std::vector<Reference> jumps_;
};

// The speaker numbers every "@def_text" of the game defines.
std::set<int> DefinedSpeakers(const LintInput& input) {
    std::set<int> speakers;
    for (const LintScriptFile& file : input.scripts) {
        bool inTable = false;
        for (const Line& line : ReadLines(file)) {
            const std::string& first = line.tokens.front();
            if (inTable) {
                if (first.starts_with("}"))
                    inTable = false;
                else
                    speakers.insert(script::ParseInt(first));
            } else if (first == "@def_text") {
                inTable = true;
            }
        }
    }
    return speakers;
}

}  // namespace

void LintScripts(const LintInput& input, std::vector<LintFinding>* findings) {
    const std::set<int> speakers = DefinedSpeakers(input);
    for (const LintScriptFile& file : input.scripts)
        ScriptLint(input, file, speakers, findings).Run();
}

}  // namespace advtool
