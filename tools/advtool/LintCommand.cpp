// lint: reads every script of a game folder (packages) or a source tree (the
// folders that become packages, UTF-8 scripts) with the engine's reader and
// command table, and reports what would go wrong when the scenes are played,
// one "FILE:LINE: error|warning: MESSAGE" line each, sorted by file and line.
// Nothing is run and nothing is written into the folder.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "advtool/Commands.h"
#include "advtool/LintArguments.h"
#include "advtool/LintScript.h"
#include "advtool/SourceText.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"

namespace advtool {
namespace {
namespace fs = std::filesystem;

// The CG list's entry name in capitals; stored names are upper-cased before they are compared with
// it, so any letter case in the package or folder matches.
constexpr std::string_view kCgListEntry = "CONFIG\\CGMODE.TXT";

// Only the bytes a to z are changed, so names and prefixes compare without regard to letter case.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A relative path on disk as an entry name: Shift-JIS, backslashes.
std::optional<std::string> EntryName(const fs::path& relative) {
    // Each path part is converted on its own and joined with a backslash, so "BG/a.png" becomes
    // "BG\a.png". If any part cannot be written in Shift-JIS the whole name is nullopt, and
    // AddFolder skips that file.
    std::string name;
    for (const fs::path& part : relative) {
        auto sjis = platform::TryUtf8ToSjis(part.string());
        if (!sjis) return std::nullopt;
        if (!name.empty()) name += '\\';
        name += *sjis;
    }
    return name;
}

class GameReader {
  public:
    GameReader(const fs::path& dir, LintInput* input, std::vector<LintFinding>* findings)
        : dir_(dir), input_(input), findings_(findings) {}

    bool Read() {
        std::error_code ec;
        // A system.pkd wins: a system folder beside it is then not read.
        if (fs::is_regular_file(dir_ / "system.pkd", ec)) {
            ReadPackages();
        } else if (fs::is_directory(dir_ / "system", ec)) {
            ReadSourceTree();
        } else {
            std::fprintf(stderr,
                         "advtool: %s holds neither system.pkd nor a system folder: not a game\n",
                         dir_.string().c_str());
            return false;
        }
        // Loose files beside the packages: music, effects, voices, movies.
        for (const char* folder : {"SOUND", "MOVIE", "DATA"})
            if (fs::is_directory(dir_ / folder, ec)) AddFolder(dir_, dir_ / folder);
        // DATA files become asset names, but no prefix is marked for them; BG and CHR are marked
        // by the package entries or the source folders.
        if (fs::is_directory(dir_ / "SOUND", ec)) input_->checked.insert("SOUND\\");
        if (fs::is_directory(dir_ / "MOVIE", ec)) input_->checked.insert("MOVIE\\");
        return true;
    }

  private:
    void Problem(const std::string& file, const std::string& message) {
        findings_->push_back({file, 0, true, message});
    }

    void ReadPackages() {
        // A missing package is skipped without a report; only system.pkd gives scripts and the CG
        // list.
        for (const char* name : {"system", "bg", "chr", "thumb"}) {
            const fs::path file = dir_ / (std::string(name) + ".pkd");
            std::error_code ec;
            if (!fs::exists(file, ec)) continue;
            auto pack = std::make_unique<PackArchive>();
            // A negative entry count is taken as a package that cannot be read.
            if (!pack->Open(file.string()) || pack->EntryCount() < 0) {
                Problem(file.string(), "cannot be read as a package (damaged?)");
                continue;
            }
            for (const auto& [key, entry] : pack->Directory()) {
                const std::string stored(pack->StoredName(key));
                AddEntry(stored);
                if (std::string_view(name) == "system" && IsScript(stored)) {
                    auto bytes = pack->ReadEntryBytes(key);
                    // The package path and the entry name in UTF-8, with every backslash turned
                    // into a slash, as "game/system.pkd/SCP/start.scp".
                    std::string shown = file.string() + "/" + platform::Utf8(stored);
                    std::replace(shown.begin(), shown.end(), '\\', '/');
                    if (!bytes || pack->EntrySize(key) < 0) {
                        Problem(shown, "the entry's data lies outside the package");
                        continue;
                    }
                    AddScript(stored, shown, std::string(bytes->begin(), bytes->end()));
                }
                // A CG list whose bytes cannot be read leaves cgList unset, so "#if" names go
                // unchecked.
                if (std::string_view(name) == "system" && Upper(stored) == kCgListEntry)
                    if (auto bytes = pack->ReadEntryBytes(key))
                        input_->cgList = std::string(bytes->begin(), bytes->end());
            }
            // The archive is kept in packs_ for the life of the reader.
            packs_.push_back(std::move(pack));
        }
    }

    void ReadSourceTree() {
        for (const char* name : {"system", "bg", "chr", "thumb"}) {
            const fs::path root = dir_ / name;
            std::error_code ec;
            if (!fs::is_directory(root, ec)) continue;
            // In a source tree BG and CHR are marked once their folders exist, even if empty; in
            // packages only an entry under the prefix marks them.
            if (std::string_view(name) == "bg") input_->checked.insert("BG\\");
            if (std::string_view(name) == "chr") input_->checked.insert("CHR\\");
            // Rooted at the folder itself, so names are relative to it, as "SCP\start.scp" under
            // system.
            AddFolder(root, root);
        }
        // sourceScripts_ is sorted by entry name, so scripts are added in that order.
        for (const auto& [stored, file] : sourceScripts_) {
            platform::FileRead read = platform::ReadRegularFile(file, kMaxPackEntryBytes);
            if (read.status != platform::FileStatus::Ok) {
                Problem(file.string(),
                        "cannot be read" + (read.why.empty() ? "" : ": " + read.why));
                continue;
            }
            const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                        read.bytes.size());
            // A NUL byte marks the file as binary; it is not converted.
            if (text.find('\0') != std::string_view::npos) {
                Problem(file.string(), "is a binary file, not a script");
                continue;
            }
            SjisFailure failure;
            auto sjis = SourceToSjis(text, &failure);
            read = {};  // the UTF-8 bytes are no longer needed
            if (!sjis) {
                // failure.line numbers the first line that could not be converted.
                findings_->push_back(
                    {file.string(), failure.line, true,
                     "a character cannot be written in Shift-JIS (or the line is not UTF-8)"});
                continue;
            }
            AddScript(stored, file.string(), std::move(*sjis));
        }
        // The CG list, for the picture names of "#if"; one that cannot be
        // read leaves those names unchecked.
        if (cgListFile_.empty()) return;
        // A failed conversion sets cgList to nullopt, which also leaves the names unchecked.
        if (auto bytes = platform::ReadWholeFile(cgListFile_, kMaxPackEntryBytes)) {
            input_->cgList = SourceToSjis(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                nullptr);
        }
    }

    // Case does not matter, and scripts in subfolders such as "SCP\SUB\A.SCP" count too.
    static bool IsScript(const std::string& stored) {
        const std::string upper = Upper(stored);
        return upper.starts_with("SCP\\") && upper.ends_with(".SCP");
    }

    void AddEntry(const std::string& stored) {
        input_->assets.insert(Upper(stored));
        const std::string upper = Upper(stored);
        if (upper.starts_with("BG\\")) input_->checked.insert("BG\\");
        if (upper.starts_with("CHR\\")) input_->checked.insert("CHR\\");
        if (upper.starts_with("TEXTBOX\\")) input_->checked.insert("TEXTBOX\\");
    }

    void AddScript(const std::string& stored, const std::string& shown, std::string sjis) {
        input_->scripts.push_back({stored, shown, std::move(sjis)});
    }

    // A listing error ends the walk and is reported once for the folder. Entries that are not
    // regular files, or whose names have no Shift-JIS form, are skipped without a report.
    void AddFolder(const fs::path& root, const fs::path& folder) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            auto stored = EntryName(it->path().lexically_relative(root));
            if (!stored) continue;
            AddEntry(*stored);
            if (root.filename() == "system" && IsScript(*stored))
                sourceScripts_.emplace_back(*stored, it->path());
            if (root.filename() == "system" && Upper(*stored) == kCgListEntry)
                cgListFile_ = it->path();
        }
        if (ec) Problem(folder.string(), "cannot be listed: " + ec.message());
        // Sorting after each folder keeps sourceScripts_ ordered whichever folders were added.
        std::sort(sourceScripts_.begin(), sourceScripts_.end());
    }

    fs::path dir_;
    LintInput* input_;
    std::vector<LintFinding>* findings_;
    std::vector<std::unique_ptr<PackArchive>> packs_;
    std::vector<std::pair<std::string, fs::path>> sourceScripts_;
    fs::path cgListFile_;
};

// Warnings count as errors for the exit status under werror.
int RunLint(const std::string& dir, bool werror) {
    LintInput input;
    std::vector<LintFinding> findings;
    GameReader reader(dir, &input, &findings);
    if (!reader.Read()) return 1;
    // The kind is printed without its trailing backslash: "BG\" shows as "BG".
    for (const char* kind : {"BG\\", "CHR\\", "SOUND\\", "MOVIE\\"})
        if (!input.checked.contains(kind))
            std::fprintf(stderr, "advtool: lint: no %s files in %s: those names are not checked\n",
                         std::string(kind, std::string_view(kind).size() - 1).c_str(), dir.c_str());
    // A command the engine knows but the argument table lacks is walked
    // without its arguments checked; say so rather than pass it as clean.
    for (std::string_view word : CommandsWithoutRule())
        std::fprintf(stderr,
                     "advtool: lint: no argument rule for %.*s: its arguments are not checked\n",
                     static_cast<int>(word.size()), word.data());
    LintScripts(input, &findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const LintFinding& a, const LintFinding& b) {
                         return std::tie(a.file, a.line) < std::tie(b.file, b.line);
                     });
    bool failed = false;
    for (const LintFinding& f : findings) {
        // Under werror any finding fails. Warnings named by a lint-allow comment were already
        // removed in LintScripts, so they never count.
        failed = failed || f.error || werror;
        // A warning ends with its name, which a "lint-allow:" comment gives.
        const std::string kind = f.kind.empty() ? "" : " [" + f.kind + "]";
        std::printf("%s:%d: %s: %s%s\n", f.file.c_str(), f.line, f.error ? "error" : "warning",
                    f.message.c_str(), kind.c_str());
    }
    return failed ? 1 : 0;
}

}  // namespace

void AddLintCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "lint",
        "Check every script of a game folder or source tree: commands and their arguments, "
        "conditions, labels, scripts, pictures and sounds named, blocks, pages; exit status 1 "
        "when there is an error");
    // The option values live in shared pointers that the callback captures, so they outlive this
    // function until the parsed command runs.
    auto dir = std::make_shared<std::string>();
    auto werror = std::make_shared<bool>(false);
    cmd->add_option("DIR", *dir, "game folder with packages, or a source tree like demo/source")
        ->required();
    cmd->add_flag("--werror", *werror,
                  "exit status 1 on warnings too (those a lint-allow comment names are left out)");
    cmd->callback([dir, werror] {
        const int status = RunLint(*dir, *werror);
        // Standard output is flushed before the throw, so the report is complete before the exit
        // status is handled.
        std::fflush(stdout);
        // CLI11 turns this into the program's exit status, 1 here.
        if (status != 0) throw CLI::RuntimeError(status);
    });
}

}  // namespace advtool
