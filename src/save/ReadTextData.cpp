#include "save/ReadTextData.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace save {
namespace {

using RecordBytes = std::array<std::uint8_t, ReadTextData::kRecordSize>;

void LogOpenFailure() {
    app::gLog.Message(2,
                      platform::Sjis("text.datのopenに失敗しました。既読データーが失われます。"));
}

void Log(int level, const std::string& message) {
    app::gLog.Line(level, "text.dat", 0, message);
}

void Scramble(std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[i] ^= kReadTextKey;
}

// A name fits a record when it leaves room for the terminator and has no
// zero byte of its own (it would read back cut short).
bool Storable(const std::string& name) {
    return name.size() < ReadTextData::kNameSize && name.find('\0') == std::string::npos;
}

RecordBytes EncodeRecord(const std::string& name, std::int32_t line) {
    RecordBytes rec{};
    std::copy(name.begin(), name.end(), rec.begin());
    const auto u = static_cast<std::uint32_t>(line);
    for (std::size_t i = 0; i < 4; ++i)
        rec[ReadTextData::kNameSize + i] = static_cast<std::uint8_t>(u >> (8 * i));
    Scramble(rec.data(), rec.size());
    return rec;
}

// Unscrambles one record; nullopt when its name has no terminator.
std::optional<std::pair<std::string, std::int32_t>> DecodeRecord(const std::uint8_t* scrambled) {
    RecordBytes rec;
    std::copy_n(scrambled, rec.size(), rec.begin());
    Scramble(rec.data(), rec.size());
    const auto nameEnd = rec.begin() + ReadTextData::kNameSize;
    const auto zero = std::find(rec.begin(), nameEnd, std::uint8_t{0});
    if (zero == nameEnd) return std::nullopt;
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(rec[ReadTextData::kNameSize + i]) << (8 * i);
    return std::make_pair(std::string(rec.begin(), zero), static_cast<std::int32_t>(u));
}

}  // namespace

void ReadTextData::Record(const std::string& name, std::int32_t line) {
    std::int32_t& mark = marks_[name];
    mark = std::max(mark, line);
}

std::int32_t ReadTextData::FurthestLine(const std::string& name) const {
    auto it = marks_.find(name);
    return it == marks_.end() ? 0 : it->second;
}

void ReadTextData::Parse(const std::uint8_t* bytes, std::size_t size, ParseNotes* notes) {
    marks_.clear();
    const std::size_t count = size / kRecordSize;
    if (size % kRecordSize != 0 && notes)
        notes->Add("size " + std::to_string(size) + " is not a multiple of " +
                       std::to_string(kRecordSize) + "; the incomplete last record is ignored",
                   true);
    for (std::size_t i = 0; i < count; ++i) {
        auto rec = DecodeRecord(bytes + i * kRecordSize);
        if (!rec) {
            if (notes)
                notes->Add(
                    "record " + std::to_string(i) + " is damaged (its name has no end); skipped",
                    true);
            continue;
        }
        marks_[rec->first] = rec->second;
    }
}

bool ReadTextData::Read(const std::string& path) {
    DataFileRead file = ReadDataFile(path, "text.dat", kMaxFileBytes);
    if (!file.bytes) {
        LogOpenFailure();
        return false;
    }
    ParseNotes notes;
    Parse(file.bytes->data(), file.bytes->size(), &notes);
    for (const std::string& line : notes.lines) Log(2, line);
    // The next write would drop the damaged parts: the file goes aside
    // first, and the marks that could be read take its place at once.
    if (notes.lossy && KeepUnusableFile(path, "text.dat", "was not used as it is")) Write(path);
    return true;
}

bool ReadTextData::Write(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(marks_.size() * kRecordSize);
    for (const auto& [name, line] : marks_) {
        // A name that does not fit a record is left out of the file rather
        // than cut: a cut name could stand for another script. Its mark
        // still works for the rest of this run.
        if (!Storable(name)) {
            Log(2, "script name '" + name + "' does not fit in " + std::to_string(kNameSize - 1) +
                       " bytes; its read mark is not kept");
            continue;
        }
        const RecordBytes rec = EncodeRecord(name, line);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
    if (platform::WriteFileAtomic(path, bytes.data(), bytes.size())) return true;
    // A read-only text.dat, or a folder or FIFO in its place, is refused by
    // the write and kept as it is.
    LogOpenFailure();
    return false;
}

std::string ReadTextDataPath(const std::string& folder) {
    return folder + "/" + ReadTextData::kFileName;
}

}  // namespace save
