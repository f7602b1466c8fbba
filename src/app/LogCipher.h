#pragma once
#include <cstdint>

// The byte transform of the log file, shared by the engine and advtool's
// log-decode: each byte b is stored as (b + kLogOffset) XOR kLogKey.
namespace app {

inline constexpr std::uint8_t kLogOffset = 0x3B;
inline constexpr std::uint8_t kLogKey = 0xA7;

inline std::uint8_t ScrambleLogByte(std::uint8_t b) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(b + kLogOffset) ^ kLogKey);
}
inline std::uint8_t UnscrambleLogByte(std::uint8_t s) {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(s ^ kLogKey) - kLogOffset);
}

}  // namespace app
