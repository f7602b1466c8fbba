#pragma once
#include <cstdint>

// The byte transform of package files. A stored byte s becomes the plain byte
// ((s + offset) mod 256) XOR key; the writer stores ((b XOR key) - offset)
// mod 256. Every directory and entry byte goes through it on its own; the
// 8-byte header is stored plain.
struct PackCipher {
    std::uint8_t offset = 0;
    std::uint8_t key = 0;

    std::uint8_t Unscramble(std::uint8_t s) const {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(s + offset) ^ key);
    }
    std::uint8_t Scramble(std::uint8_t b) const {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(b ^ key) - offset);
    }
    bool operator==(const PackCipher&) const = default;
};

// The pair this engine and advtool write and read by default. Chosen once;
// changing it makes every existing package open only through the reader's
// search for other pairs.
inline constexpr std::uint8_t kPackOffset = 0x5D;
inline constexpr std::uint8_t kPackKey = 0xC3;
inline constexpr PackCipher kDefaultPackCipher{kPackOffset, kPackKey};

// Layout shared by reader and writer: "PACK", a 32-bit little-endian count,
// then one 136-byte record per entry (a zero-terminated name in 128 bytes,
// size, offset).
inline constexpr char kPackMagic[4] = {'P', 'A', 'C', 'K'};
inline constexpr int kPackHeaderSize = 8;
inline constexpr int kPackNameSize = 128;
inline constexpr int kPackRecordSize = 136;
