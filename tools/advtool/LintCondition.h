#pragma once
#include <span>
#include <string>
#include <vector>

#include "advtool/LintScript.h"

// The checks of advtool lint for variables: the statements that change them
// and the "if(" conditions that compare them, as the engine's evaluator
// reads them.
namespace advtool {

// A statement line from its variable token on: "$[n]++", "$[n]--" or
// "$[n] = digits". *taken is set to the tokens the statement uses.
std::vector<LintProblem> CheckStatement(std::span<const std::string> tokens, std::size_t* taken);

// A condition from its "if(" token on. *taken is set to the tokens up to
// and with "){", or all of them when there is none; *opens tells whether
// the "){" that opens the "if" part is there.
std::vector<LintProblem> CheckCondition(std::span<const std::string> tokens, std::size_t* taken,
                                        bool* opens);

}  // namespace advtool
