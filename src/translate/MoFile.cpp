// Compiled MO files, read from memory with every offset and length checked
// against the buffer: a damaged or hostile file is refused, never read past.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "translate/Catalog.h"

namespace translate {

namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;
constexpr std::size_t kHeaderBytes = 28;

class MoView {
  public:
    explicit MoView(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool Word(std::size_t at, std::uint32_t* out) const {
        if (at > bytes_.size() || bytes_.size() - at < 4) return false;
        std::uint32_t w = 0;
        std::memcpy(&w, bytes_.data() + at, 4);
        *out = swapped_ ? __builtin_bswap32(w) : w;
        return true;
    }
    void SetSwapped(bool swapped) { swapped_ = swapped; }

    // String k of the table at tableOffset: its (length, offset) pair, and
    // the bytes it points at, all inside the file.
    bool String(std::uint32_t tableOffset, std::uint32_t k, std::string_view* out) const {
        const std::uint64_t pair = std::uint64_t{tableOffset} + std::uint64_t{k} * 8;
        std::uint32_t length = 0, offset = 0;
        if (pair > bytes_.size() || !Word(static_cast<std::size_t>(pair), &length) ||
            !Word(static_cast<std::size_t>(pair) + 4, &offset))
            return false;
        if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
        *out = std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset, length);
        return true;
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    bool swapped_ = false;
};

// An MO key is "context\x04id", and a plural id is "id\0plural"; the text of
// a plural entry is its forms joined by '\0', of which the engine shows none.
CatalogEntry EntryOf(std::string_view key, std::string_view text) {
    CatalogEntry entry;
    const std::size_t split = key.find('\x04');
    if (split != std::string_view::npos) {
        entry.context = std::string(key.substr(0, split));
        key.remove_prefix(split + 1);
    }
    const bool plural = key.find('\0') != std::string_view::npos;
    entry.id = std::string(key.substr(0, key.find('\0')));
    if (!plural) entry.text = std::string(text);
    return entry;
}

}  // namespace

bool ReadMoBytes(const std::vector<std::uint8_t>& bytes, std::vector<CatalogEntry>* entries,
                 std::string* header, std::string* why) {
    MoView mo(bytes);
    std::uint32_t magic = 0;
    if (bytes.size() < kHeaderBytes || !mo.Word(0, &magic) ||
        (magic != kMagic && magic != kMagicSwapped)) {
        *why = "not a compiled translation (MO) file";
        return false;
    }
    mo.SetSwapped(magic == kMagicSwapped);
    std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    mo.Word(4, &revision);
    mo.Word(8, &count);
    mo.Word(12, &originals);
    mo.Word(16, &translations);
    if ((revision >> 16) > 1) {
        *why = "MO revision " + std::to_string(revision >> 16) + " is not one this engine reads";
        return false;
    }
    // Each entry needs two 8-byte pairs: a count the file cannot hold is a
    // damaged file, refused before anything is reserved for it.
    if (count > bytes.size() / 16) {
        *why = "MO file claims " + std::to_string(count) + " entries, more than it can hold";
        return false;
    }
    entries->reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::string_view key, text;
        if (!mo.String(originals, k, &key) || !mo.String(translations, k, &text)) {
            *why = "MO entry " + std::to_string(k) + " points outside the file";
            entries->clear();
            return false;
        }
        if (key.empty()) {
            *header = std::string(text);
            continue;
        }
        entries->push_back(EntryOf(key, text));
    }
    return true;
}

}  // namespace translate
