#pragma once
#include <vector>

#include "advtool/LintScript.h"

// Deliberate warnings. A script comment "// lint-allow: KIND ..." names
// warnings (by the name lint prints after them) that are meant: on a line
// of its own it covers the next line holding script text, after script
// text it covers its own line. The engine never sees comments, so the
// marker changes nothing it reads. A marker inside a page must start its
// line: an indented comment there gives the page an empty line.
namespace advtool {

// The warning names lint prints and a marker may give.
bool IsWarningKind(std::string_view kind);

// Drops the findings of one script that its markers allow; reports markers
// that name no known warning (error) or allow nothing (warning).
void ApplyAllowComments(const LintScriptFile& file, std::vector<LintFinding>* findings);

}  // namespace advtool
