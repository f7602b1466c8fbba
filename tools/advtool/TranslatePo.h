#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The gettext template advtool translate extract writes: entries keyed by
// context and original text, each with its extracted comments ("#.") and
// source references ("#:"), and the text of a POT file the standard tools
// (msginit, msgmerge, msgfmt) read.
namespace advtool {

struct PoEntry {
    std::string context;  // msgctxt, UTF-8
    std::string id;       // msgid, UTF-8, never empty
    std::vector<std::string> comments;
    std::vector<std::string> references;
    bool page = false;  // a page of the story, which the message window lays out
};

// The entries in the order they were first added; an entry added again
// with the same context and text is one entry that gathers the new
// comment and reference.
class PoEntries {
  public:
    // Empty comments and references are not kept, nor repeated ones.
    void Add(std::string_view context, std::string_view id, std::string_view reference,
             std::string_view comment, bool page = false);
    const std::vector<PoEntry>& List() const { return entries_; }

  private:
    std::vector<PoEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // context '\x04' id -> entry
};

struct PoHeader {
    std::string project;       // Project-Id-Version
    std::string creationDate;  // POT-Creation-Date, "2024-05-01 12:00+0000"
};

// A string as a PO file writes it: quoted, with '\\', '"' and control
// characters escaped.
std::string PoQuoted(std::string_view text);

// The whole template: the header entry (fuzzy, with the fields msginit
// fills in) and then every entry.
std::string PoTemplate(const PoHeader& header, const std::vector<PoEntry>& entries);

}  // namespace advtool
