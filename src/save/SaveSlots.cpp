#include "save/SaveSlots.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/KeptFile.h"

namespace save {
namespace {

using text::SceneSnapshot;

// The slots' folder: "SAVE" in the save folder.
std::string SlotFolder() {
    return platform::SavePath("SAVE");
}
// The character position indices the layers accept (their table of x).
constexpr int kChrPositionCount = 5;

// A text field: zero-terminated within its bytes, zero after the terminator.
template <std::size_t N>
void CheckText(const std::array<char, N>& field, std::size_t offset, const char* name,
               std::vector<std::string>* problems) {
    std::size_t end = 0;
    while (end < N && field[end] != '\0') ++end;
    if (end == N) {
        problems->push_back(std::to_string(offset) + " " + name + ": no terminator in its " +
                            std::to_string(N) + " bytes");
    }
}

// A name the loaders will open under a folder of the game: refused when it
// would leave the game folder.
template <std::size_t N>
void CheckName(const std::array<char, N>& field, std::size_t offset, const char* name,
               std::vector<std::string>* problems) {
    const std::size_t before = problems->size();
    CheckText(field, offset, name, problems);
    if (problems->size() != before) return;
    const std::string text = text::FieldText(field);
    std::string why;
    if (!text.empty() && !platform::ResolveGamePath("X\\" + text, &why))
        problems->push_back(std::to_string(offset) + " " + name + ": \"" + text +
                            "\" is refused (" + why + ")");
}

void CheckRange(std::int32_t value, int low, int high, std::size_t offset, const char* name,
                std::vector<std::string>* problems) {
    if (value < low || value > high)
        problems->push_back(std::to_string(offset) + " " + name + ": " + std::to_string(value) +
                            " is outside " + std::to_string(low) + ".." + std::to_string(high));
}

void CheckFields(const SceneSnapshot& r, std::vector<std::string>* p) {
    CheckName(r.scriptName, 4, "script name", p);
    if (r.position < 0) CheckRange(r.position, 0, 0x7FFFFFFF, 68, "page position", p);
    for (std::size_t i = 0; i < 6; ++i)
        CheckName(r.chrNames[i], 72 + 64 * i, "character picture", p);
    for (std::size_t i = 0; i < 3; ++i) {
        CheckRange(r.chrCurrent[i], 0, 1, 456 + 4 * i, "character channel", p);
        CheckRange(r.chrPosition[i], 0, kChrPositionCount - 1, 492 + 4 * i, "character position",
                   p);
    }
    for (std::size_t i = 0; i < 2; ++i)
        CheckName(r.bgNames[i], 509 + 64 * i, "background picture", p);
    CheckRange(r.bgCurrent, 0, 1, 704, "background channel", p);
    for (std::size_t i = 0; i < 8; ++i)
        CheckName(r.effectNames[i], 2605 + 64 * i, "effect sound", p);
    CheckName(r.musicName, 3168, "music", p);
    // A speaker name may fill its 16 bytes with no terminator: a 16-byte
    // name of "@def_text" is written so by other engines. Every reader of
    // the name stops at the field's end.
    CheckName(r.movieName, 6058, "movie", p);
    CheckText(r.comment, 6137, "comment", p);
}

std::time_t ModifiedTime(const std::string& path, long* nanoseconds) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    *nanoseconds = st.st_mtim.tv_nsec;
    return st.st_mtim.tv_sec;
}

// The thumbnail belongs to the slot file unless it is newer: then a save was
// cut off after its thumbnail and before its record.
bool ThumbnailBelongsToSlot(int slot) {
    long dataNs = 0, thumbNs = 0;
    const std::time_t data = ModifiedTime(SlotDataPath(slot), &dataNs);
    const std::time_t thumb = ModifiedTime(SlotThumbnailPath(slot), &thumbNs);
    return thumb < data || (thumb == data && thumbNs <= dataNs);
}

// A save cut off by a crash can leave the temporary file of its atomic write
// ("<n>.dat.<pid>-<...>.tmp") in SAVE. Only one engine runs in a game folder,
// so any such file of this slot is left over and is removed before the slot
// is written again; nothing but regular files of that pattern is touched.
void RemoveLeftoverTemporaries(int slot) {
    std::error_code ec;
    const std::string prefixes[] = {std::to_string(slot) + ".dat.", std::to_string(slot) + ".bmp."};
    for (const auto& entry : std::filesystem::directory_iterator(SlotFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        const bool leftover = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
                              (name.rfind(prefixes[0], 0) == 0 || name.rfind(prefixes[1], 0) == 0);
        std::error_code typeError;
        if (leftover &&
            entry.symlink_status(typeError).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(entry.path(), typeError);
    }
}

// A slot file that is there but not a usable record is kept as
// "<n>.dat.bad" before a save replaces it, as every data file of the engine
// is (KeepUnusableFile logs where it went).
void KeepDamagedSlot(int slot) {
    const std::string path = SlotDataPath(slot);
    platform::FileRead file = platform::ReadRegularFile(path);
    if (file.status == platform::FileStatus::Missing) return;
    std::string problem = file.why;
    if (file.status == platform::FileStatus::Ok) {
        SceneSnapshot record;
        const std::vector<std::string> problems =
            ParseSnapshot(file.bytes.data(), file.bytes.size(), &record);
        if (problems.empty()) return;
        problem = problems.front();
    }
    KeepUnusableFile(path, path, "is not a usable saved game (" + problem + ")");
}

}  // namespace

std::string SlotDataPath(int slot) {
    return SlotFolder() + "/" + std::to_string(slot) + ".dat";
}

std::string SlotThumbnailPath(int slot) {
    return SlotFolder() + "/" + std::to_string(slot) + ".bmp";
}

std::vector<std::string> ParseSnapshot(const std::uint8_t* data, std::size_t size,
                                       SceneSnapshot* out) {
    std::vector<std::string> problems;
    if (size != sizeof(SceneSnapshot)) {
        problems.push_back("size: " + std::to_string(size) + " bytes, not " +
                           std::to_string(sizeof(SceneSnapshot)));
        return problems;
    }
    SceneSnapshot record;
    std::memcpy(&record, data, sizeof record);
    if (record.version != SceneSnapshot::kVersion) {
        problems.push_back("0 version: " + std::to_string(record.version) + ", not 1000");
        return problems;
    }
    CheckFields(record, &problems);
    if (problems.empty()) *out = record;
    return problems;
}

std::string SlotDateText(const std::tm& t, std::string_view comment) {
    static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    const int weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    char line[64];
    std::snprintf(line, sizeof line, "20%02d/%02d/%02d(", (t.tm_year + 1900 - 2000) % 100,
                  t.tm_mon + 1, t.tm_mday);
    std::string text = line;
    text += platform::Sjis(kWeekdays[weekday]);
    std::snprintf(line, sizeof line, ")\n%02d:%02d:%02d\n\n", t.tm_hour, t.tm_min, t.tm_sec);
    text += line;
    text += comment;
    return text;
}

SlotListing ListSlot(int slot) {
    SlotListing listing;
    const std::string path = SlotDataPath(slot);
    platform::FileRead file = platform::ReadRegularFile(path);
    if (file.status == platform::FileStatus::Missing) return listing;
    listing.exists = true;
    if (file.status != platform::FileStatus::Ok) {
        listing.problem = file.why;
        return listing;
    }
    SceneSnapshot record;
    const std::vector<std::string> problems =
        ParseSnapshot(file.bytes.data(), file.bytes.size(), &record);
    if (!problems.empty()) {
        listing.problem = problems.front();
        return listing;
    }
    listing.valid = true;
    long ns = 0;
    const std::time_t modified = ModifiedTime(path, &ns);
    std::tm local{};
    if (modified >= 0) ::localtime_r(&modified, &local);
    listing.date = SlotDateText(local, text::FieldText(record.comment));
    std::string why;
    listing.hasThumbnail = ThumbnailBelongsToSlot(slot) &&
                           listing.thumbnail.ReadBmp(SlotThumbnailPath(slot), &why) &&
                           listing.thumbnail.Width() == resource::kThumbnailWidth &&
                           listing.thumbnail.Height() == resource::kThumbnailHeight;
    if (!listing.hasThumbnail) listing.thumbnail.Release();
    return listing;
}

bool WriteSlot(int slot, const SceneSnapshot& record, const CDIB& thumbnail, std::string* why) {
    if (slot < 0 || slot >= kSlotCount) {
        if (why) *why = "there is no slot " + std::to_string(slot);
        return false;
    }
    std::error_code ec;
    const std::string folder = SlotFolder();
    std::filesystem::create_directory(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        if (why)
            *why = std::string("the folder SAVE cannot be made (") +
                   (ec ? ec.message() : "not a folder") + ")";
        return false;
    }
    RemoveLeftoverTemporaries(slot);
    KeepDamagedSlot(slot);
    std::string problem;
    if (!thumbnail.WriteBmp(SlotThumbnailPath(slot), &problem)) {
        if (why) *why = SlotThumbnailPath(slot) + ": " + problem;
        return false;
    }
    if (!platform::WriteFileAtomic(SlotDataPath(slot), &record, sizeof record, &problem)) {
        if (why) *why = SlotDataPath(slot) + ": " + problem;
        return false;
    }
    return true;
}

bool ReadSlot(int slot, SceneSnapshot* out, std::string* why) {
    if (slot < 0 || slot >= kSlotCount) {
        if (why) *why = "there is no slot " + std::to_string(slot);
        return false;
    }
    platform::FileRead file = platform::ReadRegularFile(SlotDataPath(slot));
    if (file.status != platform::FileStatus::Ok) {
        if (why) *why = file.status == platform::FileStatus::Missing ? "missing" : file.why;
        return false;
    }
    const std::vector<std::string> problems =
        ParseSnapshot(file.bytes.data(), file.bytes.size(), out);
    if (!problems.empty() && why) *why = problems.front();
    return problems.empty();
}

}  // namespace save
