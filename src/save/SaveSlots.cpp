#include "save/SaveSlots.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "save/KeptFile.h"

namespace save {
namespace {

using text::SceneSnapshot;

constexpr const char* kSource = "SaveSlots";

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

// The modification time of a file, -1 when it cannot be read.
std::time_t ModifiedTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_mtim.tv_sec;
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular;
}

// A save cut off by a crash can leave the temporary file of one of its
// atomic writes ("<n>.bmp.new.<pid>-<...>.tmp", "<n>.dat.new.<...>.tmp") in
// SAVE. Only one engine runs in a game folder, so any such file of this slot
// is left over and is removed before the slot is written again; nothing but
// regular files of that pattern is touched.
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

// A slot file read whole. One longer than a record is not a record (and a
// sparse file can claim any size): it is refused unread, as a wrong size.
platform::FileRead ReadSlotFile(const std::string& path) {
    platform::FileRead file = platform::ReadRegularFile(path, sizeof(SceneSnapshot));
    if (file.status == platform::FileStatus::TooLarge)
        file.why = "size: " + std::to_string(file.size) + " bytes, not " +
                   std::to_string(sizeof(SceneSnapshot));
    return file;
}

// A regular slot file that is there but not a usable record is kept as
// "<n>.dat.bad" before a save replaces it, as every data file of the engine
// is (KeepUnusableFile logs where it went). A link is replaced by the save
// itself, its target left alone; a folder, FIFO or device in its place is
// left as it is, and the save then fails saying so.
void KeepDamagedSlot(int slot) {
    const std::string path = SlotDataPath(slot);
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    if (type == std::filesystem::file_type::symlink) {
        app::gLog.Line(1, kSource, slot,
                       platform::Sjis(path) +
                           " is a link: the save replaces the link itself and "
                           "leaves what it points to alone");
        return;
    }
    if (type != std::filesystem::file_type::regular) return;
    platform::FileRead file = ReadSlotFile(path);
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

// Nothing is written, renamed or removed through a SAVE that is a link:
// it would reach files outside the save folder (another game's saves). True
// when SAVE is a folder of its own, or not there yet; else false with why.
bool SlotFolderIsOwn(std::string* why) {
    struct stat st {};
    const std::string folder = SlotFolder();
    if (::lstat(folder.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return true;
    if (why)
        *why = S_ISLNK(st.st_mode)
                   ? "the folder SAVE is a link to elsewhere; no save is written through it"
                   : "SAVE is not a folder";
    return false;
}

bool MakeSlotFolder(std::string* why) {
    if (!SlotFolderIsOwn(why)) return false;
    std::error_code ec;
    const std::string folder = SlotFolder();
    std::filesystem::create_directory(folder, ec);
    if (!ec && SlotFolderIsOwn(why)) return true;
    if (why)
        *why = std::string("the folder SAVE cannot be made (") +
               (ec ? ec.message() : "not a folder") + ")";
    return false;
}

// A thumbnail that cannot be replaced (read-only, unreadable, a folder or a
// FIFO in its place) is moved aside as "<n>.bmp.bad", as a damaged record
// is, so that it does not stand in the way of the save.
bool ClearThumbnailPlace(int slot, std::string* why) {
    const std::string path = SlotThumbnailPath(slot);
    std::string problem;
    if (platform::MayReplaceFile(path, &problem)) return true;
    std::string moveProblem;
    const auto bad = platform::MoveAside(path, &moveProblem);
    if (!bad) {
        if (why) *why = path + ": " + problem + "; it cannot be moved aside (" + moveProblem + ")";
        return false;
    }
    app::gLog.Line(
        2, kSource, slot,
        platform::Sjis(path + " cannot be replaced (" + problem + "); kept as " + bad->string()));
    return true;
}

// Writes the new thumbnail and then the new record beside the old pair. The
// record's staged file is the commit: once it is there the save counts as
// made. Both final names must be free to take the new files first, so that
// a committed save can always be finished. False with the reason, nothing
// staged left behind.
bool StageSave(int slot, const SceneSnapshot& record, const CDIB& thumbnail, std::string* why) {
    std::string problem;
    if (!platform::MayReplaceFile(SlotDataPath(slot), &problem)) {
        if (why) *why = SlotDataPath(slot) + ": " + problem + "; left as it is";
        return false;
    }
    if (!ClearThumbnailPlace(slot, why)) return false;
    if (!thumbnail.WriteBmp(SlotStagedThumbnailPath(slot), &problem)) {
        if (why) *why = SlotStagedThumbnailPath(slot) + ": " + problem;
        return false;
    }
    if (!platform::WriteFileAtomic(SlotStagedDataPath(slot), &record, sizeof record, &problem)) {
        if (why) *why = SlotStagedDataPath(slot) + ": " + problem;
        std::error_code ec;
        std::filesystem::remove(SlotStagedThumbnailPath(slot), ec);
        return false;
    }
    return true;
}

}  // namespace

std::string SlotDataPath(int slot) {
    return SlotFolder() + "/" + std::to_string(slot) + ".dat";
}

std::string SlotThumbnailPath(int slot) {
    return SlotFolder() + "/" + std::to_string(slot) + ".bmp";
}

std::string SlotStagedDataPath(int slot) {
    return SlotDataPath(slot) + ".new";
}

std::string SlotStagedThumbnailPath(int slot) {
    return SlotThumbnailPath(slot) + ".new";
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
    platform::FileRead file = ReadSlotFile(path);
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
    const std::time_t modified = ModifiedTime(path);
    std::tm local{};
    if (modified >= 0) ::localtime_r(&modified, &local);
    listing.date = SlotDateText(local, text::FieldText(record.comment));
    // While a committed save waits to be finished, "<n>.bmp" may already be
    // its thumbnail beside the old record: none is shown.
    std::string why;
    listing.hasThumbnail = !IsRegularFile(SlotStagedDataPath(slot)) &&
                           listing.thumbnail.ReadBmp(SlotThumbnailPath(slot),
                                                     resource::kThumbnailFileMaxBytes, &why) &&
                           listing.thumbnail.Width() == resource::kThumbnailWidth &&
                           listing.thumbnail.Height() == resource::kThumbnailHeight;
    if (!listing.hasThumbnail) listing.thumbnail.Release();
    return listing;
}

void ListSlots(SlotListings* out) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SlotListing& listing = (*out)[static_cast<std::size_t>(slot)];
        listing = ListSlot(slot);
        if (listing.exists && !listing.valid)
            app::gLog.Line(2, "CADV::SaveLoad", slot,
                           SlotLogName(slot) + " is not a usable save: " + listing.problem);
    }
}

std::string SlotLogName(int slot) {
    return platform::Sjis(SlotDataPath(slot));
}

bool WriteSlot(int slot, const SceneSnapshot& record, const CDIB& thumbnail, std::string* why) {
    if (slot < 0 || slot >= kSlotCount) {
        if (why) *why = "there is no slot " + std::to_string(slot);
        return false;
    }
    if (!MakeSlotFolder(why)) return false;
    RemoveLeftoverTemporaries(slot);
    std::string problem;
    if (FinishInterruptedSave(slot, &problem) == SlotSettle::Failed) {
        if (why) *why = "an earlier save of the slot cannot be finished: " + problem;
        return false;
    }
    KeepDamagedSlot(slot);
    if (!StageSave(slot, record, thumbnail, why)) return false;
    if (FinishInterruptedSave(slot, &problem) != SlotSettle::Finished) {
        if (why) *why = problem + " (the save is kept as " + SlotStagedDataPath(slot) + ")";
        return false;
    }
    return true;
}

SlotSettle FinishInterruptedSave(int slot, std::string* why) {
    if (slot < 0 || slot >= kSlotCount) return SlotSettle::Clean;
    const std::string stagedData = SlotStagedDataPath(slot);
    const std::string stagedThumbnail = SlotStagedThumbnailPath(slot);
    std::string problem;
    auto failed = [&](const std::string& path) {
        if (why) *why = path + ": " + problem;
        return SlotSettle::Failed;
    };
    if (!IsRegularFile(stagedData)) {
        // Cut off before its commit: the old pair stays as it is.
        if (!IsRegularFile(stagedThumbnail)) return SlotSettle::Clean;
        std::error_code ec;
        std::filesystem::remove(stagedThumbnail, ec);
        problem = ec.message();
        return ec ? failed(stagedThumbnail) : SlotSettle::Dropped;
    }
    // Committed: the thumbnail first (while the staged record is there the
    // listing shows none), then the record.
    if (IsRegularFile(stagedThumbnail) &&
        !platform::MoveFileOver(stagedThumbnail, SlotThumbnailPath(slot), &problem))
        return failed(SlotThumbnailPath(slot));
    if (!platform::MoveFileOver(stagedData, SlotDataPath(slot), &problem))
        return failed(SlotDataPath(slot));
    return SlotSettle::Finished;
}

void FinishInterruptedSaves() {
    std::string problem;
    if (!SlotFolderIsOwn(&problem)) {
        app::gLog.Line(2, kSource, 0, problem + "; what is in it is left alone");
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::string why;
        const SlotSettle settled = FinishInterruptedSave(slot, &why);
        const std::string name = platform::Sjis(SlotDataPath(slot));
        if (settled == SlotSettle::Finished)
            app::gLog.Line(1, kSource, slot, name + ": an interrupted save is finished");
        else if (settled == SlotSettle::Dropped)
            app::gLog.Line(1, kSource, slot,
                           name + ": a save cut off before its record was written is dropped");
        else if (settled == SlotSettle::Failed)
            app::gLog.Line(
                2, kSource, slot,
                name + ": an interrupted save cannot be finished: " + platform::Sjis(why));
    }
}

bool ReadSlot(int slot, SceneSnapshot* out, std::string* why) {
    if (slot < 0 || slot >= kSlotCount) {
        if (why) *why = "there is no slot " + std::to_string(slot);
        return false;
    }
    platform::FileRead file = ReadSlotFile(SlotDataPath(slot));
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
