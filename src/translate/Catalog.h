#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A translation catalog: the translated texts of a gettext PO file (read with
// gettext's own parser, libgettextpo) or of a compiled MO file, found by
// context and original text. Entries that are fuzzy, empty or plural-only
// are left out, so a lookup of them finds nothing and the original shows.
namespace translate {

// One entry as the file holds it, with its line (PO only; 0 for MO).
struct CatalogEntry {
    std::string context;
    std::string id;
    std::string text;
    bool fuzzy = false;
    int line = 0;
};

class Catalog {
  public:
    // A translation of a long game is a few megabytes; a file past this is
    // refused before it is read.
    static constexpr std::uint64_t kMaxFileBytes = 64u << 20;

    // Reads a ".po" or ".mo" file by its extension. False, with why naming
    // the file (and the line, for a PO syntax error), when it cannot be read,
    // does not parse, is not UTF-8, or is larger than the bound; the catalog
    // is then empty.
    bool Load(const std::filesystem::path& file, std::string* why);

    // The translation of id in context, or null when there is none to show.
    const std::string* Find(std::string_view context, std::string_view id) const;
    // A field of the header entry ("X-Font-Family"), empty when missing.
    std::string HeaderField(std::string_view name) const;
    std::size_t Size() const { return texts_.size(); }
    bool Empty() const { return texts_.empty(); }

    // Every entry of the file as read (fuzzy and empty ones too, the header
    // left out), for checks of a translation.
    const std::vector<CatalogEntry>& Entries() const { return entries_; }

  private:
    void Index();

    std::vector<CatalogEntry> entries_;
    std::string header_;
    // context + '\x04' + id -> text, as MO files key entries.
    std::unordered_map<std::string, std::string> texts_;
};

// Reads the entries of a PO file with libgettextpo. False with why filled
// ("FILE:LINE: message" for the first error) when it does not parse.
// The file's bytes, already read, give each entry's line.
bool ReadPoFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                std::vector<CatalogEntry>* entries, std::string* header, std::string* why);
// Reads the entries of an MO file from its bytes, every offset and length
// checked against the buffer. False with why filled when it is not one.
bool ReadMoBytes(const std::vector<std::uint8_t>& bytes, std::vector<CatalogEntry>* entries,
                 std::string* header, std::string* why);

// A field of a PO header ("Name: value" lines), empty when missing.
std::string HeaderFieldOf(std::string_view header, std::string_view name);

}  // namespace translate
