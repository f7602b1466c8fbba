// The interpreter's main loop: reads tokens and runs commands until one of
// them ends the turn, plus the end of the script and the statements of
// variables and conditions.
#include <cstdint>
#include <string>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"
#include "script/CommandTable.h"
#include "script/ScriptArgs.h"

namespace {

void HandleEndOfScript(CADV& adv);
void RunElseSkip(CADV& adv);

constexpr std::string_view kEof = "EOF";
constexpr std::string_view kElse = "}else{";

// The work one call may do before the frame is drawn. A script stretch
// without a turn-ending command (a loop, a jump over many thousands of empty
// lines) would otherwise keep the frame from ever ending. Once either limit
// is reached the call returns with the script where it is: the frame is
// drawn and the next one carries on from there, so the game keeps drawing
// and the stretch still runs to its end. Normal scripts stay far below both:
// a page of commands takes some hundred tokens and a few milliseconds.
// The token limit is CADV::TurnTokenBudget (100 000 tokens taken from the
// reader); the fuzzer lowers it so that a looping input costs little.
constexpr std::uint32_t kTimeBudgetMs = 100;  // clock time spent in the call

// True once the call has used its work budget. The clock is the engine's
// clock, which stands still within a frame in deterministic runs, so there
// only the token count decides and runs stay repeatable.
bool BudgetUsed(const CADV& adv, std::uint64_t firstToken, std::uint32_t startMs) {
    if (adv.Reader.TokensTaken() - firstToken >= adv.TurnTokenBudget) return true;
    return platform::TimeGetTime() - startMs >= kTimeBudgetMs;
}

// Said once per opened script: a loop that yields every frame would
// otherwise log once a frame for as long as it runs.
void LogBudgetYield(CADV& adv) {
    if (!adv.Reader.TakeNote(ScriptReader::Note::kWorkBudget)) return;
    adv.LogScriptError("the script ran " + std::to_string(adv.TurnTokenBudget) + " tokens or " +
                       std::to_string(kTimeBudgetMs) +
                       " ms without ending a turn: the frame is drawn and the script goes on "
                       "in the next one (said once per script)");
}

bool IsSkippedToken(const std::string& token) {
    return token.empty() || token == "\n" || token == "\r";
}

// A word that selects no command; logged without a source.
void LogUnknownWord(const std::string& token) {
    app::gLog.Message(
        2, script::CutMessage(platform::Sjis("そのような命令はありません。(") + token + ")"));
}

}  // namespace

void CADV::LogScriptError(const std::string& message) {
    app::gLog.Line(2, Reader.GetName(), Reader.LineNumber(), script::CutMessage(message));
}

void CADV::LogScriptInfo(const std::string& message) {
    app::gLog.Line(1, Reader.GetName(), Reader.LineNumber(), script::CutMessage(message));
}

void CADV::RecordReadPosition() {
    // A reader that never opened a script has no name to record under.
    if (Reader.GetName().empty()) return;
    ReadText.Record(Reader.GetName(), Reader.LineNumber());
}

void CADV::RunScript() {
    // A fade or wipe that brings the picture in holds the script until it ends.
    if (Effects.cover.active &&
        (Effects.cover.kind == 0 || Effects.cover.kind == 2 || Effects.cover.kind == 4))
        return;

    EndTurnRequested = false;
    const std::uint64_t firstToken = Reader.TokensTaken();
    const std::uint32_t startMs = platform::TimeGetTime();
    for (;;) {
        if (BudgetUsed(*this, firstToken, startMs)) {
            LogBudgetYield(*this);
            return;
        }
        const std::string token = Reader.ReadToken();
        if (token == kEof) {
            HandleEndOfScript(*this);
            return;
        }
        if (!ConditionStack.empty() && token == kElse) {
            RunElseSkip(*this);
            if (EndTurnRequested) return;
            continue;
        }
        if (token.starts_with("if(")) {
            RunConditional(token);
            return;
        }
        if (token.starts_with("$")) {
            // An increment or decrement goes on; an assignment or a failed
            // statement ends the turn.
            RunVariableStatement(token);
            if (EndTurnRequested) return;
            continue;
        }
        const script::CommandEntry* command = script::FindCommand(token);
        if (!command) {
            if (IsSkippedToken(token)) continue;
            // Label lines end up here too: a label the script runs over costs
            // this line and nothing else.
            LogUnknownWord(token);
            continue;
        }
        command->handler(*this, token);
        if (command->turn == script::Turn::kEnds || EndTurnRequested) return;
    }
}

namespace {

void HandleEndOfScript(CADV& adv) {
    // A story script stays on its last picture: every later call reads "EOF"
    // again until the player leaves by the menu.
    if (adv.ScriptOwnerMode != 8 && adv.ScriptOwnerMode != 9) return;
    app::gLog.Line(2, adv.Reader.GetName(), adv.Reader.GetPosition(),
                   platform::Sjis("スクリプトのEOFを検知しました。強制的に復帰します。"));
    // The gallery that started the script is prepared again and entered
    // (the CG gallery for owner 8, the memories gallery for owner 9).
    adv.ReturnToGallery(adv.ScriptOwnerMode);
}

// "}else{" after the "if" part of a true condition: skip the "else" part up
// to the first "}" (nesting is not counted). In both cases the branch is
// over, and the token in hand is not a command word, so it is logged as one
// and the turn goes on.
void RunElseSkip(CADV& adv) {
    std::string token(kElse);
    const bool ifPartRan = adv.ConditionStack.back();
    adv.ConditionStack.pop_back();
    if (ifPartRan) {
        for (token = adv.Reader.ReadToken(); token != "}"; token = adv.Reader.ReadToken()) {
            if (token == kEof) {
                // The branch can never close: say so once and end the turn; the
                // next call meets "EOF" again and ends the script.
                adv.LogScriptError(platform::Sjis("{に対応する}がありません。"));
                adv.EndTurnRequested = true;
                return;
            }
        }
    }
    LogUnknownWord(token);
}

}  // namespace
