/*
 * Parses a text input script into InputEvent records and plays them into an InputRoute frame by
 * frame. LoadInputScript reads a regular file and passes its text to ParseInputScript, which
 * splits it into lines for ParseInputLine; that reads the frame and event word and dispatches
 * through ParseArgs to the key, point and pad parsers, each filling its fields or a reason.
 * ScriptedInput sorts the events by frame, and BeginFrame, called once per frame, first sends the
 * releases owed by the one-frame events (key, click, rclick, pad), then applies every event now
 * due. Apply routes input at once, but only queues expose and resize for the caller to take, and
 * keeps the scripted pointer.
 */
#include "harness/ScriptedInput.h"

#include <algorithm>
#include <charconv>

#include "harness/InputRoute.h"
#include "harness/KeyNames.h"
#include "input/PadInput.h"
#include "platform/GameFiles.h"

namespace harness {
namespace pad = input::pad;
namespace {

// Apply schedules a release at frame + 1, so the cap of 1000000000 keeps that sum (1000000001)
// inside int.
constexpr long long kMaxFrame = 1000000000;
constexpr long long kMaxCoordinate = 100000;  // logical pixels, far outside the picture allowed
constexpr long long kMaxNotches = 1000;
constexpr long long kMaxWindowSide = 16384;  // pixels

// A newline is not blank because ParseInputScript has already split on it; '\r' is, so lines
// ending in CRLF parse the same.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next blank-separated word off the front of s.
std::string_view NextWord(std::string_view* s) {
    *s = Trim(*s);
    std::size_t end = 0;
    while (end < s->size() && !IsBlank((*s)[end])) ++end;
    std::string_view word = s->substr(0, end);
    s->remove_prefix(end);
    return word;
}

// Succeeds only when the whole text is one decimal number in [min, max]; *out is written only
// then. "12x" stops at 'x', so p misses the end and it fails; "" and a leading '+' fail too.
// Parsing into long long first means a huge value fails the range check instead of wrapping in
// int.
bool ToNumber(std::string_view text, long long min, long long max, int* out) {
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < min || v > max)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseKey(std::string_view event, std::string_view rest, InputEvent* out, std::string* reason) {
    // The whole trimmed rest is the name, inner spaces included, so "key left shift" looks up
    // "left shift".
    std::string_view name = Trim(rest);
    if (name.empty()) {
        *reason = std::string(event) + " needs a key name";
        return false;
    }
    // A result of 0 is taken as no such key.
    out->key = GameKeyFromName(name);
    if (out->key == 0) {
        *reason = "unknown key name '" + std::string(name) + "'";
        return false;
    }
    return true;
}

bool ParsePoint(std::string_view event, std::string_view rest, InputEvent* out,
                std::string* reason) {
    // A missing word comes back empty and fails ToNumber, so "move 5" gets the same X Y reason as
    // "move a b".
    std::string_view xs = NextWord(&rest), ys = NextWord(&rest);
    if (!ToNumber(xs, -kMaxCoordinate, kMaxCoordinate, &out->x) ||
        !ToNumber(ys, -kMaxCoordinate, kMaxCoordinate, &out->y)) {
        *reason = std::string(event) + " needs X Y, whole numbers from -100000 to 100000";
        return false;
    }
    if (!Trim(rest).empty()) {
        *reason = "unexpected text after " + std::string(event) + " X Y";
        return false;
    }
    return true;
}

// One word and nothing after it.
bool OnlyWord(std::string_view rest, std::string_view* word) {
    *word = NextWord(&rest);
    return Trim(rest).empty();
}

// pad BUTTON, padhold BUTTON on|off (a trigger counts as a button there),
// padaxis AXIS VALUE.
bool ParsePad(std::string_view event, std::string_view rest, InputEvent* out, std::string* reason) {
    using Kind = InputEvent::Kind;
    std::string_view name = NextWord(&rest);
    // Looked up before the event is known; for a padhold of a trigger this stays -1, so the test
    // below has to accept the trigger separately.
    out->padButton = input::PadButtonFromName(name);
    if (event == "padaxis") {
        out->kind = Kind::PadAxis;
        out->padAxis = input::PadAxisFromName(name);
        std::string_view value = NextWord(&rest);
        if (out->padAxis < 0 || !ToNumber(value, pad::kAxisMin, pad::kAxisMax, &out->padValue) ||
            !Trim(rest).empty()) {
            *reason =
                "padaxis needs an axis (leftx, lefty, rightx, righty, lefttrigger, "
                "righttrigger) and a value from -32768 to 32767";
            return false;
        }
        return true;
    }
    if (event == "pad") {
        out->kind = Kind::Pad;
        if (out->padButton < 0 || !Trim(rest).empty()) {
            *reason = "pad needs one button name, not '" + std::string(name) + "'";
            return false;
        }
        return true;
    }
    out->kind = Kind::PadHold;
    const int axis = input::PadAxisFromName(name);
    const bool trigger = axis == pad::LeftTrigger || axis == pad::RightTrigger;
    std::string_view state;
    if ((out->padButton < 0 && !trigger) || !OnlyWord(rest, &state) ||
        (state != "on" && state != "off")) {
        *reason = "padhold needs a button or trigger name and on or off";
        return false;
    }
    // For a button hold padAxis stays -1 from the fresh InputEvent, which is how Apply tells the
    // two cases apart.
    if (trigger) out->padAxis = axis;
    out->on = state == "on";
    return true;
}

bool ParseArgs(std::string_view event, std::string_view rest, InputEvent* out,
               std::string* reason) {
    using Kind = InputEvent::Kind;
    std::string_view word;
    if (event == "key" || event == "keydown" || event == "keyup") {
        out->kind = event == "key" ? Kind::Key : event == "keydown" ? Kind::KeyDown : Kind::KeyUp;
        return ParseKey(event, rest, out, reason);
    }
    if (event == "move" || event == "click" || event == "rclick") {
        out->kind = event == "move"    ? Kind::Move
                    : event == "click" ? Kind::Click
                                       : Kind::RightClick;
        return ParsePoint(event, rest, out, reason);
    }
    if (event == "mousedown" || event == "mouseup") {
        out->kind = event == "mousedown" ? Kind::MouseDown : Kind::MouseUp;
        bool one = OnlyWord(rest, &word);
        // A missing or unknown word gives -1, which is rejected just below together with any
        // trailing text.
        out->button = word == "left" ? 0 : word == "right" ? 1 : word == "middle" ? 2 : -1;
        if (!one || out->button < 0) {
            *reason = std::string(event) + " takes left, right or middle";
            return false;
        }
        return true;
    }
    if (event == "wheel") {
        out->kind = Kind::Wheel;
        // 0 is inside the range but refused by its own test.
        if (!OnlyWord(rest, &word) || !ToNumber(word, -kMaxNotches, kMaxNotches, &out->amount) ||
            out->amount == 0) {
            *reason = "wheel takes a number of notches from -1000 to 1000, not 0";
            return false;
        }
        return true;
    }
    if (event == "focus") {
        out->kind = Kind::Focus;
        if (!OnlyWord(rest, &word) || (word != "on" && word != "off")) {
            *reason = "focus takes on or off";
            return false;
        }
        out->on = word == "on";
        return true;
    }
    if (event == "pad" || event == "padhold" || event == "padaxis")
        return ParsePad(event, rest, out, reason);
    if (event == "quit" || event == "expose") {
        out->kind = event == "quit" ? Kind::Quit : Kind::Expose;
        if (!Trim(rest).empty()) {
            *reason = std::string(event) + " takes no value";
            return false;
        }
        return true;
    }
    if (event == "resize") {
        out->kind = Kind::Resize;
        std::string_view w = NextWord(&rest), h = NextWord(&rest);
        if (!ToNumber(w, 1, kMaxWindowSide, &out->x) || !ToNumber(h, 1, kMaxWindowSide, &out->y) ||
            !Trim(rest).empty()) {
            *reason = "resize needs W H, whole numbers from 1 to 16384";
            return false;
        }
        return true;
    }
    *reason = "unknown event '" + std::string(event) + "'";
    return false;
}

}  // namespace

bool ParseInputLine(std::string_view line, InputEvent* out, bool* isEvent, std::string* reason) {
    *isEvent = false;
    std::string_view rest = Trim(line);
    // '#' counts only as the first non-blank character: "5 key a # note" makes "a # note" the key
    // name and fails as unknown.
    if (rest.empty() || rest.front() == '#') return true;
    *out = InputEvent{};
    std::string_view frame = NextWord(&rest);
    // Frames start at 1, so 0, negatives and any non-numeric first word are rejected here.
    if (!ToNumber(frame, 1, kMaxFrame, &out->frame)) {
        *reason = "the frame must be a whole number from 1 to 1000000000, not '" +
                  std::string(frame) + "'";
        return false;
    }
    std::string_view event = NextWord(&rest);
    if (event.empty()) {
        *reason = "an event must follow the frame";
        return false;
    }
    if (!ParseArgs(event, rest, out, reason)) return false;
    *isEvent = true;
    return true;
}

bool ParseInputScript(std::string_view text, std::string_view name, std::vector<InputEvent>* out,
                      std::string* error) {
    out->clear();
    int lineNumber = 0;
    while (!text.empty()) {
        // On a last line without '\n', find gives npos, substr takes the rest and the whole text
        // is dropped, which ends the loop; a final '\n' leaves text empty, so no extra empty line
        // is read.
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted for blank and comment lines too, so the number in an error matches the line in
        // the file.
        ++lineNumber;
        InputEvent event;
        bool isEvent = false;
        std::string reason;
        // The first bad line stops parsing; *out keeps the events read before it.
        if (!ParseInputLine(line, &event, &isEvent, &reason)) {
            *error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
        if (isEvent) out->push_back(event);
    }
    return true;
}

bool LoadInputScript(const std::filesystem::path& path, std::vector<InputEvent>* out,
                     std::string* error) {
    // Only a regular file is read: a FIFO or device would stall start-up.
    // Millions of input lines; a file larger than this is a mistake.
    constexpr std::uint64_t kMaxInputScriptBytes = 64 * 1024 * 1024;
    platform::FileRead file = platform::ReadRegularFile(path, kMaxInputScriptBytes);
    if (file.status != platform::FileStatus::Ok) {
        *error = "cannot read the input file " + path.string() + ": " + file.why;
        return false;
    }
    // A view over the file's bytes with no copy; ParseInputScript copies each event into *out, so
    // nothing refers to the buffer after it returns.
    std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    return ParseInputScript(text, path.string(), out, error);
}

// The sort is stable, so lines "5 keyup a", "3 key a", "5 keydown b" play as 3 key a, then 5 keyup
// a before 5 keydown b.
ScriptedInput::ScriptedInput(std::vector<InputEvent> events) : events_(std::move(events)) {
    // Lines may come in any order; events of one frame keep theirs.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
}

void ScriptedInput::BeginFrame(int frame, InputRoute& route) {
    route.frame = frame;
    // Releases not yet due are gathered here and replace the list after the loop, so nothing is
    // erased from releases_ while it is being walked.
    std::vector<Release> later;
    for (const Release& r : releases_) {
        // Every release due at or before this frame is sent, even when frames were skipped in
        // between.
        if (r.dueFrame > frame) {
            later.push_back(r);
        } else if (r.what == Release::What::Key) {
            route.Key(r.code, false);
        } else if (r.what == Release::What::MouseButton) {
            route.MouseButton(r.code, false);
        } else {
            route.PadButton(r.code, false);
        }
    }
    releases_ = std::move(later);
    while (next_ < events_.size() && events_[next_].frame <= frame) Apply(events_[next_++], route);
}

void ScriptedInput::Apply(const InputEvent& e, InputRoute& route) {
    using Kind = InputEvent::Kind;
    // An event applied late still owes its release at its own frame + 1: one from frame 4 applied
    // at 6 has due frame 5, so it is released at the next BeginFrame.
    const int nextFrame = e.frame + 1;
    switch (e.kind) {
        case Kind::Key:
            route.Key(e.key, true);
            releases_.push_back({nextFrame, Release::What::Key, e.key});
            break;
        case Kind::KeyDown:
            route.Key(e.key, true);
            break;
        case Kind::KeyUp:
            route.Key(e.key, false);
            break;
        case Kind::Move:
            x_ = e.x;
            y_ = e.y;
            break;
        case Kind::Click:
        case Kind::RightClick: {
            x_ = e.x;
            y_ = e.y;
            // The same numbering as InputEvent::button: 0 left, 1 right.
            int button = e.kind == Kind::Click ? 0 : 1;
            route.MouseButton(button, true);
            releases_.push_back({nextFrame, Release::What::MouseButton, button});
            break;
        }
        case Kind::MouseDown:
            route.MouseButton(e.button, true);
            break;
        case Kind::MouseUp:
            route.MouseButton(e.button, false);
            break;
        case Kind::Wheel:
            route.Wheel(e.amount);
            break;
        case Kind::Focus:
            route.Focus(e.on);
            break;
        case Kind::Quit:
            route.Close();
            break;
        case Kind::Pad:
            route.PadButton(e.padButton, true);
            releases_.push_back({nextFrame, Release::What::PadButton, e.padButton});
            break;
        case Kind::PadHold:
            if (e.padAxis >= 0) {
                // A trigger hold is all or nothing: kAxisMax when on, 0 when off.
                route.PadAxis(e.padAxis, e.on ? pad::kAxisMax : 0);
            } else {
                route.PadButton(e.padButton, e.on);
            }
            break;
        case Kind::PadAxis:
            route.PadAxis(e.padAxis, e.padValue);
            break;
        case Kind::Expose:
            // Expose and resize only go into windowChanges_ here; TakeWindowChanges hands them to
            // the main loop, which has the window make the change.
            windowChanges_.push_back({ScriptedWindowChange::What::Expose, 0, 0});
            break;
        case Kind::Resize:
            windowChanges_.push_back({ScriptedWindowChange::What::Resize, e.x, e.y});
            break;
    }
}

}  // namespace harness
