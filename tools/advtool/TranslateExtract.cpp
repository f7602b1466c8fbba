/*
 * Collects every text a translator must see into PoEntries, in the order the story meets them.
 * StoryWalk queues scripts breadth-first, starting from the start script and following each script
 * target it scans. Each queued script carries the speaker table in force where it was first
 * opened. After that reach is drained, every script still unvisited is walked in the order of the
 * scripts list, each with no table, and draining it may reach others. Track titles and the
 * engine's texts come last. Because PoEntries merges repeats into their first entry, the order of
 * these steps decides each entry's place.
 */
#include "advtool/TranslateExtract.h"

#include <cctype>
#include <deque>
#include <optional>
#include <unordered_map>

#include "advtool/TranslateScan.h"
#include "platform/Sjis.h"
#include "save/TrackList.h"
#include "script/ScriptReader.h"
#include "script/TextRecords.h"
#include "translate/Contexts.h"
#include "translate/EngineTexts.h"

namespace advtool {

namespace {

constexpr const char* kStartScript = "SCP\\STARTUP.SCP";
constexpr const char* kTrackListEntry = "CONFIG\\SOUNDMODE.TXT";

// The unsigned char cast keeps toupper defined for Shift-JIS bytes at 0x80 and above; script names
// are matched without regard to case.
std::string AsciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The speaker table in force at a point of the walk: unknown until a
// "@def_text" has been read on the way there.
using Speakers = std::optional<text::SpeakerTable>;

// Falls back to the bare number when no table has been read yet or the row's name is empty:
// speaker 3 with no table gives "speaker 3".
std::string SpeakerComment(const Speakers& speakers, int number) {
    if (speakers) {
        const std::string name =
            text::FieldText(speakers->entries[static_cast<std::size_t>(number)].name);
        if (!name.empty()) return "speaker: " + platform::Utf8(name);
    }
    return "speaker " + std::to_string(number);
}

class StoryWalk {
  public:
    // visited_ holds one flag per script; if two entries upper-case alike, emplace keeps the first
    // one's index.
    StoryWalk(const std::vector<ScriptSource>& scripts, PoEntries* out)
        : scripts_(scripts), out_(out), visited_(scripts.size(), false) {
        for (std::size_t i = 0; i < scripts.size(); ++i)
            byEntry_.emplace(AsciiUpper(scripts[i].entry), i);
    }

    // The start script's whole reach is walked first; each later script starts with no speaker
    // table.
    void Run() {
        Open(kStartScript, std::nullopt);
        Drain();
        for (std::size_t i = 0; i < scripts_.size(); ++i) {
            if (visited_[i]) continue;
            Queue(i, std::nullopt);
            Drain();
        }
    }

  private:
    // Names that match no script, or a script already queued, are ignored, so scripts that open
    // each other still end the walk.
    void Open(const std::string& entry, const Speakers& speakers) {
        const auto it = byEntry_.find(AsciiUpper(entry));
        if (it != byEntry_.end() && !visited_[it->second]) Queue(it->second, speakers);
    }

    // Marking on queueing rather than on walking means a script named twice before its turn is
    // queued once, with the table of its first opener.
    void Queue(std::size_t script, const Speakers& speakers) {
        visited_[script] = true;
        pending_.push_back({script, speakers});
    }

    void Drain() {
        while (!pending_.empty()) {
            // The pair is copied out because pop_front destroys the front element.
            auto [script, speakers] = pending_.front();
            pending_.pop_front();
            Walk(scripts_[script], speakers);
        }
    }

    // Speakers is taken by value: a table read here changes later texts of this script and of the
    // scripts it opens after that point, not the caller's copy.
    void Walk(const ScriptSource& script, Speakers speakers) {
        if (!script.readable) return;  // reported when it was read
        for (const ScriptText& t : ScanScriptTexts(script.entry, script.bytes)) {
            const std::string where = translate::LineContext(script.entry, t.line);
            switch (t.kind) {
                case ScriptTextKind::kPage:
                    // Only pages are flagged as pages; context and reference are both the
                    // script-and-line context.
                    out_->Add(where, t.text, where, SpeakerComment(speakers, t.speaker), true);
                    break;
                case ScriptTextKind::kChoice:
                    out_->Add(where, t.text, where, "choice");
                    break;
                case ScriptTextKind::kAnswer:
                    out_->Add(where, t.text, where, "battle choice answer");
                    break;
                case ScriptTextKind::kSpeakerTable:
                    speakers = ReadTable(script, t.speakers);
                    break;
                case ScriptTextKind::kScriptTarget:
                    Open(t.target, speakers);
                    break;
                case ScriptTextKind::kSaveComment:
                    // All save comments share one context, so equal comments merge into one entry
                    // that lists each place as a reference.
                    out_->Add(translate::kSaveCommentContext, t.text, where,
                              "the comment of a save in the save and load screens' listing");
                    break;
            }
        }
    }

    // The table a "@def_text" leaves: emptied, then its rows in order.
    text::SpeakerTable ReadTable(const ScriptSource& script, const std::vector<SpeakerRow>& rows) {
        // A fresh table for each "@def_text", so rows of an earlier table never carry over into
        // this one.
        text::SpeakerTable table;
        for (const SpeakerRow& row : rows) {
            text::CopyField(&table.entries[static_cast<std::size_t>(row.number)].name, row.name);
            // Each named row is also an entry of its own under the speaker context, keyed by the
            // name.
            if (!row.name.empty())
                out_->Add(translate::kSpeakerContext, platform::Utf8(row.name),
                          translate::LineContext(script.entry, row.line), "");
        }
        return table;
    }

    struct Pending {
        std::size_t script;
        Speakers speakers;
    };

    const std::vector<ScriptSource>& scripts_;
    PoEntries* out_;
    std::vector<bool> visited_;
    std::unordered_map<std::string, std::size_t> byEntry_;  // upper-cased entry -> script
    std::deque<Pending> pending_;
};

// The titles as the sound mode reads and lists them.
void AddTrackTitles(const std::string& sjis, PoEntries* out) {
    ScriptReader reader;
    // A track list that cannot be opened adds no titles and reports nothing.
    if (!reader.OpenBytes(kTrackListEntry, sjis)) return;
    save::TrackList list;
    list.Load(reader);
    const std::string reference = translate::ScriptReference(kTrackListEntry);
    for (const save::TrackList::Track& track : list.tracks) {
        if (track.title.empty()) continue;
        out->Add(translate::kSoundModeContext, platform::Utf8(track.title), reference,
                 "music file: " + platform::Utf8(track.file));
    }
}

}  // namespace

std::vector<PoEntry> ExtractTexts(const GameTexts& game) {
    PoEntries entries;
    StoryWalk(game.scripts, &entries).Run();
    if (game.trackList) AddTrackTitles(*game.trackList, &entries);
    // Engine texts have an empty reference, so they get no "#:" line; their comment says where the
    // engine uses them.
    for (const translate::EngineText& text : translate::EngineTexts())
        entries.Add(translate::kEngineContext, text.original, "", text.where);
    return entries.List();
}

}  // namespace advtool
