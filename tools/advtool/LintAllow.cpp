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

#include "platform/Sjis.h"

namespace advtool {
namespace {

constexpr std::string_view kMarker = "lint-allow:";

constexpr std::string_view kWarningKinds[] = {
    "long-name",    "long-line",  "one-byte",    "speaker",    "unused-label",
    "long-comment", "empty-line", "parentheses", "if-nesting", "no-switch",
};

struct SourceLine {
    bool hasText = false;  // something outside a comment besides blanks and tabs
    std::string comment;   // after "//", when the line has one
    bool commented = false;
};

std::vector<SourceLine> ScanLines(std::string_view text) {
    std::vector<SourceLine> lines(1);
    bool quoting = false;
    for (std::size_t p = 0; p < text.size();) {
        SourceLine& line = lines.back();
        const char c = text[p];
        const char n = p + 1 < text.size() ? text[p + 1] : '\0';
        if (c == '\r' && n == '\n') {
            lines.emplace_back();
            p += 2;
            continue;
        }
        if (line.commented) {
            line.comment += c;
        } else if (c == '"') {
            quoting = !quoting;
            line.hasText = true;
        } else if (!quoting && c == '/' && n == '/') {
            line.commented = true;
            ++p;
        } else if (quoting || (c != ' ' && c != '\t')) {
            line.hasText = true;
        }
        ++p;
    }
    return lines;
}

struct Allow {
    int markerLine;
    int coveredLine;
    std::string kind;
    bool used = false;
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

}  // namespace

bool IsWarningKind(std::string_view kind) {
    return std::ranges::find(kWarningKinds, kind) != std::end(kWarningKinds);
}

void ApplyAllowComments(const LintScriptFile& file, std::vector<LintFinding>* findings) {
    const std::vector<SourceLine> lines = ScanLines(file.sjis);
    std::vector<Allow> allows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].commented) continue;
        const int number = static_cast<int>(i) + 1;
        std::size_t covered = i;
        while (!lines[i].hasText && covered < lines.size() && !lines[covered].hasText) ++covered;
        for (const std::string& kind : MarkerKinds(lines[i].comment)) {
            if (!IsWarningKind(kind)) {
                findings->push_back({file.shown, number, true,
                                     "lint-allow: unknown warning \"" + platform::Utf8(kind) + "\"",
                                     ""});
                continue;
            }
            allows.push_back({number, static_cast<int>(covered) + 1, kind});
        }
    }
    std::erase_if(*findings, [&allows](const LintFinding& f) {
        if (f.error) return false;
        for (Allow& allow : allows) {
            if (allow.coveredLine != f.line || allow.kind != f.kind) continue;
            allow.used = true;
            return true;
        }
        return false;
    });
    for (const Allow& allow : allows)
        if (!allow.used)
            findings->push_back(
                {file.shown, allow.markerLine, false,
                 "lint-allow: \"" + allow.kind + "\" leaves out no warning of the line it covers",
                 "unused-allow"});
}

}  // namespace advtool
