// Script variables and conditions: the three banks ($[n], $FAV[n], $SYS[n]),
// the statements that change them, the "if(" conditional with its
// left-to-right reduction, and the picture condition "#if".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/SystemData.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCommands.h"

namespace {

constexpr std::string_view kEof = "EOF";

enum class Bank { kScript, kFavour, kSystem };

// One resolved variable: where it lives and how the messages name it.
struct VariableRef {
    Bank bank = Bank::kScript;
    int index = 0;
    std::int32_t* value = nullptr;
};

// A token as messages show it: a line end or an empty token has no text.
std::string Shown(const std::string& token) {
    if (token == "\n") return "(line end)";
    return token.empty() ? "(empty)" : token;
}

Bank BankOf(std::string_view token) {
    if (token.starts_with("$FAV")) return Bank::kFavour;
    if (token.starts_with("$SYS")) return Bank::kSystem;
    return Bank::kScript;
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The decimal value of a text of digits; nullopt past the 32-bit range.
std::optional<std::int32_t> DigitsValue(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Adds delta with the wrap-around of a 32-bit register: a script that counts
// past the top starts again at the bottom instead of overflowing.
std::int32_t Wrapped(std::int32_t value, int delta) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                     static_cast<std::uint32_t>(delta));
}

std::string ChangeLine(Bank bank, int index, std::int32_t before, std::int32_t after) {
    const char* format = bank == Bank::kFavour   ? "好感度変数 : $FAV[%d] (%d) -> (%d)"
                         : bank == Bank::kSystem ? "システム変数 : $SYS[%d] (%d) -> (%d)"
                                                 : "ローカル変数 : $[%d] (%d) -> (%d)";
    char text[128];
    std::snprintf(text, sizeof text, format, index, before, after);
    return platform::Sjis(text);
}

std::string MaximumMessage(Bank bank, int maximum) {
    const char* format =
        bank == Bank::kFavour
            ? "好感度変数番号に指定できる最大値(%d)を超えた数字が使用されています。"
        : bank == Bank::kSystem
            ? "システム変数番号に指定できる最大値(%d)を超えた数字が使用されています。"
            : "スクリプト変数番号に指定できる最大値(%d)を超えた数字が使用されています。";
    char text[192];
    std::snprintf(text, sizeof text, format, maximum);
    return platform::Sjis(text);
}

// Raw result of one comparison: 0 when it holds, 1 when not; nullopt when
// the operator is not one of "==", "<", ">".
std::optional<int> Compare(std::int32_t left, std::string_view op, std::int32_t right) {
    if (op == "==") return left == right ? 0 : 1;
    if (op == "<") return left < right ? 0 : 1;
    if (op == ">") return left > right ? 0 : 1;
    return std::nullopt;
}

// Resolves the variable a token names. Every index that could leave its bank
// (negative, above the bank's maximum, too long for 32 bits) is reported and
// refused; nothing is read or written through it.
bool ResolveVariable(CADV& adv, const std::string& token, VariableRef* out) {
    const std::size_t open = token.find('[', 1);
    if (open == std::string::npos) {
        adv.LogScriptError(platform::Sjis("スクリプト変数に[がありません。"));
        return false;
    }
    const std::size_t close = token.find(']', open + 1);
    if (close == std::string::npos) {
        adv.LogScriptError(platform::Sjis("スクリプト変数に]がありません。"));
        return false;
    }
    const std::string_view text = std::string_view(token).substr(open + 1, close - open - 1);
    const Bank bank = BankOf(token);
    const std::span<std::int32_t> values =
        bank == Bank::kFavour   ? std::span<std::int32_t>(adv.FavourVars)
        : bank == Bank::kSystem ? std::span<std::int32_t>(adv.System.sysVars)
                                : std::span<std::int32_t>(adv.ScriptVars);
    const int maximum = static_cast<int>(values.size()) - 1;
    // A minus sign and digits is a negative index: it gets its own message
    // rather than passing as "not a number".
    if (text.size() > 1 && text[0] == '-' && AllDigits(text.substr(1))) {
        adv.LogScriptError(platform::Sjis("スクリプト変数番号にマイナスの値は指定できません。"));
        return false;
    }
    if (!AllDigits(text)) {
        adv.LogScriptError("script variable index is not a number: " + token);
        return false;
    }
    const std::optional<std::int32_t> index = DigitsValue(text);  // empty text counts as 0
    if (!index || *index > maximum) {
        adv.LogScriptError(MaximumMessage(bank, maximum));
        return false;
    }
    *out = {bank, *index, &values[static_cast<std::size_t>(*index)]};
    return true;
}

// Stores a new value, logs the change line and saves system.dat at once when
// a system variable changed.
void SetVariable(CADV& adv, const VariableRef& ref, std::int32_t value) {
    const std::int32_t before = *ref.value;
    *ref.value = value;
    adv.LogScriptInfo(ChangeLine(ref.bank, ref.index, before, value));
    if (ref.bank == Bank::kSystem)
        save::WriteSystemData(platform::SaveFolder(), adv.System, adv.WindowModeCopy);
}

}  // namespace

// "$[n]++" and "$[n]--" (one token) go on with the turn; "$[n] = value"
// (three tokens) ends it, as does any statement that fails.
void CADV::RunVariableStatement(const std::string& token) {
    EndTurnRequested = true;
    VariableRef ref;
    if (!ResolveVariable(*this, token, &ref)) return;
    if (token.find("++", 1) != std::string::npos) {
        SetVariable(*this, ref, Wrapped(*ref.value, 1));
        EndTurnRequested = false;
        return;
    }
    if (token.find("--", 1) != std::string::npos) {
        SetVariable(*this, ref, Wrapped(*ref.value, -1));
        EndTurnRequested = false;
        return;
    }
    if (const std::string sign = Reader.ReadToken(); sign != "=") {
        LogScriptError("script variable statement needs ++, -- or = after " + token + ": " +
                       Shown(sign));
        return;
    }
    const std::string value = Reader.ReadToken();
    // No expressions, negative literals or copies: the value is a
    // non-negative decimal number that fits 32 bits.
    const std::optional<std::int32_t> number =
        !value.empty() && AllDigits(value) ? DigitsValue(value) : std::nullopt;
    if (!number) {
        LogScriptError("script variable assignment needs a number from 0 to 2147483647: " + token +
                       " = " + Shown(value));
        return;
    }
    SetVariable(*this, ref, *number);
}

namespace {

// The value of one operand of a condition: a variable or a decimal number.
std::optional<std::int32_t> OperandValue(CADV& adv, const std::string& operand) {
    if (operand.find('$') != std::string::npos) {
        VariableRef ref;
        if (!ResolveVariable(adv, operand, &ref)) return std::nullopt;
        return *ref.value;
    }
    if (!AllDigits(operand)) {
        adv.LogScriptError(platform::Sjis("数字以外の文字は使用できません。"));
        return std::nullopt;
    }
    const std::optional<std::int32_t> value = DigitsValue(operand);
    if (!value) adv.LogScriptError("number too large for 32 bits in a condition: " + operand);
    return value;
}

// Reduces the condition left to right: the first three tokens are compared
// and their raw result ("0" holds, "1" not) takes their place until one
// token is left. nullopt when it cannot be reduced (logged).
std::optional<bool> Reduce(CADV& adv, std::vector<std::string> list) {
    // A list of fewer than three tokens, or one that leaves two behind,
    // has no comparison to make.
    auto failed = [&adv]() -> std::optional<bool> {
        adv.LogScriptError(platform::Sjis("式の評価に失敗しました。"));
        return std::nullopt;
    };
    if (list.size() < 3) return failed();
    std::size_t front = 0;  // the list is list[front..]
    while (list.size() - front > 1) {
        if (list.size() - front < 3) return failed();
        const std::optional<std::int32_t> left = OperandValue(adv, list[front]);
        if (!left) return std::nullopt;
        const std::optional<std::int32_t> right = OperandValue(adv, list[front + 2]);
        if (!right) return std::nullopt;
        const std::optional<int> raw = Compare(*left, list[front + 1], *right);
        if (!raw) {
            adv.LogScriptError("unknown comparison in a condition: " + list[front + 1]);
            return std::nullopt;
        }
        front += 2;
        list[front] = std::to_string(*raw);
    }
    return list[front] == "0";
}

// Collects the condition up to "){" (parentheses are counted, not kept).
// nullopt when the script ends first (logged).
std::optional<std::vector<std::string>> CollectCondition(CADV& adv) {
    std::vector<std::string> list;
    int depth = 0;
    for (std::string token = adv.Reader.ReadToken(); token != "){";
         token = adv.Reader.ReadToken()) {
        if (token == kEof) {
            adv.LogScriptError(platform::Sjis("if( に対応する ){ が見つかりません。"));
            return std::nullopt;
        }
        if (token == "(") {
            ++depth;
        } else if (token == ")") {
            if (--depth < 0) adv.LogScriptError(platform::Sjis(")が多すぎます。"));
        } else {
            list.push_back(std::move(token));
        }
    }
    return list;
}

}  // namespace

// "if(": a true condition runs the "if" part in the next frame; a false one
// skips to the first "}else{" (whose "else" part then runs) or "}" (after
// which the script goes on). Nested braces are not counted. Always ends the
// turn.
void CADV::RunConditional(const std::string& /*token*/) {
    app::gLog.Line(1, Reader.GetName(), Reader.GetPosition(), platform::Sjis("if条件分岐"));
    const std::optional<std::vector<std::string>> list = CollectCondition(*this);
    if (!list) return;
    const std::optional<bool> holds = Reduce(*this, *list);
    if (!holds) return;
    if (*holds) {
        ConditionStack.push_back(true);
        LogScriptInfo(platform::Sjis("式の結果(true)"));
        return;
    }
    LogScriptInfo(platform::Sjis("式の結果(false)"));
    for (std::string token = Reader.ReadToken(); token != "}"; token = Reader.ReadToken()) {
        if (token == "}else{") {
            ConditionStack.push_back(false);
            return;
        }
        if (token == kEof) {
            // Stops at the end of the script: the next call meets "EOF" again.
            LogScriptError(platform::Sjis("{に対応する}がありません。"));
            return;
        }
    }
}

// "#if name": the block up to "#endif" runs when the gallery picture of that
// name has been seen, or when the name is not in the gallery list (logged).
// Otherwise it is skipped.
void script::CmdPictureIf(CADV& adv, std::string_view /*command*/) {
    const std::string name = adv.Reader.ReadToken();
    const int cg = adv.GalleryLists.FindCg(name);
    if (cg < 0) {
        app::gLog.Line(
            2, adv.Reader.GetName(), adv.Reader.GetPosition(),
            script::CutMessage(platform::Sjis("フラグのないファイル名です。 : ") + name));
        return;
    }
    if (adv.Gallery.cg[static_cast<std::size_t>(cg)]) return;
    for (std::string token = adv.Reader.ReadToken(); token != "#endif";
         token = adv.Reader.ReadToken()) {
        if (token == kEof) {
            app::gLog.Line(2, adv.Reader.GetName(), adv.Reader.GetPosition(),
                           platform::Sjis("#ifに対応する#endifがありません。"));
            // The skip stops at the end of the script; the turn ends there.
            adv.EndTurnRequested = true;
            return;
        }
    }
}

// An "#endif" met in normal flow closes a block that ran: nothing to do.
void script::CmdPictureEndIf(CADV& /*adv*/, std::string_view /*command*/) {}
