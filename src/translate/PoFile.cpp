// PO files through libgettextpo, gettext's own parser: the format's escapes,
// continuation lines, contexts, flags and obsolete entries are read exactly
// as msgfmt reads them.
#include <gettext-po.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "translate/Catalog.h"

namespace translate {

namespace {

// The parser reports through plain function pointers without a user
// argument; the read in progress keeps its first error here. Reads happen on
// one thread (start-up and advtool), never two at once.
struct ReadErrors {
    std::string first;
    int count = 0;
};
ReadErrors* gErrors = nullptr;

std::string Where(const char* file, std::size_t line) {
    std::string where = file ? file : "";
    if (file && line != static_cast<std::size_t>(-1)) where += ":" + std::to_string(line);
    return where;
}

void Note(int severity, const char* file, std::size_t line, const char* text) {
    if (severity == PO_SEVERITY_WARNING || gErrors == nullptr) return;
    ++gErrors->count;
    if (!gErrors->first.empty()) return;
    std::string message = text ? text : "unreadable";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    gErrors->first = file ? Where(file, line) + ": " + message : message;
}

// A fatal report is the parser's summary at the end of the file ("found N
// fatal errors"), made after it has read everything: the handler returns
// and po_file_read hands back what it read, which the caller then drops.
void XError(int severity, po_message_t, const char* file, std::size_t line, std::size_t, int,
            const char* text) {
    Note(severity, file, line, text);
}

void XError2(int severity, po_message_t, const char* file1, std::size_t line1, std::size_t, int,
             const char* text1, po_message_t, const char*, std::size_t, std::size_t, int,
             const char*) {
    Note(severity, file1, line1, text1);
}

struct FileCloser {
    void operator()(po_file_t file) const { po_file_free(file); }
};
struct IteratorCloser {
    void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};

std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// The line of every entry's "msgid" in the file, in order: the parser
// keeps the source references of an entry but not its own line, and the
// entries come out in the order their msgid lines stand (obsolete "#~"
// entries are not msgid lines).
std::vector<int> MsgidLines(const std::vector<std::uint8_t>& bytes) {
    std::vector<int> lines;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view row = text.substr(start, end - start);
        if (row.starts_with("msgid ") || row.starts_with("msgid\t")) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool ReadPoFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                std::vector<CatalogEntry>* entries, std::string* header, std::string* why) {
    ReadErrors errors;
    gErrors = &errors;
    const po_xerror_handler handler{&XError, &XError2};
    std::unique_ptr<struct po_file, FileCloser> po(po_file_read(file.c_str(), &handler));
    gErrors = nullptr;
    if (!po || errors.count > 0) {
        *why = errors.first.empty() ? file.string() + ": cannot be read" : errors.first;
        return false;
    }
    const std::vector<int> lines = MsgidLines(bytes);
    std::size_t index = 0;
    std::unique_ptr<struct po_message_iterator, IteratorCloser> it(
        po_message_iterator(po.get(), nullptr));
    for (po_message_t m = po_next_message(it.get()); m != nullptr; m = po_next_message(it.get())) {
        if (po_message_is_obsolete(m)) continue;
        const int line = index < lines.size() ? lines[index] : 0;
        ++index;
        CatalogEntry entry;
        entry.id = Text(po_message_msgid(m));
        // The header entry. (po_file_domain_header hands out a copy it never
        // frees; the iterator's message is the file's own.)
        if (entry.id.empty()) {
            *header = Text(po_message_msgstr(m));
            continue;
        }
        entry.context = Text(po_message_msgctxt(m));
        // A plural entry has no single text to show; its msgstr is null.
        entry.text = Text(po_message_msgstr(m));
        entry.fuzzy = po_message_is_fuzzy(m) != 0;
        entry.line = line;
        entries->push_back(std::move(entry));
    }
    return true;
}

}  // namespace translate
