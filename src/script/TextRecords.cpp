/*
 * Helpers behind the text records: the option tables for text speed and auto wait, the "@def_text"
 * switch word and colour digits, the storing of a page's voice list and history lines, and the
 * effect-name mapping between sound paths and scene-record fields. InEffectFolder serves both
 * directions of that mapping, so a field written with or without the folder reads back as a full
 * path.
 */
#include "script/TextRecords.h"

#include <array>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace text {

namespace {

constexpr std::string_view kEffectFolder = "SOUND\\SE\\";

// Whether a game path begins with the effects' folder, in any letter case
// and with either separator, as the game's files are found.
bool InEffectFolder(std::string_view path) {
    if (path.size() < kEffectFolder.size()) return false;
    for (std::size_t i = 0; i < kEffectFolder.size(); ++i) {
        char c = path[i];
        // Both separators and both letter cases are folded before comparing, so "sound/se/x.wav"
        // matches "SOUND\\SE\\".
        if (c == '/') c = '\\';
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kEffectFolder[i]) return false;
    }
    return true;
}

// A damaged setting outside 0..7 counts as its nearest end.
int ClampOption(int option) {
    // For example, option 9 counts as 7, giving a delay of 0 and an auto wait of 8000.
    return option < 0 ? 0 : option > 7 ? 7 : option;
}

}  // namespace

int TextSpeedDelay(int option) {
    static constexpr std::array<int, 8> kDelays = {250, 175, 100, 66, 33, 15, 5, 0};
    return kDelays[static_cast<std::size_t>(ClampOption(option))];
}

int AutoWait(int option) {
    return 1000 * (ClampOption(option) + 1);
}

bool IsOnWord(std::string_view word) {
    return word == "on" || word == "ON" || word == "On";
}

std::uint16_t ParseColour(std::string_view digits) {
    // Digits shift in four bits at a time, and reading stops at the first non-hex character: "F0x"
    // gives 0xF0, and "1F00F" keeps 0xF00F.
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        // Only the low 16 bits are kept, so longer digit runs cannot overflow.
        value = ((value << 4) | static_cast<std::uint32_t>(digit)) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

bool PageVoices::Store(std::string_view list) {
    bool allKept = true;
    std::vector<std::string> items = script::SplitAtCommas(list);
    std::size_t first = 0;
    // A leading empty item is skipped and not counted against the 16 slots.
    if (!items.empty() && items.front().empty()) first = 1;
    for (std::size_t i = first; i < items.size() && stored < kSlots; ++i) {
        if (items[i].size() >= kNameBytes) {
            allKept = false;
            continue;
        }
        CopyField(&names[static_cast<std::size_t>(stored)], items[i]);
        ++stored;
    }
    // This flags names lost to the 16-slot cut, which the loop drops without marking.
    if (items.size() - first > static_cast<std::size_t>(kSlots)) allKept = false;
    pending = stored > 0;
    count = 0;
    return allKept;
}

void StoreHistoryLine(HistoryEntry* entry, int line, std::string_view text) {
    if (line < 0 || line > 2) return;
    auto& field = entry->lines[static_cast<std::size_t>(line)];
    // A text of 61 bytes or more would not fit with its terminator, so it is replaced whole.
    if (text.size() >= HistoryEntry::kLineBytes - 1)
        CopyField(&field, platform::Sjis("◆文字数制限オーバー◆"));
    else
        CopyField(&field, text);
}

std::string EffectFieldName(std::string_view soundPath) {
    // A path that fits the 64-byte field is kept whole, folder included; only a longer one under
    // the effect folder loses its folder.
    if (soundPath.size() < SceneSnapshot::kNameBytes || !InEffectFolder(soundPath))
        return std::string(soundPath);
    return std::string(soundPath.substr(kEffectFolder.size()));
}

std::string EffectPathOfField(std::string_view fieldName) {
    // For example, "rain.wav" becomes "SOUND\\SE\\rain.wav".
    if (InEffectFolder(fieldName)) return std::string(fieldName);
    return std::string(kEffectFolder) + std::string(fieldName);
}

}  // namespace text
