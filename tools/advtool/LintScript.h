#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

// The checks of advtool lint over the scripts of one game, kept apart from
// the reading of folders and packages.
namespace advtool {

struct LintFinding {
    std::string file;  // as shown: a path on disk, or the package and entry
    int line = 0;
    bool error = true;    // else a warning
    std::string message;  // UTF-8
    std::string kind;     // a warning's name, which a lint-allow comment gives
};

// One problem a check finds on a line, before it is tied to a file.
struct LintProblem {
    bool error = true;
    std::string kind;     // warnings only
    std::string message;  // UTF-8
};

struct LintScriptFile {
    std::string entry;  // "SCP\..." in Shift-JIS, as the engine opens it
    std::string shown;
    std::string sjis;  // the script's bytes as packed
};

struct LintInput {
    std::vector<LintScriptFile> scripts;
    std::set<std::string> assets;       // every entry and loose file, ASCII upper case
    std::set<std::string> checked;      // name prefixes whose files were found ("BG\")
    std::optional<std::string> cgList;  // CONFIG\CGMODE.TXT in Shift-JIS, when the game has one
};

void LintScripts(const LintInput& input, std::vector<LintFinding>* findings);

}  // namespace advtool
