/*
 * Builds the gallery lists from two config files in the package, using one ScriptReader for both.
 * The CG file fills cgs and entries: each line becomes one entry whose pictures take consecutive
 * places in cgs. The memories file sets memoryCount and memoriesPerPage. The caps on pictures,
 * entries and memories keep every index within the data.dat flags. FindCg then maps a picture file
 * name back to its index in cgs.
 */
#include "save/GalleryList.h"

#include <cstdio>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"

namespace save {
namespace {

constexpr const char* kCgFile = "CONFIG\\CGMODE.TXT";
constexpr const char* kMemoryFile = "CONFIG\\OMOIDEMODE.TXT";

// The lines of a list file as the script reader gives them.
std::vector<std::string> ListLines(ScriptReader& reader) {
    std::vector<std::string> lines;
    // Each token stands for one line. Blank tokens and line-end tokens are dropped, so blank lines
    // yield no entry.
    for (std::string token = reader.ReadToken(); token != "EOF"; token = reader.ReadToken()) {
        if (token.empty() || token == "\n") continue;
        lines.push_back(std::move(token));
    }
    return lines;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-blind comparison of Shift-JIS texts: only single-byte letters fold,
// so the second byte of a double-byte character never matches another one.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A lead byte in the last position has no second byte. It falls through to the single-byte
        // comparison, and b[i + 1] is in range because both texts have the same size.
        if (platform::IsSjisLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

void LogCut(const char* file, const std::string& what) {
    app::gLog.Line(2, file, 0, what);
}

}  // namespace

int GalleryList::FindCg(std::string_view name) const {
    // Only the part before the first dot is compared: "ev01.png" looks up "ev01". A name with no
    // dot is compared whole.
    const std::string_view base = name.substr(0, name.find('.'));
    for (std::size_t i = 0; i < cgs.size(); ++i)
        if (SameName(base, cgs[i].name)) return static_cast<int>(i);
    return -1;
}

void GalleryList::LoadCgList(ScriptReader& reader) {
    cgs.clear();
    entries.clear();
    for (const std::string& line : ListLines(reader)) {
        // This is checked before a line is added. With 60 entries already kept, the 61st line
        // stops the load.
        if (entries.size() == kMaxEntries) {
            LogCut(kCgFile,
                   "more than " + std::to_string(kMaxEntries) + " entries; the rest are left out");
            break;
        }
        // An empty name would match any picture named by its extension
        // alone: empty names are left out, and a line of none is no entry.
        std::vector<std::string> names;
        for (std::string& name : script::SplitAtCommas(line))
            if (!name.empty()) names.push_back(std::move(name));
        if (names.empty()) {
            LogCut(kCgFile, "line '" + line + "' names no picture; skipped");
            continue;
        }
        // An entry is kept whole or not at all. With 254 pictures kept, a line of 3 names makes
        // 257, which is more than 256, so that line and every later one are left out.
        if (cgs.size() + names.size() > kMaxCgs) {
            LogCut(kCgFile, "more than " + std::to_string(kMaxCgs) +
                                " pictures; this entry and the rest are left out");
            break;
        }
        // The entry's index is its place in entries before the push. Each of its pictures points
        // back to it.
        const int entry = static_cast<int>(entries.size());
        // firstCg is the current end of cgs, so the first name on the line becomes the key
        // picture.
        entries.push_back({static_cast<int>(cgs.size()), static_cast<int>(names.size())});
        for (const std::string& name : names) cgs.push_back({name, entry});
    }
    char text[128];
    std::snprintf(text, sizeof text, "CGモード 全CG数 %d枚/サムネイル枚数 %d枚",
                  static_cast<int>(cgs.size()), static_cast<int>(entries.size()));
    app::gLog.Message(1, platform::Sjis(text));
}

void GalleryList::LoadMemoryList(ScriptReader& reader) {
    memoryCount = memoriesPerPage = 0;
    for (const std::string& line : ListLines(reader)) {
        const std::vector<std::string> values = script::SplitAtCommas(line);
        // A line with fewer than two values gets count -1, which sends it to the skip below.
        const int count = values.size() >= 2 ? script::ParseInt(values[0]) : -1;
        const int perPage = values.size() >= 2 ? script::ParseInt(values[1]) : 0;
        // The gallery divides by the number per page and keeps one flag per
        // memory: a line that breaks either is left out.
        if (count < 0 || perPage < 1) {
            LogCut(kMemoryFile,
                   "line '" + line + "' is not a count and a number per page; skipped");
            continue;
        }
        // Each valid line overwrites the values before it, so the last valid line stands.
        memoryCount = count;
        memoriesPerPage = perPage;
        // A count of 25 is logged and cut to 20.
        if (memoryCount > kMaxMemories) {
            LogCut(kMemoryFile, std::to_string(memoryCount) + " memories: only " +
                                    std::to_string(kMaxMemories) + " have a flag; cut to that");
            memoryCount = kMaxMemories;
        }
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "思いでモード 全サムネイル枚数 %d枚/1ページの表示サムネイル数 %d枚", memoryCount,
                  memoriesPerPage);
    app::gLog.Message(1, platform::Sjis(text));
}

// When a file fails to open, its list is cleared here. Nothing from an earlier Read stays behind.
void GalleryList::Read(const PackArchive* pack) {
    ScriptReader reader(pack);
    if (reader.Open(kCgFile)) {
        LoadCgList(reader);
    } else {
        cgs.clear();
        entries.clear();
        app::gLog.Message(2, platform::Sjis("コンフィグファイル CONFIG\\CGMODE.TXT "
                                            "の読み込みに失敗しました"));
    }
    if (reader.Open(kMemoryFile)) {
        LoadMemoryList(reader);
    } else {
        memoryCount = memoriesPerPage = 0;
        app::gLog.Message(2, platform::Sjis("コンフィグファイル CONFIG\\OMOIDEMODE.TXT "
                                            "の読み込みに失敗しました"));
    }
}

}  // namespace save
