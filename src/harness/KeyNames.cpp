/*
 * Maps between key names and game key codes through the platform's scancode lookup: a name becomes
 * a scancode, then a game key code. GameKeyFromName parses scripted input, trying the name as
 * written and then without blanks. KeyNameOfGameKey goes the other way through a table built once
 * from kNames with that same lookup, so what the recorder writes and what the parser reads agree.
 */
#include "harness/KeyNames.h"

#include <array>
#include <string>

#include "platform/KeyCodes.h"

namespace harness {
namespace {

// The SDL name of every key that has a game code.
constexpr const char* kNames[] = {
    "Escape",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "0",
    "-",
    "=",
    "Backspace",
    "Tab",
    "Q",
    "W",
    "E",
    "R",
    "T",
    "Y",
    "U",
    "I",
    "O",
    "P",
    "[",
    "]",
    "Return",
    "Left Ctrl",
    "A",
    "S",
    "D",
    "F",
    "G",
    "H",
    "J",
    "K",
    "L",
    ";",
    "'",
    "`",
    "Left Shift",
    "\\",
    "Z",
    "X",
    "C",
    "V",
    "B",
    "N",
    "M",
    ",",
    ".",
    "/",
    "Right Shift",
    "Keypad *",
    "Left Alt",
    "Space",
    "CapsLock",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "Numlock",
    "ScrollLock",
    "Keypad 7",
    "Keypad 8",
    "Keypad 9",
    "Keypad -",
    "Keypad 4",
    "Keypad 5",
    "Keypad 6",
    "Keypad +",
    "Keypad 1",
    "Keypad 2",
    "Keypad 3",
    "Keypad 0",
    "Keypad .",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "Keypad =",
    "AudioPrev",
    "AudioNext",
    "Keypad Enter",
    "Right Ctrl",
    "Mute",
    "AudioPlay",
    "AudioStop",
    "VolumeDown",
    "VolumeUp",
    "AC Home",
    "Keypad ,",
    "Keypad /",
    "PrintScreen",
    "Right Alt",
    "Pause",
    "Home",
    "Up",
    "PageUp",
    "Left",
    "Right",
    "End",
    "Down",
    "PageDown",
    "Insert",
    "Delete",
    "Left GUI",
    "Right GUI",
    "Application",
    "Power",
    "Sleep",
    "AC Search",
    "AC Bookmarks",
    "AC Refresh",
    "AC Stop",
    "AC Forward",
    "AC Back",
    "Computer",
    "Mail",
    "MediaSelect",
};

int GameKeyOfExactName(const std::string& name) {
    int scancode = platform::ScancodeFromName(name.c_str());
    // A negative scancode means an unknown name, and 0 then stands for no key.
    return scancode < 0 ? 0 : platform::GameKeyFromScancode(scancode);
}

}  // namespace

int GameKeyFromName(std::string_view name) {
    if (name.empty()) return 0;
    std::string text(name);
    // A non-zero code from the name as written wins.
    if (int code = GameKeyOfExactName(text)) return code;
    std::string joined;
    for (char c : text)
        if (c != ' ') joined.push_back(c);
    // When removing blanks changes nothing, a retry would repeat the failed lookup, so 0 is
    // returned; "Page Up" becomes "PageUp" and is looked up again.
    return joined.empty() || joined == text ? 0 : GameKeyOfExactName(joined);
}

const char* KeyNameOfGameKey(int gameKey) {
    // Built on first use from the same lookup the parser uses, so a name
    // written by the recorder always reads back as the same key.
    static const std::array<const char*, 256> byCode = [] {
        std::array<const char*, 256> table{};
        for (const char* name : kNames) {
            int code = GameKeyOfExactName(name);
            // Codes outside 1 to 255 are ignored, and when two names give one code the earlier
            // name in kNames keeps it.
            if (code > 0 && code < 256 && !table[static_cast<std::size_t>(code)])
                table[static_cast<std::size_t>(code)] = name;
        }
        return table;
    }();
    // Zero, negative codes and codes of 256 and up have no name.
    if (gameKey <= 0 || gameKey >= 256) return nullptr;
    return byCode[static_cast<std::size_t>(gameKey)];
}

}  // namespace harness
