#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resource/PackCipher.h"

// One scrambled package file: a directory of named entries at its head,
// entry data anywhere after it. Names match without regard to ASCII case.
// A package whose directory does not decode with the default transform is
// tried with the other offset/key pairs, so packages written with other
// constants open too.
// The largest entry a package may hold: far more than any picture or script
// needs. A larger one is logged as damaged and never read, and the tool does
// not pack a larger file.
inline constexpr std::int32_t kMaxPackEntryBytes = 256 * 1024 * 1024;

struct PackEntry {
    std::string name;  // upper-cased entry name
    std::int32_t size = 0;
    std::int32_t offset = 0;
};

class PackArchive {
  public:
    // Reads header and directory of the file (path relative to the game
    // folder). False when missing, not a package, cut short inside its
    // directory or holding more entries than any package does (logged). An
    // entry whose data lies outside the file, or is larger than
    // kMaxPackEntryBytes, is logged here and never read.
    bool Open(std::string path);
    // Entry size in bytes, or -1 when there is no such entry or its data lies
    // outside the file.
    int EntrySize(std::string_view name) const;
    // Reads and descrambles the entry into buffer (at least EntrySize bytes).
    // Returns the size, or -1 when absent or unreadable.
    int ReadEntry(std::string_view name, void* buffer) const;
    // Convenience for callers: the whole entry, or nullopt.
    std::optional<std::vector<std::uint8_t>> ReadEntryBytes(std::string_view name) const;

    const std::string& Path() const { return path_; }
    // Why the last Open failed ("system.pkd is not a package (no PACK
    // header)"); empty after one that succeeded.
    const std::string& OpenFailure() const { return failure_; }
    // The count the header gives; a negative one opens as an empty package
    // (logged).
    std::int32_t EntryCount() const { return entryCount_; }
    // Directory records left out because their name has no end (logged).
    int SkippedRecords() const { return skippedRecords_; }
    const std::map<std::string, PackEntry>& Directory() const { return directory_; }
    // The name of a directory entry as the package spells it (case kept),
    // for tools that show or extract entries; the key itself when unknown.
    std::string_view StoredName(const std::string& key) const;
    // The stored spelling of the entry a name (in any case, with either
    // slash) finds; the name itself when the package has no such entry.
    std::string StoredNameOf(std::string_view name) const;
    // The byte transform the directory was read with.
    PackCipher Cipher() const { return cipher_; }

  private:
    void Fail(const std::string& why);  // logs why Open fails and keeps it
    // What the reader knows about an entry beyond its PackEntry.
    struct EntryInfo {
        std::string storedName;
        bool damaged = false;  // data lies outside the file: never read
    };

    void LoadRecords(const std::vector<std::uint8_t>& records, std::int64_t fileSize);
    const PackEntry* FindReadable(std::string_view name) const;

    std::string path_;
    std::string failure_;
    std::map<std::string, PackEntry> directory_;
    std::map<std::string, EntryInfo> info_;
    std::int32_t entryCount_ = 0;
    int skippedRecords_ = 0;
    PackCipher cipher_ = kDefaultPackCipher;
};

extern PackArchive gSystemPack;
extern PackArchive gThumbPack;
extern PackArchive gBgPack;
extern PackArchive gChrPack;
