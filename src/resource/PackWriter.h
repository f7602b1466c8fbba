#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "resource/PackCipher.h"

// Builds package files: "PACK", the entry count, the scrambled directory,
// then the scrambled entry data in the order the entries were added.
class PackWriter {
  public:
    explicit PackWriter(PackCipher cipher = kDefaultPackCipher) : cipher_(cipher) {}

    // Adds an entry under its name exactly as given (Shift-JIS, backslash
    // separators). False with *error when the name is empty, 128 bytes or
    // longer, or holds a zero or control byte, or the data is too large.
    // Names are not checked against each other: the reader keeps the later
    // of two names that differ only in case.
    bool Add(std::string name, std::vector<std::uint8_t> bytes, std::string* error);

    std::size_t Count() const { return entries_.size(); }

    // The whole file; nullopt with *error when it would reach 2 GiB.
    std::optional<std::vector<std::uint8_t>> Build(std::string* error) const;
    // Builds and writes the file atomically (old file kept on failure).
    bool WriteFile(const std::filesystem::path& path, std::string* error) const;

  private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    PackCipher cipher_;
    std::vector<Entry> entries_;
};
