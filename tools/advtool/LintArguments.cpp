// The argument table of advtool lint. Each row mirrors the handler of its
// command: how it cuts the argument token (not at all, at the first comma,
// at every comma), how many values it needs, and what each value must be.
// Values are read with the engine's own helpers (ParseInt, SlotIndex,
// SlotMask, the direction words) and ranges come from the engine's own
// constants, so the checker and the engine cannot drift apart. Where the
// engine takes a bad value without a word (a number with other text after
// it, a volume it clamps, a layer that is never drawn), lint reports it too.
#include "advtool/LintArguments.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

#include "audio/SoundChannels.h"
#include "platform/Sjis.h"
#include "save/GalleryData.h"
#include "scene/CharacterAnimation.h"
#include "scene/SceneState.h"
#include "script/CommandTable.h"
#include "script/ScriptArgs.h"

namespace advtool {
namespace {

enum class Kind {
    kNumber,     // a decimal number within [low, high]
    kSlot,       // "A", "B", "C"
    kSlots,      // a slot or "AB", "AC", "BC", "ABC"
    kScrollWay,  // "up", "down", "left", "right"
    kSlideWay,   // "top", "bottom", "left", "right"
    kQuakeWay,   // "ver", "hor"
    kShowHide,   // "show", "hide"
    kOnOff,      // "on", "off"
    kFile,       // a file name in a folder
    kText,       // anything (labels and scripts are followed by the walker)
};

struct Value {
    const char* label;  // how the argument's form names it
    Kind kind;
    int low = INT_MIN;
    int high = INT_MAX;
    const char* folder = nullptr;
    const char* what = nullptr;
};

// How the handler cuts its argument token.
enum class Cut {
    kWhole,       // the token is the one value
    kFirstComma,  // at the first comma, as often as needed; the last value takes the rest
    kCommas,      // at every comma (values beyond the row's are ignored by the engine)
};

struct Rule {
    std::string_view word;
    Cut cut;
    std::vector<Value> values;  // none: the command reads no argument
    std::size_t needed = 0;     // values the engine needs; 0: all of them
};

constexpr int kChannels = kEffectChannels;
constexpr int kMemories = std::tuple_size_v<decltype(save::GalleryData::memories)>;

Value Number(const char* label) {
    return {label, Kind::kNumber};
}
Value Range(const char* label, int low, int high) {
    return {label, Kind::kNumber, low, high};
}
Value Word(const char* label, Kind kind) {
    return {label, kind};
}
Value File(const char* folder, const char* what) {
    return {"file", Kind::kFile, INT_MIN, INT_MAX, folder, what};
}
Value Slot() {
    return {"slot", Kind::kSlot};
}
Value Channel() {
    return Range("channel", 0, kChannels - 1);
}

const std::vector<Rule>& Rules() {
    using enum Cut;
    static const std::vector<Rule> rules = {
        // Flow and system.
        {"@rollback_off", kWhole, {}},
        {"@rollback_on", kWhole, {}},
        {"@ending_start", kWhole, {}},
        {"@exit", kWhole, {}},
        {"@OMOIDE_FLAG_SET", kWhole, {Range("memory", 1, kMemories)}},
        {"@keywait", kWhole, {}},
        {"@wait", kWhole, {Number("time")}},
        {"@load", kWhole, {Word("script", Kind::kText)}},
        {"@jump", kWhole, {Word("label", Kind::kText)}},
        {"@QUIT_TO_OP", kWhole, {}},
        {"@SET_COMMENT", kWhole, {Word("comment", Kind::kText)}},
        {"#if", kWhole, {Word("picture", Kind::kText)}},
        {"#endif", kWhole, {}},
        {"#cg_quit", kWhole, {}},
        // Text and message window.
        {"@textwindow_fast", kWhole, {Word("show|hide", Kind::kShowHide)}},
        {"@textwindow_fx1", kWhole, {Word("show|hide", Kind::kShowHide)}},
        {"@textwindow_fx2", kWhole, {Word("show|hide", Kind::kShowHide)}},
        {"@textwindow", kWhole, {Word("show|hide", Kind::kShowHide)}},
        {"@text_cls", kWhole, {}},
        {"@font_load", kWhole, {File("textbox\\", "glyph table")}},
        {"@charname_window", kWhole, {Word("show|hide", Kind::kShowHide)}},
        {"@text_clear", kWhole, {}},
        // Background and characters.
        {"@bg_load", kWhole, {File("BG\\", "picture")}},
        {"@bg_change", kWhole, {Number("time")}},
        {"@bg_scroll", kFirstComma, {Word("direction", Kind::kScrollWay), Number("time")}},
        {"@bg_sync", kWhole, {}},
        {"@bg_wipe3", kWhole, {Number("time")}},
        {"@bg_raster",
         kCommas,
         {Number("frequency"), Number("growth"), Number("time"), Number("number")}},
        {"@chr_raster",
         kCommas,
         {Number("frequency"), Number("growth"), Number("time"), Number("number")}},
        {"@all_raster",
         kCommas,
         {Number("frequency"), Number("growth"), Number("time"), Number("number")}},
        {"@chr_load", kFirstComma, {Slot(), File("CHR\\", "picture")}},
        {"@chr_change", kCommas, {Slot(), Range("time", 0, INT_MAX)}},
        {"@chr_slide_in",
         kCommas,
         {Slot(), Word("from", Kind::kSlideWay), Range("position", 0, kChrPositions - 1),
          Number("speed")}},
        {"@chr_slide_out", kCommas, {Slot(), Word("to", Kind::kSlideWay), Number("speed")}},
        {"@chr_turn", kCommas, {Word("slots", Kind::kSlots), Number("time")}},
        {"@chr_move", kCommas, {Slot(), Range("position", 0, kChrPositions - 1), Number("speed")}},
        {"@chr_setpos", kCommas, {Slot(), Range("position", 0, kChrPositions - 1)}},
        {"@chr_show", kCommas, {Slot()}},
        {"@chr_hide", kCommas, {Slot()}},
        {"@chr_fade_in", kCommas, {Word("slots", Kind::kSlots), Number("time")}},
        {"@chr_fade_out", kCommas, {Word("slots", Kind::kSlots), Number("time")}},
        {"@chr_swap_screen", kWhole, {Slot()}},
        {"@chr_shadow", kCommas, {Slot(), Word("on|off", Kind::kOnOff)}},
        {"@shadow", kWhole, {Word("word", Kind::kText)}},
        // Animation: a negative pattern is the end marker.
        {"@anime_init", kWhole, {}},
        {"@anime_set",
         kFirstComma,
         {Range("step", 0, ChrAnime::kSteps - 1),
          Range("pattern", INT_MIN, scene::kAnimeFrames - 1), Number("wait")},
         2},
        {"@anime_start", kWhole, {}},
        {"@anime_pause", kWhole, {}},
        {"@anime_play", kWhole, {}},
        {"@anime_stop", kWhole, {}},
        {"@anime_load",
         kFirstComma,
         {Range("frame", 0, scene::kAnimeFrames - 1), File("CHR\\", "picture")}},
        // Screen effects.
        {"@effect_quake", kFirstComma, {Word("ver|hor", Kind::kQuakeWay), Number("time")}},
        {"@effect_white_out", kWhole, {Number("time")}},
        {"@effect_white_in", kWhole, {Number("time")}},
        {"@effect_black_out", kWhole, {Number("time")}},
        {"@effect_black_in", kWhole, {Number("time")}},
        {"@effect_wipe3_out", kWhole, {Number("time")}},
        {"@effect_wipe3_in", kWhole, {Number("time")}},
        {"@effect_page_out", kWhole, {Number("time")}},
        {"@effect_page_in", kWhole, {Number("time")}},
        // Sound: a volume beyond 0-100 is clamped, a fade type beyond 0-2
        // keeps the last fade's speed, a stop value beyond 0-3 does nothing.
        {"@se_load", kFirstComma, {Channel(), File("SOUND\\SE\\", "sound")}},
        {"@se_play", kWhole, {Channel()}},
        {"@se_loop", kWhole, {Channel()}},
        {"@se_stop", kWhole, {Channel()}},
        {"@se_volume", kFirstComma, {Channel(), Range("volume", 0, 100)}},
        {"@se_fade_out", kFirstComma, {Channel(), Range("type", 0, 2)}},
        {"@bgm_play", kWhole, {File("SOUND\\BGM\\", "music")}},
        {"@bgm_stop", kWhole, {Range("n", 0, 3)}},
        // Movies: layer 0 is drawn under the characters and 1 over them;
        // blend modes are normal, shadow and additive.
        {"@movie_load", kWhole, {File("MOVIE\\", "movie")}},
        {"@movie_play", kWhole, {}},
        {"@movie_stop", kWhole, {}},
        {"@movie_layer", kWhole, {Range("layer", 0, 1)}},
        {"@movie_blendmode", kWhole, {Range("mode", 0, 2)}},
    };
    return rules;
}

const Rule* FindRule(std::string_view word) {
    for (const Rule& rule : Rules())
        if (rule.word == word) return &rule;
    return nullptr;
}

// The argument's form as the messages show it: "slot,file".
std::string Form(const Rule& rule) {
    std::string form;
    for (const Value& value : rule.values)
        form += (form.empty() ? "" : ",") + std::string(value.label);
    return form;
}

std::vector<std::string> CutToken(const Rule& rule, std::string_view token) {
    if (rule.cut == Cut::kWhole) return {std::string(token)};
    if (rule.cut == Cut::kCommas) return script::SplitAtCommas(token);
    std::vector<std::string> values;
    std::string rest(token);
    while (values.size() + 1 < rule.values.size()) {
        std::string first, after;
        if (!script::SplitFirstComma(rest, &first, &after)) break;
        values.push_back(std::move(first));
        rest = std::move(after);
    }
    values.push_back(std::move(rest));
    return values;
}

// A number as the engine reads it, when the text is nothing but an optional
// sign and digits; the engine's reading of anything else is a silent guess.
std::optional<int> WholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return script::ParseInt(text);
}

std::string RangeText(const Value& value) {
    if (value.low == INT_MIN) return "at most " + std::to_string(value.high);
    if (value.high == INT_MAX) return "at least " + std::to_string(value.low);
    return std::to_string(value.low) + "-" + std::to_string(value.high);
}

// What is wrong with one value, or nothing.
std::optional<std::string> ValueProblem(const Value& value, const std::string& text) {
    const std::string shown = "\"" + platform::Utf8(text) + "\"";
    switch (value.kind) {
        case Kind::kNumber: {
            const std::optional<int> number = WholeNumber(text);
            if (!number) return shown + " is not a number";
            if (*number < value.low || *number > value.high)
                return shown + " is out of range (" + RangeText(value) + ")";
            return std::nullopt;
        }
        case Kind::kSlot:
            if (script::SlotIndex(text) < 0) return shown + " is not a slot (A, B or C)";
            return std::nullopt;
        case Kind::kSlots:
            if (script::SlotMask(text) == 0)
                return shown + " is not a slot (A, B, C, AB, AC, BC, ABC)";
            return std::nullopt;
        case Kind::kScrollWay:
            if (script::ScrollDirection(text) < 0)
                return shown + " is not a direction (up, down, left, right)";
            return std::nullopt;
        case Kind::kSlideWay:
            if (script::SlideDirection(text) < 0)
                return shown + " is not a direction (top, bottom, left, right)";
            return std::nullopt;
        case Kind::kQuakeWay:
            if (text != "ver" && text != "hor") return shown + " is not \"ver\" or \"hor\"";
            return std::nullopt;
        case Kind::kShowHide:
            if (text != "show" && text != "hide") return shown + " is not \"show\" or \"hide\"";
            return std::nullopt;
        case Kind::kOnOff:
            if (text != "on" && text != "off") return shown + " is not \"on\" or \"off\"";
            return std::nullopt;
        case Kind::kFile:
            if (text.empty()) return std::string("no file named");
            return std::nullopt;
        case Kind::kText:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

ArgumentCheck CheckArguments(std::string_view word, std::span<const std::string> rest) {
    ArgumentCheck check;
    const Rule* rule = FindRule(word);
    if (!rule) return check;
    check.known = true;
    if (rule->values.empty()) return check;
    check.taken = 1;
    const std::string command(word);
    // Without a token on the line the handler reads the line end as its
    // argument.
    if (rest.empty()) {
        check.taken = 0;
        check.problems.push_back(
            {true, "", "\"" + platform::Utf8(command) + "\" needs an argument: " + Form(*rule)});
        return check;
    }
    const std::string& token = rest.front();
    const std::string quoted = "\"" + platform::Utf8(command + " " + token) + "\": ";
    const std::vector<std::string> values = CutToken(*rule, token);
    const std::size_t needed = rule->needed ? rule->needed : rule->values.size();
    if (values.size() < needed || values.size() > rule->values.size()) {
        check.problems.push_back({true, "", quoted + "the argument must be " + Form(*rule)});
        return check;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Value& value = rule->values[i];
        if (auto problem = ValueProblem(value, values[i])) {
            check.problems.push_back({true, "", quoted + *problem});
            continue;
        }
        if (value.kind == Kind::kFile) check.files.push_back({value.folder, values[i], value.what});
    }
    return check;
}

std::vector<std::string_view> CommandsWithoutRule() {
    std::vector<std::string_view> missing;
    for (const script::CommandEntry& entry : script::Commands()) {
        const std::string_view w = entry.word;
        if (w == script::kTextPageMarker || w == "@def_text" || w == "@select" ||
            w == "@battle_select")
            continue;
        if (!FindRule(w)) missing.push_back(w);
    }
    return missing;
}

}  // namespace advtool
