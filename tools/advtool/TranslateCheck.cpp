#include "advtool/TranslateCheck.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "render/TextBox.h"
#include "translate/Contexts.h"

namespace advtool {

namespace {

constexpr std::size_t kShownChars = 24;  // of a msgid in a message

std::string Key(std::string_view context, std::string_view id) {
    std::string key(context);
    key += '\x04';
    key += id;
    return key;
}

// The start of a text for a message: its first line, cut after a few
// characters (never inside one), with "..." when anything is left out.
std::string Start(std::string_view text) {
    const std::size_t lineEnd = text.find('\n');
    std::string_view line = text.substr(0, lineEnd);
    std::size_t chars = 0, end = 0;
    while (end < line.size() && chars < kShownChars) {
        ++end;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
        ++chars;
    }
    std::string out(line.substr(0, end));
    if (end < line.size() || lineEnd != std::string_view::npos) out += "...";
    return out;
}

// "1 wait marker", "2 wait markers".
std::string Count(int n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Describe(std::string_view context, std::string_view id) {
    return "msgctxt \"" + std::string(context) + "\", msgid \"" + Start(id) + "\"";
}

class Checker {
  public:
    Checker(const std::vector<PoEntry>& game, render::ProseFont* font) : game_(game), font_(font) {
        for (const PoEntry& entry : game) {
            texts_.emplace(Key(entry.context, entry.id), &entry);
            contexts_.insert(entry.context);
        }
        result_.gameTexts = static_cast<int>(game.size());
    }

    CheckResult Run(const std::vector<translate::CatalogEntry>& translation) {
        std::unordered_set<std::string> found;
        for (const translate::CatalogEntry& entry : translation) {
            const std::string key = Key(entry.context, entry.id);
            const auto text = texts_.find(key);
            if (text == texts_.end()) {
                Obsolete(entry);
                continue;
            }
            found.insert(key);
            CheckTranslated(entry, *text->second);
        }
        for (const PoEntry& entry : game_)
            if (!found.contains(Key(entry.context, entry.id)))
                Add(0, "missing", "missing: " + Describe(entry.context, entry.id));
        return std::move(result_);
    }

  private:
    void Add(int line, std::string kind, std::string message) {
        result_.findings.push_back({line, std::move(message), std::move(kind)});
    }

    // An entry the game has no text for: its context is gone, or the text
    // at that context has changed (the game's new text is then missing).
    void Obsolete(const translate::CatalogEntry& entry) {
        if (contexts_.contains(entry.context))
            Add(entry.line, "obsolete",
                "obsolete: the game's text at msgctxt \"" + entry.context +
                    "\" is no longer msgid \"" + Start(entry.id) + "\"");
        else
            Add(entry.line, "obsolete",
                "obsolete: the game has no text at msgctxt \"" + entry.context + "\" (msgid \"" +
                    Start(entry.id) + "\")");
    }

    void CheckTranslated(const translate::CatalogEntry& entry, const PoEntry& original) {
        const std::string what = Describe(entry.context, entry.id);
        if (entry.text.empty()) return Add(entry.line, "untranslated", "untranslated: " + what);
        if (entry.fuzzy)
            Add(entry.line, "fuzzy", "fuzzy, so the engine shows the original: " + what);
        else
            ++result_.translated;
        // A page stops at each marker for a click, and the engine shows the
        // original page when the translation's count differs; elsewhere the
        // marker would be drawn as a character.
        const int markers = translate::CountWaitMarkers(entry.text);
        const int expected = translate::CountWaitMarkers(entry.id);
        if (markers != expected)
            Add(entry.line, "wait-markers",
                Count(markers, "wait marker") + " (\xE2\x96\xBD) where the original has " +
                    std::to_string(expected) +
                    (original.page ? ", so the engine shows the original page: " : ": ") + what);
        else if (original.page && !entry.fuzzy)
            CheckFits(entry, what);
    }

    // The page laid out as the message window lays it out, first at the
    // normal size alone, then as the window would shrink it.
    void CheckFits(const translate::CatalogEntry& entry, const std::string& what) {
        if (font_ == nullptr) return;
        render::ProseBox box = CTEXTBOX::PageBox();
        const int smallest = box.minCellHeight;
        box.minCellHeight = box.cellHeight;
        render::ProsePage page;
        if (!render::LayoutProse(*font_, entry.text, box, &page) || !page.cut) return;
        box.minCellHeight = smallest;
        render::LayoutProse(*font_, entry.text, box, &page);
        Add(entry.line, "does-not-fit",
            page.cut ? "does not fit the message window even at the smallest size, and its "
                       "last lines are cut: " +
                           what
                     : "does not fit the message window at the normal size, and is shown "
                       "smaller: " +
                           what);
    }

    const std::vector<PoEntry>& game_;
    render::ProseFont* font_;
    std::unordered_map<std::string, const PoEntry*> texts_;  // the game's, by key
    std::unordered_set<std::string> contexts_;
    CheckResult result_;
};

}  // namespace

CheckResult CheckTranslation(const std::vector<translate::CatalogEntry>& translation,
                             const std::vector<PoEntry>& game, render::ProseFont* font) {
    return Checker(game, font).Run(translation);
}

}  // namespace advtool
