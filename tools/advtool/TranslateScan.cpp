#include "advtool/TranslateScan.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/Sjis.h"
#include "script/CommandTable.h"
#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"
#include "script/TextRecords.h"
#include "translate/Contexts.h"

namespace advtool {

namespace {

constexpr std::string_view kEof = "EOF";
constexpr std::string_view kNoWaitEnd = "},nowait";
constexpr int kPageLines = 3;          // the message window's lines (CTEXTBOX::kLineCount)
constexpr std::size_t kChoiceMax = 4;  // the engine shows four choices or answers at most

class Scanner {
  public:
    explicit Scanner(ScriptReader* reader) : reader_(reader) {}

    std::vector<ScriptText> Run() {
        for (std::string token = reader_->ReadToken(); token != kEof;
             token = reader_->ReadToken()) {
            const int at = reader_->GetPosition() - 1;
            // A page is any token holding "@text,", as the command table finds it.
            if (token.find(script::kTextPageMarker) != std::string::npos)
                Page(token, at);
            else if (token == "@def_text")
                SpeakerTable();
            else if (token == "@select")
                Select();
            else if (token == "@battle_select")
                Battle();
            else if (token == "@load")
                Load();
            else if (token == "@SET_COMMENT")
                Comment(at);
        }
        return std::move(texts_);
    }

  private:
    int LineAt(int position) const { return reader_->LineOfToken(position); }

    // Skips to the token "{", dropping whatever stands before it. False when
    // the script ends first.
    bool SkipToOpeningBrace() {
        for (std::string t = reader_->ReadToken(); t != "{"; t = reader_->ReadToken())
            if (t == kEof) return false;
        return true;
    }

    // "@text,SPEAKER[,VOICES]" then "{", the lines and "}" or "},nowait".
    // Lines past the window's three are dropped, and a page the script ends
    // inside is never shown.
    void Page(const std::string& command, int at) {
        std::string marker, rest, speakerText, voices;
        script::SplitFirstComma(command, &marker, &rest);
        script::SplitFirstComma(rest, &speakerText, &voices);
        int speaker = script::ParseInt(speakerText);
        if (!text::SpeakerTable::InRange(speaker)) speaker = 0;
        if (!SkipToOpeningBrace()) return;
        std::vector<std::string> lines;
        for (;;) {
            const std::string token = reader_->ReadToken();
            if (token == "\n") continue;
            if (token == "}" || token == kNoWaitEnd) break;
            if (token == kEof) return;
            if (static_cast<int>(lines.size()) < kPageLines) lines.push_back(token);
        }
        std::string id = translate::PageText(lines);
        if (id.empty()) return;  // nothing to translate
        texts_.push_back({.kind = ScriptTextKind::kPage,
                          .line = LineAt(at),
                          .speaker = speaker,
                          .text = std::move(id)});
    }

    // The comment as the engine keeps it for the slots (cut, backslashes
    // made line feeds): the text the save screen's listing shows.
    void Comment(int at) {
        std::array<char, 63> comment{};
        script::SaveCommentOf(reader_->ReadToken(), &comment);
        const std::string kept(comment.data());
        if (kept.empty()) return;
        texts_.push_back({.kind = ScriptTextKind::kSaveComment,
                          .line = LineAt(at),
                          .text = platform::Utf8(kept)});
    }

    // "{", then rows of number, name, colour and an optional switch, then
    // "}". A short row neither takes the next row's number nor the brace; a
    // row without a name and a colour is left out. The engine empties its
    // table before it looks for the brace.
    void SpeakerTable() {
        ScriptText table{.kind = ScriptTextKind::kSpeakerTable};
        table.line = LineAt(reader_->GetPosition() - 1);
        if (!SkipToOpeningBrace()) {
            texts_.push_back(std::move(table));
            return;
        }
        for (;;) {
            const std::string token = reader_->ReadToken();
            if (token == "\n" || token.empty()) continue;
            if (token == "}" || token == kEof) break;
            const int row = reader_->GetPosition() - 1;
            std::array<std::string, 3> field;  // name, colour, switch
            int read = 0;
            bool ended = false;
            for (std::string& f : field) {
                f = reader_->ReadToken();
                if (f == kEof) {
                    ended = true;
                    break;
                }
                if (f == "\n" || f == "}") {
                    reader_->SetPosition(reader_->GetPosition() - 1);
                    break;
                }
                ++read;
            }
            if (ended) break;
            if (read < 2) continue;
            int number = script::ParseInt(token);
            if (!text::SpeakerTable::InRange(number)) number = 0;
            text::Speaker kept;
            text::CopyField(&kept.name, field[0]);
            table.speakers.push_back({number, text::FieldText(kept.name), LineAt(row)});
        }
        texts_.push_back(std::move(table));
    }

    // "{" then "text,target" rows up to "}": a row without a comma is
    // ignored, a fifth row and later ones are dropped, and a block the
    // script ends inside or without a row puts nothing on screen.
    void Select() {
        if (!SkipToOpeningBrace()) return;
        std::vector<ScriptText> rows;
        std::vector<std::string> targets;
        for (;;) {
            const std::string token = reader_->ReadToken();
            if (token == "\n") continue;
            if (token == "}") break;
            if (token == kEof) return;
            std::string text, target;
            if (!script::SplitFirstComma(token, &text, &target)) continue;
            if (rows.size() == kChoiceMax) continue;
            rows.push_back({.kind = ScriptTextKind::kChoice,
                            .line = LineAt(reader_->GetPosition() - 1),
                            .text = platform::Utf8(text)});
            targets.push_back(target);
        }
        Shown(std::move(rows), targets);
    }

    // "{" then "text,target,value" answers up to "},seconds,target": an
    // answer of fewer than three items is dropped, a fifth and later ones
    // too; a block closed by a bare "}" or never closed shows nothing.
    void Battle() {
        if (!SkipToOpeningBrace()) return;
        std::vector<ScriptText> rows;
        std::vector<std::string> targets;
        for (;;) {
            const std::string token = reader_->ReadToken();
            if (token == "\n") continue;
            if (token == kEof) return;
            const std::size_t close = token.find("},");
            if (close != std::string::npos) {
                const auto items = script::SplitAtCommas(token.substr(close + 2));
                if (items.size() > 1) targets.push_back(items[1]);
                break;
            }
            const auto items = script::SplitAtCommas(token);
            if (items.size() < 3) {
                if (token == "}") return;
                continue;
            }
            if (rows.size() == kChoiceMax) continue;
            rows.push_back({.kind = ScriptTextKind::kAnswer,
                            .line = LineAt(reader_->GetPosition() - 1),
                            .text = platform::Utf8(items[0])});
            targets.push_back(items[1]);
        }
        Shown(std::move(rows), targets);
    }

    // The rows of a block the engine shows, then the scripts its targets
    // open (a target not starting with "*" is a script, ".scp" added).
    void Shown(std::vector<ScriptText> rows, const std::vector<std::string>& targets) {
        for (ScriptText& row : rows)
            if (!row.text.empty()) texts_.push_back(std::move(row));
        for (const std::string& target : targets)
            if (!target.empty() && !target.starts_with("*")) AddTarget("SCP\\" + target + ".scp");
    }

    // "@load NAME": ".scp" is added when the name lacks it.
    void Load() {
        std::string name = reader_->ReadToken();
        if (name.find(".scp") == std::string::npos) name += ".scp";
        AddTarget("SCP\\" + name);
    }

    void AddTarget(std::string entry) {
        texts_.push_back({.kind = ScriptTextKind::kScriptTarget, .target = std::move(entry)});
    }

    ScriptReader* reader_;
    std::vector<ScriptText> texts_;
};

}  // namespace

std::vector<ScriptText> ScanScriptTexts(const std::string& entry, const std::string& bytes) {
    ScriptReader reader;
    if (!reader.OpenBytes(entry, bytes)) return {};
    return Scanner(&reader).Run();
}

}  // namespace advtool
