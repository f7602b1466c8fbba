/*
 * Turns the remembered window placement to and from "key=value" text, checks it against display
 * bounds, and reads displays and the live window through SDL. ParseWindowPlacement splits the text
 * into trimmed lines and hands each to ParseLine. ParseLine finds the key in kFields, range-checks
 * the number and stores it through Slot, marking that field's index in a seen array shared with
 * the caller. Required fields are checked only after every line is read. DisplayBounds yields the
 * index-ordered rectangles PlacementFits expects, and CurrentPlacement fills a placement from a
 * live window.
 */
#include "platform/WindowPlacement.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>

namespace platform {
namespace {

// Limit on the whole text, checked before any line is split.
constexpr std::size_t kMaxFileSize = 4096;

// A key, its inclusive range and whether it must appear; a field's index in kFields is also its
// index in Slot and in the seen array.
struct Field {
    const char* key;
    int low, high;
    bool required;
};

// Ranges wide enough for any desktop of today, narrow enough that sums of
// position and size never overflow.
constexpr Field kFields[] = {
    {"display", 0, 63, true},    {"x", -100000, 100000, true}, {"y", -100000, 100000, true},
    {"width", 160, 16384, true}, {"height", 120, 16384, true}, {"fullscreen", 0, 1, false},
};

// Maps a kFields index to where its value goes, so the order here must match kFields and field
// must be below std::size(kFields); fullscreen goes to an int because WindowPlacement::fullScreen
// is a bool.
int* Slot(WindowPlacement* p, std::size_t field, int* fullScreen) {
    int* slots[] = {&p->display, &p->x, &p->y, &p->width, &p->height, fullScreen};
    return slots[field];
}

// '\r' is stripped only from the end, so lines of a file with CRLF endings parse like LF ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Returns false so bool callers can return it directly; callers returning an optional ignore the
// result.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// One "key=value" line into the placement.
bool ParseLine(std::string_view line, WindowPlacement* p, int* fullScreen, bool* seen,
               std::string* why) {
    // Splits at the first '=', so "x=1=2" gives the value "1=2", which then fails as not a number.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Fail(why, "a line without \"=\"");
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view text = Trim(line.substr(eq + 1));
    // A key that matches no field falls through the whole loop and the line is accepted unread.
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        if (key != f.key) continue;
        // A repeat is refused even when it gives the same value.
        if (seen[i]) return Fail(why, std::string(key) + " given twice");
        long long value = 0;
        // Parsed as long long so that a value too big for int still gets the range message; only a
        // value beyond long long, or one with a leading '+', counts as not a number.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole value must be consumed: "800px" stops at "px" and is refused.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            return Fail(why, std::string(key) + ": \"" + std::string(text) + "\" is not a number");
        // For example width=100 is refused as outside 160..16384.
        if (value < f.low || value > f.high)
            return Fail(why, std::string(key) + ": " + std::string(text) + " is outside " +
                                 std::to_string(f.low) + ".." + std::to_string(f.high));
        *Slot(p, i, fullScreen) = static_cast<int>(value);
        seen[i] = true;
    }
    return true;
}

}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text, std::string* why) {
    if (text.size() > kMaxFileSize) {
        Fail(why, "longer than " + std::to_string(kMaxFileSize) + " bytes");
        return std::nullopt;
    }
    WindowPlacement p;
    int fullScreen = 0;
    // seen[i] belongs to kFields[i]; ParseLine sets it and the check below reads it.
    bool seen[std::size(kFields)] = {};
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        // Drops the line and its '\n'; a last line without one takes the rest of the text.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // '#' marks a comment only as the first character after leading blanks.
        if (line.empty() || line.front() == '#') continue;
        if (!ParseLine(line, &p, &fullScreen, seen, why)) return std::nullopt;
    }
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (kFields[i].required && !seen[i]) {
            Fail(why, std::string(kFields[i].key) + " is missing");
            return std::nullopt;
        }
    }
    // With no fullscreen line the int stays 0, so the flag is false.
    p.fullScreen = fullScreen != 0;
    return p;
}

// Values are written unchecked, one per kFields key; the parser skips the leading '#' line, so a
// placement within the field ranges reads back equal.
std::string FormatWindowPlacement(const WindowPlacement& p) {
    return "# advplay's window: size, position and display of the last run\n"
           "display=" +
           std::to_string(p.display) + "\nx=" + std::to_string(p.x) + "\ny=" + std::to_string(p.y) +
           "\nwidth=" + std::to_string(p.width) + "\nheight=" + std::to_string(p.height) +
           "\nfullscreen=" + std::to_string(p.fullScreen ? 1 : 0) + "\n";
}

bool PlacementFits(const WindowPlacement& p, const std::vector<Rect>& displays, std::string* why) {
    if (p.display < 0 || static_cast<std::size_t>(p.display) >= displays.size())
        return Fail(why, "display " + std::to_string(p.display) + " is not there (" +
                             std::to_string(displays.size()) + " displays)");
    const Rect& d = displays[static_cast<std::size_t>(p.display)];
    // The top-left corner must lie in the half-open display rectangle: x equal to d.x + d.w is
    // already off it.
    if (p.x < d.x || p.y < d.y || p.x >= d.x + d.w || p.y >= d.y + d.h)
        return Fail(why, "the position is off display " + std::to_string(p.display));
    if (p.width > d.w || p.height > d.h)
        return Fail(why, "the window is larger than display " + std::to_string(p.display));
    // Enough of the window's top must show to take hold of it: a corner in
    // the display's last pixels would leave it out of reach.
    constexpr int kGrabWidth = 100, kGrabHeight = 40;
    // The part of the window's top edge that lies on the display. Example: display at 0,0 sized
    // 1920x1080 with x 1850 and width 800 gives min(2650, 1920) - 1850 = 70, below min(800, 100) =
    // 100, so the placement fails.
    const int shownWidth = std::min(p.x + p.width, d.x + d.w) - p.x;
    const int shownHeight = std::min(p.y + p.height, d.y + d.h) - p.y;
    if (shownWidth < std::min(p.width, kGrabWidth) || shownHeight < std::min(p.height, kGrabHeight))
        return Fail(why, "too little of the window would show on display " +
                             std::to_string(p.display) + " to take hold of it");
    return true;
}

std::vector<Rect> DisplayBounds() {
    std::vector<Rect> displays;
    // A negative count on error runs no loop and gives an empty list, on which every placement
    // fails PlacementFits.
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        // A display whose bounds cannot be read still takes its slot as an all-zero rectangle,
        // keeping later indexes right; no placement fits on it, since any x is either below 0 or
        // at least 0.
        if (SDL_GetDisplayBounds(i, &r) != 0) r = SDL_Rect{};
        displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

WindowPlacement CurrentPlacement(SDL_Window* window, bool fullScreen,
                                 const WindowPlacement& windowed) {
    WindowPlacement p = windowed;
    // Without a window, windowed comes back whole, its fullScreen flag included.
    if (!window) return p;
    const int display = SDL_GetWindowDisplayIndex(window);
    // A negative index means SDL could not tell, and the display of windowed is kept.
    if (display >= 0) p.display = display;
    p.fullScreen = fullScreen;
    if (!fullScreen) {
        SDL_GetWindowPosition(window, &p.x, &p.y);
        SDL_GetWindowSize(window, &p.width, &p.height);
    }
    return p;
}

}  // namespace platform
