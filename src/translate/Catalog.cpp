/*
 * Loads a gettext catalog and answers lookups by context and id. Load reads the whole file under
 * the size bound and picks the PO or MO reader by extension. It refuses a header whose charset is
 * not UTF-8, and only then keeps the entries and header and builds the lookup map with Index. Find
 * and HeaderField read that state, and a failed Load leaves all three members empty.
 */
#include "translate/Catalog.h"

#include <algorithm>
#include <cctype>

#include "platform/GameFiles.h"

namespace translate {

namespace {

// Each byte goes through unsigned char, because std::tolower takes only values an unsigned char
// can hold or EOF.
std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Key("engine", "OFF") is "engine\x04OFF". An entry without a context gets "\x04OFF", so no
// context and an empty context share one key.
std::string Key(std::string_view context, std::string_view id) {
    std::string key(context);
    key += '\x04';
    key += id;
    return key;
}

// The header's charset: UTF-8 (or plain ASCII, or the template's
// placeholder) is all the engine reads; texts in another charset would need
// converting, which translators' tools do for them.
bool CharsetIsUtf8(std::string_view header, std::string* charset) {
    // "Content-Type: text/plain; charset=UTF-8" lowers to "text/plain; charset=utf-8", and
    // everything after "charset=" to the line's end, here "utf-8", is the charset.
    const std::string type = Lowered(HeaderFieldOf(header, "Content-Type"));
    const std::size_t at = type.find("charset=");
    *charset = at == std::string::npos ? "" : type.substr(at + 8);
    return charset->empty() || *charset == "utf-8" || *charset == "utf8" || *charset == "charset" ||
           *charset == "ascii" || *charset == "us-ascii";
}

}  // namespace

// Field names match case-insensitively, and the first matching line wins; "content-type:
// text/plain\r" yields "text/plain". A missing field and an empty value both give "".
std::string HeaderFieldOf(std::string_view header, std::string_view name) {
    const std::string wanted = Lowered(name) + ":";
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(start, end - start);
        if (line.size() >= wanted.size() && Lowered(line.substr(0, wanted.size())) == wanted) {
            std::string_view value = line.substr(wanted.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
                value.remove_suffix(1);
            return std::string(value);
        }
        start = end + 1;
    }
    return {};
}

bool Catalog::Load(const std::filesystem::path& file, std::string* why) {
    // Cleared first, so that every failure return below leaves the catalog empty.
    entries_.clear();
    header_.clear();
    texts_.clear();
    // Checked whole before any parser sees it: a regular file within the
    // bound (a FIFO or a sparse giant is refused at once).
    platform::FileRead read = platform::ReadRegularFile(file, kMaxFileBytes);
    if (read.status != platform::FileStatus::Ok) {
        *why = file.string() + ": " + read.why;
        return false;
    }
    std::vector<CatalogEntry> entries;
    std::string header;
    // The extension is lowered, so "NAME.MO" is read as MO too.
    const bool mo = Lowered(file.extension().string()) == ".mo";
    const bool ok = mo ? ReadMoBytes(read.bytes, &entries, &header, why)
                       : ReadPoFile(file, read.bytes, &entries, &header, why);
    if (!ok) {
        // Only the MO reader's message gets the file name here, since a PO error already comes as
        // "FILE:LINE: message".
        if (mo) *why = file.string() + ": " + *why;
        return false;
    }
    std::string charset;
    if (!CharsetIsUtf8(header, &charset)) {
        *why = file.string() + ": the texts are in " + charset +
               "; save the file as UTF-8 (msgconv -t UTF-8)";
        return false;
    }
    entries_ = std::move(entries);
    header_ = std::move(header);
    Index();
    return true;
}

void Catalog::Index() {
    for (const CatalogEntry& entry : entries_) {
        // The header's empty id, plural MO entries (whose text is empty) and fuzzy entries never
        // reach the map. For a duplicate key, emplace keeps the first entry.
        if (entry.fuzzy || entry.text.empty() || entry.id.empty()) continue;
        texts_.emplace(Key(entry.context, entry.id), entry.text);
    }
}

const std::string* Catalog::Find(std::string_view context, std::string_view id) const {
    // The returned pointer stays valid until the next Load clears texts_.
    if (texts_.empty()) return nullptr;
    const auto found = texts_.find(Key(context, id));
    return found == texts_.end() ? nullptr : &found->second;
}

std::string Catalog::HeaderField(std::string_view name) const {
    return HeaderFieldOf(header_, name);
}

}  // namespace translate
