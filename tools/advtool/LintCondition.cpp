// Variables and conditions as the engine's evaluator reads them. A variable
// is "$[n]", "$FAV[n]" or "$SYS[n]" with a decimal index within its bank; a
// statement adds or subtracts one, or assigns a plain decimal number; a
// condition is "if(", operands and the operators "==", "<" and ">" reduced
// left to right, then "){", all on one line. Parentheses are tokens of their
// own that the evaluator only counts: they never group.
#include "advtool/LintCondition.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "game/Adv.h"
#include "platform/Sjis.h"
#include "save/SystemData.h"

namespace advtool {
namespace {

bool AllDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A text of digits that fits a signed 32-bit number.
bool FitsInt32(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return false;
    }
    return true;
}

std::string Quoted(std::string_view token) {
    return "\"" + platform::Utf8(std::string(token)) + "\"";
}

// The highest index of the bank a variable token names, or nullopt when
// its name before "[" is none of "$", "$FAV", "$SYS" (the engine would take
// any other name as the script bank, or "$FAVOUR" as the favour bank).
std::optional<int> BankMaximum(std::string_view name) {
    if (name == "$FAV") return std::tuple_size_v<decltype(CADV::FavourVars)> - 1;
    if (name == "$SYS") return std::tuple_size_v<decltype(save::SystemData::sysVars)> - 1;
    if (name == "$") return std::tuple_size_v<decltype(CADV::ScriptVars)> - 1;
    return std::nullopt;
}

// What is wrong with a variable token, whose text after "]" is *after.
std::optional<std::string> VariableProblem(std::string_view token, std::string_view* after) {
    const std::string shown = "variable " + Quoted(token);
    const std::size_t open = token.find('[', 1);
    if (open == std::string_view::npos) return shown + " has no \"[\"";
    const std::size_t close = token.find(']', open + 1);
    if (close == std::string_view::npos) return shown + " has no \"]\"";
    *after = token.substr(close + 1);
    const std::optional<int> maximum = BankMaximum(token.substr(0, open));
    if (!maximum) return shown + " names no bank: write $[n], $FAV[n] or $SYS[n]";
    std::string_view index = token.substr(open + 1, close - open - 1);
    const std::string range = " is out of range (0-" + std::to_string(*maximum) + ")";
    if (index.empty()) return shown + " has no index (the engine reads 0)";
    if (index.size() > 1 && index[0] == '-' && AllDigits(index.substr(1))) return shown + range;
    if (!AllDigits(index)) return shown + ": the index is not a number";
    if (!FitsInt32(index) || std::stoll(std::string(index)) > *maximum) return shown + range;
    return std::nullopt;
}

LintProblem Error(std::string message) {
    return {true, "", std::move(message)};
}

bool IsOperator(std::string_view token) {
    return token == "==" || token == "<" || token == ">";
}

// One operand of a condition: a variable standing alone, or a decimal
// number. The engine takes any token holding "$" for a variable (so
// "($[1]" passes as $[1] but "($FAV[1]" reads the script bank).
std::optional<std::string> OperandProblem(std::string_view token) {
    if (token.find('$') != std::string_view::npos) {
        if (!token.starts_with("$"))
            return "operand " + Quoted(token) + ": write parentheses apart, with blanks";
        std::string_view after;
        if (auto problem = VariableProblem(token, &after)) return problem;
        if (!after.empty()) return "operand " + Quoted(token) + ": text after \"]\"";
        return std::nullopt;
    }
    if (token.empty() || !AllDigits(token))
        return "operand " + Quoted(token) + " is neither a variable nor a number";
    if (!FitsInt32(token)) return "operand " + Quoted(token) + " does not fit 32 bits";
    return std::nullopt;
}

// The operands and operators between "if(" and "){", parentheses left out,
// as the evaluator reduces them: operand (operator operand)...
void CheckReduction(const std::vector<std::string>& list, std::vector<LintProblem>* out) {
    if (list.size() < 3) {
        out->push_back(Error("the condition needs an operand, an operator and an operand"));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i % 2 == 1) {
            if (!IsOperator(list[i]))
                out->push_back(Error("unknown operator " + Quoted(list[i]) +
                                     ": the engine compares with ==, < and >"));
        } else if (auto problem = OperandProblem(list[i])) {
            out->push_back(Error(*problem));
        }
    }
    if (list.size() % 2 == 0)
        out->push_back(Error("the condition ends with an operator: an operand is missing"));
}

}  // namespace

std::vector<LintProblem> CheckStatement(std::span<const std::string> tokens, std::size_t* taken) {
    std::vector<LintProblem> problems;
    const std::string& variable = tokens.front();
    const bool steps =
        variable.find("++", 1) != std::string::npos || variable.find("--", 1) != std::string::npos;
    // An assignment takes the "=" and the value with it, even when it fails
    // (one report per statement).
    *taken = steps ? 1 : std::min<std::size_t>(tokens.size(), 3);
    std::string_view after;
    if (auto problem = VariableProblem(variable, &after)) {
        problems.push_back(Error(*problem));
        return problems;
    }
    if (after == "++" || after == "--") return problems;
    if (!after.empty()) {
        problems.push_back(Error("statement " + Quoted(variable) +
                                 ": after the variable write ++, -- or \" = \" and a number"));
        return problems;
    }
    if (tokens.size() < 3 || tokens[1] != "=") {
        problems.push_back(Error("statement " + Quoted(variable) +
                                 " needs ++, -- or \" = \" and a number on its line"));
        return problems;
    }
    if (tokens[2].empty() || !AllDigits(tokens[2]) || !FitsInt32(tokens[2]))
        problems.push_back(Error("statement " + Quoted(variable) + " = " + Quoted(tokens[2]) +
                                 ": the value must be a number from 0 to 2147483647 (no sign, "
                                 "variable or expression)"));
    return problems;
}

std::vector<LintProblem> CheckCondition(std::span<const std::string> tokens, std::size_t* taken,
                                        bool* opens) {
    std::vector<LintProblem> problems;
    if (tokens.front() != "if(")
        problems.push_back(Error(Quoted(tokens.front()) +
                                 ": the engine ignores what follows \"if(\" in its token; "
                                 "write \"if(\" apart"));
    std::vector<std::string> list;
    int depth = 0;
    bool grouped = false;  // a "(" after the first operand
    *opens = false;
    std::size_t i = 1;
    for (; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == "){") {
            *opens = true;
            ++i;
            break;
        }
        if (token == "(") {
            ++depth;
            grouped = grouped || !list.empty();
        } else if (token == ")") {
            if (--depth < 0) problems.push_back(Error("too many \")\" in the condition"));
        } else {
            list.push_back(token);
        }
    }
    *taken = i;
    if (!*opens) {
        problems.push_back(Error("the condition has no \"){\" on its line"));
        return problems;
    }
    if (depth > 0) problems.push_back(Error("a \"(\" in the condition is never closed"));
    CheckReduction(list, &problems);
    if (grouped && problems.empty())
        problems.push_back({false, "parentheses",
                            "parentheses in a condition do not group: it is read left to right"});
    return problems;
}

}  // namespace advtool
