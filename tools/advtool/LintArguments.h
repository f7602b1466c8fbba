#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "advtool/LintScript.h"

// The argument check of advtool lint: one table row per command that takes
// its arguments from the tokens after it, saying how the engine's handler
// splits the argument token and what each value must be.
namespace advtool {

// A file a command names, to be looked up among the game's files.
struct NamedFile {
    std::string folder;  // "BG\", "SOUND\SE\" ...
    std::string name;    // Shift-JIS, as written
    const char* what;    // "picture", "sound" ...
};

struct ArgumentCheck {
    bool known = false;     // the command has a row
    std::size_t taken = 0;  // tokens the handler reads after the command word
    std::vector<LintProblem> problems;
    std::vector<NamedFile> files;
};

// Checks the tokens after a command word (the rest of its line) as the
// command's handler would read them. Commands without a row (the text page
// and the other block commands) come back with known false.
ArgumentCheck CheckArguments(std::string_view word, std::span<const std::string> rest);

// The command words of the engine's table that take their arguments from
// the tokens after them and have no row here (none, when lint is complete).
std::vector<std::string_view> CommandsWithoutRule();

}  // namespace advtool
