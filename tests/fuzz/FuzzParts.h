#pragma once
// Several files out of one fuzz input, for targets that read a whole game's
// worth of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The parts of the input between separators, at most `most` (the last part
// keeps the rest, separators included). The separator is a line of its own
// in the text, so seeds stay readable and the fuzzer finds it quickly.
inline constexpr std::string_view kPartSeparator = "\n--\n";

inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size,
                                           std::size_t most) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    while (parts.size() + 1 < most) {
        const std::size_t at = rest.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + kPartSeparator.size());
    }
    parts.emplace_back(rest);
    return parts;
}

}  // namespace fuzz
