/*
 * Turns added entries into package bytes. Add checks each name and size and keeps the entry in
 * order. Build lays out the plain header, then one scrambled directory record per entry, then each
 * entry's scrambled data. WriteFile calls Build and writes the result.
 */
#include "resource/PackWriter.h"

#include <cstring>
#include <limits>

#include "platform/GameFiles.h"

namespace {

// Sizes, offsets and the total file are held to the int32 range the reader's PackEntry fields use.
constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Little-endian: 0x01020304 becomes bytes 04 03 02 01.
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool PackWriter::Add(std::string name, std::vector<std::uint8_t> bytes, std::string* error) {
    if (name.empty()) {
        SetError(error, "an entry name is empty");
        return false;
    }
    // The name plus its terminating zero must fit the 128-byte name field, so 127 bytes is the
    // longest accepted.
    if (name.size() >= static_cast<std::size_t>(kPackNameSize)) {
        SetError(error, "entry name is " + std::to_string(name.size()) +
                            " bytes long; names must be shorter than " +
                            std::to_string(kPackNameSize) + " bytes");
        return false;
    }
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        // A zero byte falls under b < 0x20, so it is refused here too.
        if (b < 0x20 || b == 0x7F) {
            SetError(error, "entry name holds a control byte");
            return false;
        }
    }
    if (bytes.size() > static_cast<std::size_t>(kMaxFileSize)) {
        SetError(error, "entry is too large for a package");
        return false;
    }
    entries_.push_back(Entry{std::move(name), std::move(bytes)});
    return true;
}

std::optional<std::vector<std::uint8_t>> PackWriter::Build(std::string* error) const {
    // Example: two entries of 10 and 20 bytes give 8 + 2 * 136 + 30 = 310 bytes.
    std::int64_t total = kPackHeaderSize +
                         std::int64_t{kPackRecordSize} * static_cast<std::int64_t>(entries_.size());
    for (const Entry& e : entries_) total += static_cast<std::int64_t>(e.bytes.size());
    if (total > kMaxFileSize) {
        SetError(error, "the package would reach 2 GiB, more than the format can address");
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0);
    std::memcpy(out.data(), kPackMagic, sizeof kPackMagic);
    PutLe32(out.data() + 4, static_cast<std::uint32_t>(entries_.size()));

    std::size_t record = kPackHeaderSize;
    // Offsets count from the start of the file. The first entry's data starts right after the last
    // directory record.
    std::size_t data = kPackHeaderSize + std::size_t{kPackRecordSize} * entries_.size();
    for (const Entry& e : entries_) {
        // Zero-initialised, so the name is zero-terminated and padded before scrambling.
        std::uint8_t plain[kPackRecordSize] = {};
        std::memcpy(plain, e.name.data(), e.name.size());
        PutLe32(plain + kPackNameSize, static_cast<std::uint32_t>(e.bytes.size()));
        PutLe32(plain + kPackNameSize + 4, static_cast<std::uint32_t>(data));
        // The padding is scrambled too, so it is not stored as zeros.
        for (int i = 0; i < kPackRecordSize; ++i) out[record + i] = cipher_.Scramble(plain[i]);
        for (std::size_t i = 0; i < e.bytes.size(); ++i)
            out[data + i] = cipher_.Scramble(e.bytes[i]);
        record += kPackRecordSize;
        data += e.bytes.size();
    }
    return out;
}

bool PackWriter::WriteFile(const std::filesystem::path& path, std::string* error) const {
    auto bytes = Build(error);
    if (!bytes) return false;
    if (!platform::WriteFileAtomic(path, bytes->data(), bytes->size())) {
        SetError(error, "cannot write " + path.string());
        return false;
    }
    return true;
}
