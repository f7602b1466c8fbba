/*
 * Reads a game's scripts for read-only tools, either from its system.pkd package or from a UTF-8
 * source tree. FindSystem picks the source, and Fail turns any fatal problem into a message on
 * stderr and CLI::RuntimeError(1). LoadGameScripts gathers each SCP\…\*.SCP entry, records
 * per-file problems instead of stopping, and sorts the result. LoadGameText fetches one other file
 * by its backslash entry name from that same source. Folder and entry names are matched in any
 * ASCII case throughout.
 */
#include "advtool/GameScripts.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string_view>

#include "advtool/SourceText.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"

namespace advtool {

namespace fs = std::filesystem;

namespace {

// The exception carries only the exit code, so the message has to reach stderr first.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// Going through unsigned char keeps Shift-JIS bytes, which are negative as char, inside toupper's
// allowed range.
std::string AsciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The child of dir with this name in any ASCII case, if there is one.
std::optional<fs::path> FindChild(const fs::path& dir, const std::string& name) {
    // The error_code overloads make a missing or unlistable folder end the loop and give nothing,
    // rather than throwing.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (AsciiUpper(it->path().filename().string()) == AsciiUpper(name)) return it->path();
    }
    return std::nullopt;
}

// Takes an upper-cased backslash name; only the prefix and suffix are checked, so
// "SCP\\SUB\\X.SCP" counts too.
bool IsScriptName(const std::string& upper) {
    return upper.starts_with("SCP\\") && upper.ends_with(".SCP");
}

void LoadPackage(const fs::path& file, GameScripts* out) {
    PackArchive pack;
    if (!pack.Open(file.string()))
        Fail(file.string() + " cannot be read as a package (missing, damaged or not a package)");
    for (const auto& [key, entry] : pack.Directory()) {
        if (!IsScriptName(key)) continue;
        ScriptSource s;
        // The stored name is preferred, and the directory key is used when it is empty.
        s.entry = std::string(pack.StoredName(key));
        if (s.entry.empty()) s.entry = key;
        auto bytes = pack.ReadEntryBytes(key);
        if (bytes) {
            s.bytes.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        } else {
            s.readable = false;
            out->problems.push_back(file.string() + ": the entry " + ShownUtf8(s.entry) +
                                    " is damaged (its data lies outside the file)");
        }
        out->scripts.push_back(std::move(s));
    }
}

// The entry is the path relative to base, each part in Shift-JIS joined by backslashes. For
// example, base/SCP/ch1/a.scp gives "SCP\\ch1\\a.scp". A part that cannot convert drops the file
// from the list entirely.
void LoadSourceFile(const fs::path& file, const fs::path& base, GameScripts* out) {
    const std::string shown = file.string();
    std::string entry;
    for (const fs::path& part : file.lexically_relative(base)) {
        auto sjis = platform::TryUtf8ToSjis(part.string());
        if (!sjis) {
            out->problems.push_back(shown + ": the file name cannot be written in Shift-JIS");
            return;
        }
        if (!entry.empty()) entry += '\\';
        entry += *sjis;
    }
    ScriptSource s;
    s.entry = entry;
    auto bytes = platform::ReadWholeFile(file, kMaxPackEntryBytes);
    std::optional<std::string> text;
    if (!bytes) {
        out->problems.push_back("cannot read " + shown);
    } else {
        SjisFailure failure;
        text = SourceToSjis(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
            &failure);
        if (!text)
            out->problems.push_back(
                shown + " line " + std::to_string(failure.line) +
                ": not UTF-8 text that Shift-JIS can hold; the script is left out");
    }
    // A file that could not be read or converted is still listed, with readable false.
    s.readable = text.has_value();
    if (text) s.bytes = std::move(*text);
    out->scripts.push_back(std::move(s));
}

// Dereferences the SCP child unchecked: callers reach here only after HasScriptFolder found it
// under base.
void LoadSourceTree(const fs::path& base, GameScripts* out) {
    const auto scp = FindChild(base, "SCP");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(*scp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        if (AsciiUpper(it->path().extension().string()) != ".SCP") continue;
        LoadSourceFile(it->path(), base, out);
    }
    // A listing error ends the loop, then aborts the whole load, even though some files were
    // already read.
    if (ec) Fail("cannot list " + scp->string() + ": " + ec.message());
}

bool HasScriptFolder(const fs::path& dir) {
    const auto scp = FindChild(dir, "SCP");
    std::error_code ec;
    return scp && fs::is_directory(*scp, ec);
}

// Where a game's system files come from: its package, or the folder of a
// source tree that holds "SCP".
struct SystemSource {
    std::optional<fs::path> package;
    fs::path tree;
};

// Precedence: system.pkd wins, then a system folder holding SCP, then the folder itself. A folder
// with both system.pkd and system/SCP uses the package.
SystemSource FindSystem(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) Fail(dir.string() + " is not a folder");
    const auto system = FindChild(dir, "system");
    if (const auto package = FindChild(dir, "system.pkd")) return {package, {}};
    if (system && HasScriptFolder(*system)) return {std::nullopt, *system};
    if (HasScriptFolder(dir)) return {std::nullopt, dir};
    Fail(dir.string() +
         " holds neither system.pkd nor a source tree (a system folder or an SCP folder)");
}

// The file of a tree for an entry name, each part matched in any ASCII case.
std::optional<fs::path> FindTreeFile(const fs::path& base, std::string_view entry) {
    // Walks down one backslash-separated part at a time: "CONFIG\\SOUNDMODE.TXT" looks up "CONFIG"
    // in base, then "SOUNDMODE.TXT" inside it. An empty entry or a trailing backslash yields an
    // empty part that matches no child, so the result is nothing.
    fs::path at = base;
    std::size_t start = 0;
    while (start <= entry.size()) {
        std::size_t end = entry.find('\\', start);
        if (end == std::string_view::npos) end = entry.size();
        auto child = FindChild(at, std::string(entry.substr(start, end - start)));
        if (!child) return std::nullopt;
        at = *child;
        start = end + 1;
    }
    return at;
}

std::optional<std::string> LoadPackageText(const fs::path& file, std::string_view entry,
                                           std::vector<std::string>* problems) {
    PackArchive pack;
    if (!pack.Open(file.string())) {
        problems->push_back(file.string() + " cannot be read as a package");
        return std::nullopt;
    }
    // An absent entry gives nothing without a problem; only an entry that is present but damaged
    // adds one.
    if (!pack.Directory().contains(AsciiUpper(std::string(entry)))) return std::nullopt;
    auto bytes = pack.ReadEntryBytes(entry);
    if (!bytes) {
        problems->push_back(file.string() + ": the entry " + std::string(entry) +
                            " is damaged (its data lies outside the file)");
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::optional<std::string> LoadTreeText(const fs::path& base, std::string_view entry,
                                        std::vector<std::string>* problems) {
    const auto file = FindTreeFile(base, entry);
    std::error_code ec;
    // A missing path or a folder at that path counts as no such file and adds no problem.
    if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
    auto bytes = platform::ReadWholeFile(*file, kMaxPackEntryBytes);
    if (!bytes) {
        problems->push_back("cannot read " + file->string());
        return std::nullopt;
    }
    SjisFailure failure;
    auto text = SourceToSjis(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &failure);
    if (!text)
        problems->push_back(file->string() + " line " + std::to_string(failure.line) +
                            ": not UTF-8 text that Shift-JIS can hold; the file is left out");
    // A conversion failure gives nothing here, after its problem is recorded.
    return text;
}

}  // namespace

GameScripts LoadGameScripts(const fs::path& dir) {
    const SystemSource system = FindSystem(dir);
    GameScripts out;
    if (system.package)
        LoadPackage(*system.package, &out);
    else
        LoadSourceTree(system.tree, &out);
    // Sorting by entry bytes makes the order independent of the package directory and of folder
    // listing order.
    std::sort(out.scripts.begin(), out.scripts.end(),
              [](const ScriptSource& a, const ScriptSource& b) { return a.entry < b.entry; });
    return out;
}

std::optional<std::string> LoadGameText(const fs::path& dir, std::string_view entry,
                                        std::vector<std::string>* problems) {
    const SystemSource system = FindSystem(dir);
    // Uses the same source choice as LoadGameScripts, so the text comes from where the scripts
    // come from.
    return system.package ? LoadPackageText(*system.package, entry, problems)
                          : LoadTreeText(system.tree, entry, problems);
}

}  // namespace advtool
