#include "resource/PackArchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"

PackArchive gSystemPack;
PackArchive gThumbPack;
PackArchive gBgPack;
PackArchive gChrPack;

namespace {

constexpr char kSource[] = "PackArchive";
// A read makes up to kAttempts attempts; within one attempt the seek and the
// read are each tried up to kTries times, kPauseMs apart. Transient faults
// (a virus scanner, a slow network drive) clear within that time.
constexpr int kAttempts = 10;
constexpr int kTries = 10;
constexpr std::uint32_t kPauseMs = 100;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void LogError(const std::string& message) {
    app::gLog.Line(2, kSource, 0, message);
}

// Upper-cases a..z byte by byte; every other byte, including both bytes of a
// double-byte character, stays. Requested names and directory names go
// through the same rule, so they match even where a trail byte changes.
std::string Normalise(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::int32_t ReadLe32(const std::uint8_t* p) {
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                      (static_cast<std::uint32_t>(p[2]) << 16) |
                      (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

bool InFile(std::int32_t offset, std::int32_t size, std::int64_t begin, std::int64_t fileSize) {
    return offset >= begin && size >= 0 && std::int64_t{offset} + size <= fileSize;
}

// A name for a log line: control bytes, which could act on a terminal the
// log is echoed to, become backslash, x and two hex digits.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", b);
        out += code;
    }
    return out;
}

struct Record {
    std::string name;
    bool terminated = false;
    std::int32_t size = 0;
    std::int32_t offset = 0;
};

Record DecodeRecord(const std::uint8_t* stored, PackCipher cipher) {
    std::uint8_t plain[kPackRecordSize];
    for (int i = 0; i < kPackRecordSize; ++i) plain[i] = cipher.Unscramble(stored[i]);
    Record r;
    const void* zero = std::memchr(plain, 0, kPackNameSize);
    r.terminated = zero != nullptr;
    if (zero)
        r.name.assign(reinterpret_cast<const char*>(plain),
                      static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - plain));
    r.size = ReadLe32(plain + kPackNameSize);
    r.offset = ReadLe32(plain + kPackNameSize + 4);
    return r;
}

// The strict test that picks the transform: a terminated, non-empty name
// without control bytes, and data between the end of the directory and the
// end of the file. Decodes lazily so that a wrong pair fails within a byte or
// two and the search over all pairs stays cheap.
bool RecordPlausible(const std::uint8_t* stored, PackCipher cipher, std::int64_t dirEnd,
                     std::int64_t fileSize) {
    int length = 0;
    for (; length < kPackNameSize; ++length) {
        std::uint8_t b = cipher.Unscramble(stored[length]);
        if (b == 0) break;
        if (b < 0x20 || b == 0x7F) return false;
    }
    if (length == 0 || length == kPackNameSize) return false;
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = cipher.Unscramble(stored[kPackNameSize + i]);
    return InFile(ReadLe32(tail + 4), ReadLe32(tail), dirEnd, fileSize);
}

bool DirectoryPlausible(const std::vector<std::uint8_t>& records, PackCipher cipher,
                        std::int64_t dirEnd, std::int64_t fileSize) {
    for (std::size_t pos = 0; pos < records.size(); pos += kPackRecordSize)
        if (!RecordPlausible(records.data() + pos, cipher, dirEnd, fileSize)) return false;
    return true;
}

bool IsPathAscii(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           b == '\\' || b == '.' || b == '_' || b == '-';
}

// How much the names of a directory decoded with a pair look like entry
// names: the count of bytes that are ASCII letters, digits or path
// punctuation (folders and extensions are ASCII in every game). nullopt when
// a name is not well-formed Shift-JIS, has no end, is empty or holds a
// control byte.
std::optional<int> NameScore(const std::vector<Record>& decoded) {
    int score = 0;
    for (const Record& r : decoded) {
        if (!r.terminated || r.name.empty()) return std::nullopt;
        for (std::size_t i = 0; i < r.name.size(); ++i) {
            auto b = static_cast<unsigned char>(r.name[i]);
            if (platform::IsSjisLead(b)) {
                auto trail = i + 1 < r.name.size() ? static_cast<unsigned char>(r.name[i + 1]) : 0;
                if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return std::nullopt;
                ++i;
            } else if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b > 0xDF) {
                return std::nullopt;
            } else if (IsPathAscii(b)) {
                ++score;
            }
        }
    }
    return score;
}

// How closely the data follows the way writers lay it out: one point for
// each entry whose data starts where the directory or another entry's data
// ends, and one when some entry ends at the end of the file.
int LayoutScore(const std::vector<Record>& decoded, std::int64_t dirEnd, std::int64_t fileSize) {
    std::vector<std::int64_t> ends{dirEnd};
    for (const Record& r : decoded) ends.push_back(std::int64_t{r.offset} + r.size);
    std::sort(ends.begin(), ends.end());
    int score = std::binary_search(ends.begin(), ends.end(), fileSize) ? 1 : 0;
    for (const Record& r : decoded)
        if (std::binary_search(ends.begin(), ends.end(), std::int64_t{r.offset})) ++score;
    return score;
}

// Points for names the engine can ask for: one for a folder it reads from
// packages, one for an extension it reads (pictures, scripts, text files,
// glyph bitmaps), in any letter case.
int KnownNameScore(const std::vector<Record>& decoded) {
    static constexpr std::string_view kFolders[] = {"SCP\\",    "BG\\",    "CHR\\",    "SYSTEM\\",
                                                    "CONFIG\\", "THUMB\\", "TEXTBOX\\"};
    static constexpr std::string_view kExtensions[] = {".PNG", ".SCP", ".TXT", ".BMP"};
    int score = 0;
    for (const Record& r : decoded) {
        const std::string name = Normalise(r.name);
        for (std::string_view folder : kFolders)
            if (name.starts_with(folder)) ++score;
        for (std::string_view ext : kExtensions)
            if (name.ends_with(ext)) ++score;
    }
    return score;
}

// Compared member by member: the names the engine can use, then the layout,
// then how name-like the names are.
struct Fit {
    int known = -1;
    int layout = -1;
    int names = -1;
    auto operator<=>(const Fit&) const = default;
};

// nullopt when a name is not name-like (see NameScore), unless
// anyNames: then such names only score lowest.
std::optional<Fit> FitOf(const std::vector<std::uint8_t>& records, PackCipher cipher,
                         std::int64_t dirEnd, std::int64_t fileSize, bool anyNames = false) {
    std::vector<Record> decoded;
    for (std::size_t pos = 0; pos < records.size(); pos += kPackRecordSize)
        decoded.push_back(DecodeRecord(records.data() + pos, cipher));
    auto names = NameScore(decoded);
    if (!names && !anyNames) return std::nullopt;
    return Fit{KnownNameScore(decoded), LayoutScore(decoded, dirEnd, fileSize), names.value_or(-1)};
}

// The stored bytes that can end a name, in increasing order: a pair (P, K)
// turns the stored byte K - P into 0, and a plausible name (see
// RecordPlausible) has its first 0 after its first byte and within its field.
// A pair whose K - P is not among them cannot decode every record plausibly,
// so the search below does not try it: a cheap test that leaves out most
// pairs for a directory of names, and all of them for most damaged ones.
std::vector<int> NameEnds(const std::vector<std::uint8_t>& records) {
    std::array<bool, 256> possible;
    possible.fill(true);
    for (std::size_t pos = 0; pos < records.size(); pos += kPackRecordSize) {
        std::array<bool, 256> here{};
        for (int i = 1; i < kPackNameSize; ++i)
            here[records[pos + static_cast<std::size_t>(i)]] = true;
        here[records[pos]] = false;
        for (std::size_t v = 0; v < possible.size(); ++v) possible[v] = possible[v] && here[v];
    }
    std::vector<int> ends;
    for (int v = 0; v < 256; ++v)
        if (possible[static_cast<std::size_t>(v)]) ends.push_back(v);
    return ends;
}

// The transform of a package whose directory does not decode plausibly with
// the default pair, such as one written with other constants. Pairs (P, K)
// and (P + 128, K ^ 128) are the same transform, so offsets up to 127 cover
// them all. Pairs close to the right one decode most bytes alike, so the
// first plausible pair is not enough: among the plausible ones the best fit
// wins. The default pair competes too, whatever its offsets and names, so
// that a package of ours with one damaged record (data outside the file, a
// control byte in a name) keeps it; it also wins ties.
PackCipher ChooseCipher(const std::vector<std::uint8_t>& records, std::int64_t dirEnd,
                        std::int64_t fileSize) {
    PackCipher best = kDefaultPackCipher;
    Fit bestFit = FitOf(records, best, dirEnd, fileSize, /*anyNames=*/true).value_or(Fit{});
    const std::vector<int> ends = NameEnds(records);
    for (int offset = 0; offset < 128 && !ends.empty(); ++offset) {
        // The keys K = end + offset in increasing order, as a plain count
        // over all keys would meet them: the ends that wrap past 255 first.
        const auto wrap = std::lower_bound(ends.begin(), ends.end(), 256 - offset) - ends.begin();
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const int end = ends[(static_cast<std::size_t>(wrap) + i) % ends.size()];
            const int key = (end + offset) & 0xFF;
            PackCipher cipher{static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(key)};
            if (cipher == kDefaultPackCipher) continue;
            if (!DirectoryPlausible(records, cipher, dirEnd, fileSize)) continue;
            auto fit = FitOf(records, cipher, dirEnd, fileSize);
            if (fit && *fit > bestFit) {
                best = cipher;
                bestFit = *fit;
            }
        }
    }
    return best;
}

std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

bool SeekWithRetries(std::FILE* f, std::int32_t offset) {
    for (int seek = 0; seek < kTries; ++seek) {
        if (seek > 0) platform::SleepMs(kPauseMs);
        if (std::fseek(f, offset, SEEK_SET) == 0) return true;
    }
    return false;
}

// One attempt of ReadEntry: open, seek, read the stored bytes.
bool ReadOnce(const std::string& path, const PackEntry& entry, std::uint8_t* out) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;  // the next attempt follows at once
    if (SeekWithRetries(f.get(), entry.offset)) {
        const auto size = static_cast<std::size_t>(entry.size);
        for (int read = 0; read < kTries; ++read) {
            if (size == 0 || std::fread(out, 1, size, f.get()) == size) return true;
            platform::SleepMs(kPauseMs);
            std::clearerr(f.get());
            if (std::fseek(f.get(), entry.offset, SEEK_SET) != 0) break;
        }
    }
    f.reset();
    platform::SleepMs(kPauseMs);
    return false;
}

}  // namespace

// Bounds that keep a damaged or hostile package (a sparse file can claim any
// size) from sizing an allocation: real packages hold thousands of entries of
// a few megabytes at most.
constexpr std::int32_t kMaxEntries = 1000000;
constexpr std::int32_t kMaxEntryBytes = kMaxPackEntryBytes;

void PackArchive::Fail(const std::string& why) {
    failure_ = why;
    LogError(why);
}

bool PackArchive::Open(std::string path) {
    path_ = std::move(path);
    directory_.clear();
    info_.clear();
    entryCount_ = 0;
    skippedRecords_ = 0;
    cipher_ = kDefaultPackCipher;
    failure_.clear();

    FilePtr f(std::fopen(path_.c_str(), "rb"));
    if (!f) {
        Fail("cannot open package " + path_ + ": " + std::strerror(errno));
        return false;
    }
    std::uint8_t header[kPackHeaderSize];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) {
        Fail(path_ + " is too short to be a package");
        return false;
    }
    entryCount_ = ReadLe32(header + 4);
    if (std::memcmp(header, kPackMagic, sizeof kPackMagic) != 0) {
        Fail(path_ + " is not a package (no PACK header)");
        return false;
    }
    // A negative count cannot be a directory; the package opens empty so a
    // game goes on, but the damage is worth a line.
    if (entryCount_ < 0)
        Fail(path_ + " is damaged: its entry count is " + std::to_string(entryCount_) +
             "; it is read as an empty package");
    if (entryCount_ <= 0) return true;
    if (entryCount_ > kMaxEntries) {
        Fail(path_ + " is damaged: its entry count is " + std::to_string(entryCount_) +
             ", more than the " + std::to_string(kMaxEntries) + " a package may hold");
        return false;
    }

    // The format does not say how long the file is; a directory that runs
    // past the end means the file was cut short, and nothing in it is trusted.
    std::int64_t fileSize = -1;
    if (std::fseek(f.get(), 0, SEEK_END) == 0) fileSize = std::ftell(f.get());
    const std::int64_t dirEnd = kPackHeaderSize + std::int64_t{kPackRecordSize} * entryCount_;
    if (fileSize < dirEnd) {
        Fail(path_ + " is damaged: its directory of " + std::to_string(entryCount_) +
             " entries needs " + std::to_string(dirEnd) + " bytes but the file has " +
             std::to_string(fileSize));
        return false;
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(dirEnd - kPackHeaderSize));
    if (std::fseek(f.get(), kPackHeaderSize, SEEK_SET) != 0 ||
        std::fread(records.data(), 1, records.size(), f.get()) != records.size()) {
        Fail("cannot read the directory of " + path_);
        return false;
    }
    f.reset();

    if (!DirectoryPlausible(records, cipher_, dirEnd, fileSize)) {
        cipher_ = ChooseCipher(records, dirEnd, fileSize);
        if (cipher_ != kDefaultPackCipher)
            app::gLog.Line(1, kSource, 0,
                           path_ + " is read with offset byte " + Hex2(cipher_.offset) +
                               " and key byte " + Hex2(cipher_.key));
    }
    LoadRecords(records, fileSize);
    return true;
}

// Fills the directory; a later record replaces an earlier one of the same
// normalised name. Damage is logged here, once per record.
void PackArchive::LoadRecords(const std::vector<std::uint8_t>& records, std::int64_t fileSize) {
    for (std::int32_t i = 0; i < entryCount_; ++i) {
        Record r = DecodeRecord(records.data() + std::size_t{kPackRecordSize} * i, cipher_);
        if (!r.terminated) {
            LogError(path_ + ": directory record " + std::to_string(i) +
                     " has a name without an end; skipped");
            ++skippedRecords_;
            continue;
        }
        const bool outside = !InFile(r.offset, r.size, 0, fileSize);
        const bool huge = !outside && r.size > kMaxEntryBytes;
        if (outside)
            LogError(path_ + ": entry " + Printable(r.name) + " (size " + std::to_string(r.size) +
                     " at offset " + std::to_string(r.offset) + ") lies outside the file of " +
                     std::to_string(fileSize) + " bytes and cannot be read");
        if (huge)
            LogError(path_ + ": entry " + Printable(r.name) + " is " + std::to_string(r.size) +
                     " bytes, more than the " + std::to_string(kMaxEntryBytes) +
                     " an entry may hold, and cannot be read");
        const bool damaged = outside || huge;
        std::string key = Normalise(r.name);
        directory_[key] = PackEntry{key, r.size, r.offset};
        info_[key] = EntryInfo{std::move(r.name), damaged};
    }
}

const PackEntry* PackArchive::FindReadable(std::string_view name) const {
    auto it = directory_.find(Normalise(name));
    if (it == directory_.end()) return nullptr;
    auto info = info_.find(it->first);
    if (info != info_.end() && info->second.damaged) {
        LogError("entry " + Printable(info->second.storedName) + " of " + path_ +
                 " lies outside the file or is too large, and cannot be read");
        return nullptr;
    }
    return &it->second;
}

int PackArchive::EntrySize(std::string_view name) const {
    const PackEntry* entry = FindReadable(name);
    return entry ? entry->size : -1;
}

int PackArchive::ReadEntry(std::string_view name, void* buffer) const {
    const PackEntry* entry = FindReadable(name);
    if (!entry) return -1;
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (!out && entry->size > 0) {
        LogError("no buffer given to read entry " + Printable(StoredName(entry->name)));
        return -1;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!ReadOnce(path_, *entry, out)) continue;
        for (std::int32_t i = 0; i < entry->size; ++i) out[i] = cipher_.Unscramble(out[i]);
        return entry->size;
    }
    LogError("cannot read entry " + Printable(StoredName(entry->name)) + " of " + path_ +
             " after " + std::to_string(kAttempts) + " attempts");
    return -1;
}

std::optional<std::vector<std::uint8_t>> PackArchive::ReadEntryBytes(std::string_view name) const {
    int size = EntrySize(name);
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (ReadEntry(name, bytes.data()) != size) return std::nullopt;
    return bytes;
}

std::string PackArchive::StoredNameOf(std::string_view name) const {
    const auto it = info_.find(Normalise(name));
    return it == info_.end() ? std::string(name) : it->second.storedName;
}

std::string_view PackArchive::StoredName(const std::string& key) const {
    auto it = info_.find(key);
    return it == info_.end() ? std::string_view(key) : std::string_view(it->second.storedName);
}
