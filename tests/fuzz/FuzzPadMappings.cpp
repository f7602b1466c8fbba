// Reads arbitrary text as a game pad mapping file (gamecontrollerdb.txt) the
// way the engine checks it line by line before SDL is given the lines that
// pass: nothing may crash or read out of bounds; every line is either handed
// on or named with its number and a reason, and a line handed on has the
// GUID, the pad's name and at least one FIELD:VALUE binding.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Gamepads.h"

namespace {

bool LooksLikeMapping(std::string_view line) {
    const std::size_t guidEnd = line.find(',');
    if (guidEnd == std::string_view::npos) return false;
    const std::string_view guid = line.substr(0, guidEnd);
    const bool hex = guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (!hex && guid != "xinput") return false;
    const std::size_t nameEnd = line.find(',', guidEnd + 1);
    return nameEnd != std::string_view::npos && nameEnd > guidEnd + 1 &&
           line.find(':', nameEnd) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::PadMappingLines lines =
        platform::CheckPadMappings(text, "gamecontrollerdb.txt");
    std::size_t counted = 0;  // lines that are neither blank nor a comment
    std::size_t lineCount = 1;
    for (char c : text) lineCount += c == '\n' ? 1 : 0;
    for (const std::string& line : lines.good) {
        if (!LooksLikeMapping(line)) __builtin_trap();
        ++counted;
    }
    for (const std::string& problem : lines.problems) {
        // "gamecontrollerdb.txt:N: reason" with N a line of the text.
        const std::string_view prefix = "gamecontrollerdb.txt:";
        if (problem.rfind(prefix, 0) != 0) __builtin_trap();
        const std::size_t colon = problem.find(": ", prefix.size());
        if (colon == std::string::npos || colon + 2 >= problem.size()) __builtin_trap();
        const std::size_t number = std::stoul(problem.substr(prefix.size(), colon - prefix.size()));
        if (number < 1 || number > lineCount) __builtin_trap();
        ++counted;
    }
    if (counted > lineCount) __builtin_trap();
    return 0;
}
