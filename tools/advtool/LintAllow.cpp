// The "lint-allow:" comments of a script, found by the comment rules of the
// engine's tokenizer: "//" outside a double-quoted stretch starts a comment
// that runs to the line's end (CR LF), and a quoted stretch may run over
// line ends.
#include "advtool/LintAllow.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Sjis.h"

namespace advtool {
namespace {

constexpr std::string_view kMarker = "lint-allow:";

constexpr std::string_view kWarningKinds[] = {
    "long-name",    "long-line",  "one-byte",    "speaker",    "unused-label",
    "long-comment", "empty-line", "parentheses", "if-nesting", "no-switch",
};

// The kinds a marker comment names, or nothing when it is no marker.
std::vector<std::string> MarkerKinds(std::string_view comment) {
    const std::size_t start = comment.find_first_not_of(" \t");
    if (start == std::string_view::npos || comment.substr(start, kMarker.size()) != kMarker)
        return {};
    std::vector<std::string> kinds;
    std::string word;
    for (char c : std::string(comment.substr(start + kMarker.size())) + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) kinds.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return kinds;
}

// A marker comment: its line (0-based) and the kinds it names.
struct Marker {
    std::size_t line;
    std::vector<std::string> kinds;
};

// What the markers need of a script's lines: a bit a line for whether it
// holds anything outside a comment besides blanks and tabs, and the markers
// among the comments (a long script keeps no other text of its lines).
struct SourceLines {
    std::vector<bool> hasText;
    std::vector<Marker> markers;
};

class LineScanner {
  public:
    SourceLines Run(std::string_view text) {
        for (std::size_t p = 0; p < text.size();) {
            const char c = text[p];
            const char n = p + 1 < text.size() ? text[p + 1] : '\0';
            if (c == '\r' && n == '\n') {
                EndLine();
                p += 2;
                continue;
            }
            if (commented_) {
                comment_ += c;
            } else if (c == '"') {
                quoting_ = !quoting_;
                hasText_ = true;
            } else if (!quoting_ && c == '/' && n == '/') {
                commented_ = true;
                ++p;
            } else if (quoting_ || (c != ' ' && c != '\t')) {
                hasText_ = true;
            }
            ++p;
        }
        EndLine();
        return std::move(lines_);
    }

  private:
    void EndLine() {
        if (commented_) {
            std::vector<std::string> kinds = MarkerKinds(comment_);
            if (!kinds.empty()) lines_.markers.push_back({lines_.hasText.size(), std::move(kinds)});
        }
        lines_.hasText.push_back(hasText_);
        hasText_ = false;
        commented_ = false;
        comment_.clear();
    }

    SourceLines lines_;
    bool quoting_ = false;  // a quoted stretch may run over line ends
    bool hasText_ = false;
    bool commented_ = false;
    std::string comment_;  // after "//" on the line being read
};

struct Allow {
    int markerLine;
    int coveredLine;
    std::string kind;
    bool used = false;
};

}  // namespace

bool IsWarningKind(std::string_view kind) {
    return std::ranges::find(kWarningKinds, kind) != std::end(kWarningKinds);
}

void ApplyAllowComments(const LintScriptFile& file, std::vector<LintFinding>* findings) {
    const SourceLines lines = LineScanner().Run(file.sjis);
    const std::vector<bool>& hasText = lines.hasText;
    std::vector<Allow> allows;
    for (const Marker& marker : lines.markers) {
        const std::size_t i = marker.line;
        const int number = static_cast<int>(i) + 1;
        std::size_t covered = i;
        while (!hasText[i] && covered < hasText.size() && !hasText[covered]) ++covered;
        for (const std::string& kind : marker.kinds) {
            if (!IsWarningKind(kind)) {
                findings->push_back({file.shown, number, true,
                                     "lint-allow: unknown warning \"" + platform::Utf8(kind) + "\"",
                                     ""});
                continue;
            }
            allows.push_back({number, static_cast<int>(covered) + 1, kind});
        }
    }
    // A warning is left out by the first marker that covers its line and
    // names its kind.
    std::map<std::pair<int, std::string>, std::size_t> firstAllow;
    for (std::size_t i = 0; i < allows.size(); ++i)
        firstAllow.emplace(std::make_pair(allows[i].coveredLine, allows[i].kind), i);
    std::erase_if(*findings, [&](const LintFinding& f) {
        if (f.error) return false;
        const auto it = firstAllow.find({f.line, f.kind});
        if (it == firstAllow.end()) return false;
        allows[it->second].used = true;
        return true;
    });
    for (const Allow& allow : allows)
        if (!allow.used)
            findings->push_back(
                {file.shown, allow.markerLine, false,
                 "lint-allow: \"" + allow.kind + "\" leaves out no warning of the line it covers",
                 "unused-allow"});
}

}  // namespace advtool
