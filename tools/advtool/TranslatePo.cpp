/*
 * Builds a gettext template. PoEntries merges texts that share a context and msgid into the entry
 * first added, keeping first-added order and gathering each distinct comment and reference.
 * PoQuoted writes a PO string literal, and AppendField splits multi-line texts as gettext's tools
 * do. PoTemplate writes a fuzzy header of placeholder fields, then each entry's comments,
 * references, msgctxt, msgid and an empty msgstr.
 */
#include "advtool/TranslatePo.h"

#include <algorithm>
#include <cstdio>

namespace advtool {

namespace {

// '\x04' is the separator gettext puts between context and msgid, so ("a", "bc") and ("ab", "c")
// get different keys.
std::string Key(std::string_view context, std::string_view id) {
    std::string key(context);
    key += '\x04';
    key += id;
    return key;
}

void AddOnce(std::vector<std::string>* list, std::string_view text) {
    // Empty texts are dropped, so an empty reference or comment writes no line; the search is
    // linear over the entry's list.
    if (text.empty() || std::find(list->begin(), list->end(), text) != list->end()) return;
    list->emplace_back(text);
}

// The escape of a character that has a named one in PO strings; null for
// the others.
const char* Escape(char c) {
    // Control characters without a named escape fall through to the octal form in PoQuoted.
    switch (c) {
        case '\\':
            return "\\\\";
        case '"':
            return "\\\"";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

// A comment stays on its one line.
std::string OneLine(std::string text) {
    // Comments and references are written after "#." and "#:", where a line break would end them.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

// "msgid" and its string; a text with line breaks is written as gettext's
// tools write it: an empty first string, then one string per line, each
// ending after its "\n".
void AppendField(std::string* out, std::string_view keyword, std::string_view text) {
    *out += keyword;
    const std::size_t firstBreak = text.find('\n');
    // One string when there is no break or only a final one: "a\n" stays msgid "a\n", while "a\nb"
    // becomes msgid "" then "a\n" then "b".
    if (firstBreak == std::string_view::npos || firstBreak + 1 == text.size()) {
        *out += ' ' + PoQuoted(text) + '\n';
        return;
    }
    *out += " \"\"\n";
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // Each piece runs through its own '\n'; the last piece may have none.
        end = end == std::string_view::npos ? text.size() : end + 1;
        *out += PoQuoted(text.substr(start, end - start)) + '\n';
        start = end;
    }
}

}  // namespace

void PoEntries::Add(std::string_view context, std::string_view id, std::string_view reference,
                    std::string_view comment, bool page) {
    // emplace never overwrites: a repeated key keeps its first index, so its page flag comes from
    // the first Add only.
    const auto [it, added] = index_.emplace(Key(context, id), entries_.size());
    if (added) entries_.push_back({std::string(context), std::string(id), {}, {}, page});
    PoEntry& entry = entries_[it->second];
    AddOnce(&entry.comments, OneLine(std::string(comment)));
    AddOnce(&entry.references, OneLine(std::string(reference)));
}

std::string PoQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (const char* escape = Escape(c)) {
            out += escape;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char octal[8];
            // Eight bytes hold the backslash, three digits and the terminating null.
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string PoTemplate(const PoHeader& header, const std::vector<PoEntry>& entries) {
    // The header's placeholders are those msginit replaces; the fuzzy flag
    // marks a template, and msginit clears it.
    std::string out = "# Translation template of " + OneLine(header.project) +
                      ", made by advtool translate extract.\n"
                      "#\n"
                      "#, fuzzy\n"
                      "msgid \"\"\n"
                      "msgstr \"\"\n";
    // Each header field is its own quoted string, with its line break written as \n.
    const std::string fields[] = {
        "Project-Id-Version: " + OneLine(header.project) + "\n",
        "Report-Msgid-Bugs-To: \n",
        "POT-Creation-Date: " + OneLine(header.creationDate) + "\n",
        "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n",
        "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n",
        "Language-Team: LANGUAGE <LL@li.org>\n",
        "Language: \n",
        "MIME-Version: 1.0\n",
        "Content-Type: text/plain; charset=UTF-8\n",
        "Content-Transfer-Encoding: 8bit\n",
    };
    for (const std::string& field : fields) out += PoQuoted(field) + '\n';
    for (const PoEntry& entry : entries) {
        // A blank line parts each entry from the one before it.
        out += '\n';
        for (const std::string& comment : entry.comments) out += "#. " + comment + '\n';
        for (const std::string& reference : entry.references) out += "#: " + reference + '\n';
        AppendField(&out, "msgctxt", entry.context);
        AppendField(&out, "msgid", entry.id);
        // The template leaves every msgstr empty for the translator.
        out += "msgstr \"\"\n";
    }
    return out;
}

}  // namespace advtool
