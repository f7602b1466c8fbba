// pack, list, cat, unpack: build and inspect the game's package files.
//
// On disk the author keeps UTF-8 files and names; inside a package names are
// Shift-JIS with backslashes, and scripts and text files are Shift-JIS too.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advtool/Commands.h"
#include "advtool/SourceText.h"
#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"

namespace advtool {
namespace {
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// Runs a command body; a stray library exception becomes a clean failure.
void Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const CLI::Error&) {
        throw;
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsTextFile(const fs::path& file) {
    std::string ext = AsciiUpper(file.extension().string());
    return ext == ".SCP" || ext == ".TXT";
}

// UTF-8 text to Shift-JIS with CR LF ends, as the engine's reader expects;
// a character without a Shift-JIS form stops the packing with its place.
std::vector<std::uint8_t> TextToSjis(const std::vector<std::uint8_t>& bytes,
                                     const std::string& shown) {
    SjisFailure failure;
    const auto out = SourceToSjis(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &failure);
    if (!out)
        Fail(shown + " line " + std::to_string(failure.line) + " column " +
             std::to_string(failure.column) +
             ": a character cannot be written in Shift-JIS (or the line is not UTF-8)");
    return std::vector<std::uint8_t>(out->begin(), out->end());
}

// The entry name of a file: its path below the packed folder, Shift-JIS,
// parts joined by backslashes.
std::string EntryNameOf(const fs::path& relative, const std::string& shown) {
    std::string name;
    for (const fs::path& part : relative) {
        auto sjis = platform::TryUtf8ToSjis(part.string());
        if (!sjis) Fail(shown + ": the file name cannot be written in Shift-JIS");
        if (!name.empty()) name += '\\';
        name += *sjis;
    }
    if (name.size() >= static_cast<std::size_t>(kPackNameSize))
        Fail(shown + ": its entry name is " + std::to_string(name.size()) +
             " bytes in Shift-JIS; names must be shorter than " + std::to_string(kPackNameSize) +
             " bytes");
    return name;
}

void PrintWritten(std::size_t count, const fs::path& where) {
    std::printf("%zu %s written to %s\n", count, count == 1 ? "entry" : "entries",
                where.string().c_str());
}

struct Source {
    std::string entryName;
    fs::path file;
};

// True when path (absolute, links resolved) is dir or lies below it.
bool InsideOrAt(const fs::path& path, const fs::path& dir) {
    const fs::path rel = path.lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

// The files a package is made of. A link is packed as what it points to
// when that lies inside the folder (a folder link's files under the link's
// name); a link that leads outside it, or back into a folder the walk is in
// (which would never end), is left out with a warning naming it.
class SourceWalk {
  public:
    SourceWalk(const fs::path& dir, const fs::path& out) : dir_(dir), out_(out) {
        std::error_code ec;
        realDir_ = fs::canonical(dir, ec);
        if (ec) Fail("cannot resolve " + dir.string() + ": " + ec.message());
    }

    std::vector<Source> Run() {
        open_.push_back(realDir_);
        Folder(dir_);
        // Sorted by entry name bytes, so the same folder always gives the same file.
        std::sort(sources_.begin(), sources_.end(),
                  [](const Source& a, const Source& b) { return a.entryName < b.entryName; });
        return std::move(sources_);
    }

    int LeftOut() const { return leftOut_; }

  private:
    void Folder(const fs::path& folder) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            Entry(*it);
        if (ec) Fail("cannot list " + folder.string() + ": " + ec.message());
    }

    void Entry(const fs::directory_entry& entry) {
        const fs::path& path = entry.path();
        std::error_code ec;
        // Where the entry really is: a link resolved to its end.
        const fs::path real = fs::canonical(path, ec);
        if (ec) return;  // a link to nothing: there is nothing to pack
        if (entry.is_symlink(ec) && !InsideOrAt(real, realDir_))
            return Leave(path, "is a link to " + real.string() + ", outside " + dir_.string());
        if (entry.is_directory(ec)) {
            if (std::find(open_.begin(), open_.end(), real) != open_.end())
                return Leave(path, "is a link back into a folder that holds it");
            open_.push_back(real);
            Folder(path);
            open_.pop_back();
            return;
        }
        if (!entry.is_regular_file(ec)) return;
        // An earlier build of the package inside the folder is not packed.
        if (fs::equivalent(path, out_, ec)) return;
        sources_.push_back({EntryNameOf(path.lexically_relative(dir_), path.string()), path});
    }

    void Leave(const fs::path& path, const std::string& why) {
        std::fprintf(stderr, "advtool: %s %s: left out\n", path.string().c_str(), why.c_str());
        ++leftOut_;
    }

    fs::path dir_;
    fs::path out_;
    fs::path realDir_;
    std::vector<fs::path> open_;  // the folders being walked, links resolved
    std::vector<Source> sources_;
    int leftOut_ = 0;
};

void Pack(const fs::path& dir, const fs::path& out, bool raw) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) Fail(dir.string() + " is not a folder");
    SourceWalk walk(dir, out);
    std::vector<Source> sources = walk.Run();

    // The engine matches names without regard to ASCII case: two files whose
    // names differ only that way would hide one another.
    std::map<std::string, const Source*> seen;
    for (const Source& s : sources) {
        auto [it, added] = seen.emplace(AsciiUpper(s.entryName), &s);
        if (!added)
            Fail(s.file.string() + " and " + it->second->file.string() +
                 " differ only in letter case; the engine cannot tell them apart");
    }

    PackWriter writer;
    for (const Source& s : sources) {
        // The engine reads no entry larger than this.
        platform::FileRead file = platform::ReadRegularFile(s.file, kMaxPackEntryBytes);
        if (file.status != platform::FileStatus::Ok)
            Fail("cannot read " + s.file.string() + (file.why.empty() ? "" : ": " + file.why));
        std::vector<std::uint8_t> bytes = std::move(file.bytes);
        if (!raw && IsTextFile(s.file)) bytes = TextToSjis(bytes, s.file.string());
        std::string error;
        if (!writer.Add(s.entryName, std::move(bytes), &error))
            Fail(s.file.string() + ": " + error);
    }
    std::string error;
    if (!writer.WriteFile(out, &error)) Fail(error);
    PrintWritten(writer.Count(), out);
    // The package holds everything else; the status says it is not whole.
    if (walk.LeftOut() > 0)
        Fail(std::to_string(walk.LeftOut()) + (walk.LeftOut() == 1 ? " link" : " links") +
             " left out of " + out.string());
}

bool HasControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (platform::ControlLength(text, i) > 0) return true;
    return false;
}

// A stored entry name as UTF-8 safe to print. Backslashes stay as they are,
// being the entry names' folder separator.
std::string Shown(std::string_view storedName) {
    return platform::EscapeControls(platform::Utf8(storedName));
}

void OpenOrFail(PackArchive* pack, const std::string& file) {
    // Damage the reader finds (entries outside the file) is worth seeing.
    app::gLog.SetEchoToStderr(true);
    if (!pack->Open(file)) Fail("cannot open " + file + " as a package");
    // The reader treats a negative count as an empty package so that a game
    // goes on; a tool says the file is damaged.
    if (pack->EntryCount() < 0)
        Fail(file + " is damaged: its entry count is " + std::to_string(pack->EntryCount()));
}

void List(const std::string& file) {
    PackArchive pack;
    OpenOrFail(&pack, file);
    for (const auto& [key, entry] : pack.Directory())
        std::printf("%10d  %s\n", entry.size, Shown(pack.StoredName(key)).c_str());
}

void Cat(const std::string& file, const std::string& utf8Name) {
    auto name = platform::TryUtf8ToSjis(utf8Name);
    if (!name) Fail(utf8Name + " cannot be written in Shift-JIS");
    PackArchive pack;
    OpenOrFail(&pack, file);
    auto bytes = pack.ReadEntryBytes(*name);
    if (!bytes) Fail("cannot read entry " + Shown(*name) + " from " + file);
    if (std::fwrite(bytes->data(), 1, bytes->size(), stdout) != bytes->size() ||
        std::fflush(stdout) != 0)
        Fail("cannot write to standard output");
}

// Where an entry goes below the output folder, or nullopt with *why when its
// name would leave that folder. Both slash kinds count as separators here,
// so no spelling of ".." slips through.
std::optional<fs::path> UnpackPath(std::string_view storedName, std::string* why) {
    auto utf8 = platform::TrySjisToUtf8(storedName);
    if (!utf8) {
        *why = "the name is not valid Shift-JIS";
        return std::nullopt;
    }
    if (HasControl(*utf8)) {
        *why = "the name holds a control character";
        return std::nullopt;
    }
    if (!utf8->empty() &&
        ((*utf8)[0] == '\\' || (*utf8)[0] == '/' || (utf8->size() > 1 && (*utf8)[1] == ':'))) {
        *why = "the name is an absolute path";
        return std::nullopt;
    }
    fs::path relative;
    std::size_t start = 0;
    while (start <= utf8->size()) {
        std::size_t end = utf8->find_first_of("\\/", start);
        if (end == std::string::npos) end = utf8->size();
        std::string part = utf8->substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            *why = "the name has a \"..\" part";
            return std::nullopt;
        }
        relative /= part;
    }
    if (relative.empty()) {
        *why = "the name is empty";
        return std::nullopt;
    }
    return relative;
}

void Unpack(const std::string& file, const fs::path& dir) {
    PackArchive pack;
    OpenOrFail(&pack, file);
    // Every entry is checked before anything is written: its name, and that
    // its data lies inside the file. A damaged package yields no files at
    // all rather than a part of them.
    std::vector<std::pair<std::string, fs::path>> targets;
    bool refused = pack.SkippedRecords() > 0;
    if (refused)
        std::fprintf(stderr, "advtool: %d directory records have a name without an end\n",
                     pack.SkippedRecords());
    for (const auto& [key, entry] : pack.Directory()) {
        std::string why;
        auto relative = UnpackPath(pack.StoredName(key), &why);
        if (relative && pack.EntrySize(key) < 0) {
            relative.reset();
            why = "its data lies outside the file";
        }
        if (!relative) {
            std::fprintf(stderr, "advtool: entry %s refused: %s\n",
                         Shown(pack.StoredName(key)).c_str(), why.c_str());
            refused = true;
            continue;
        }
        targets.emplace_back(key, dir / *relative);
    }
    if (refused) Fail("nothing unpacked");
    for (const auto& [key, target] : targets) {
        const std::string shown = Shown(pack.StoredName(key));
        auto bytes = pack.ReadEntryBytes(key);
        if (!bytes) Fail("cannot read entry " + shown);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) Fail("cannot create the folder of " + target.string() + ": " + ec.message());
        if (!platform::WriteFileAtomic(target, bytes->data(), bytes->size()))
            Fail("cannot write " + target.string());
    }
    PrintWritten(targets.size(), dir);
}

}  // namespace

void AddPackCommands(CLI::App& app) {
    auto* pack = app.add_subcommand("pack",
                                    "Build a package from a folder (UTF-8 names; .scp and .txt "
                                    "files become Shift-JIS with CR LF line ends)");
    auto packDir = std::make_shared<std::string>();
    auto packOut = std::make_shared<std::string>();
    pack->add_option("DIR", *packDir, "folder whose files become the entries")->required();
    pack->add_option("OUT", *packOut, "package file to write (.pkd)")->required();
    auto packRaw = std::make_shared<bool>(false);
    pack->add_flag("--raw", *packRaw,
                   "pack every file byte for byte (no Shift-JIS or line-end conversion of .scp "
                   "and .txt files)");
    pack->callback(
        [packDir, packOut, packRaw] { Guarded([&] { Pack(*packDir, *packOut, *packRaw); }); });

    auto* list = app.add_subcommand("list", "Print the size and name of every entry");
    auto listFile = std::make_shared<std::string>();
    list->add_option("PKD", *listFile, "package file")->required();
    list->callback([listFile] { Guarded([&] { List(*listFile); }); });

    auto* cat = app.add_subcommand("cat", "Write one entry's bytes to standard output");
    auto catFile = std::make_shared<std::string>();
    auto catName = std::make_shared<std::string>();
    cat->add_option("PKD", *catFile, "package file")->required();
    cat->add_option("NAME", *catName, "entry name, matched as the engine matches it")->required();
    cat->callback([catFile, catName] { Guarded([&] { Cat(*catFile, *catName); }); });

    auto* unpack = app.add_subcommand("unpack", "Write every entry to a file below a folder");
    auto unpackFile = std::make_shared<std::string>();
    auto unpackDir = std::make_shared<std::string>();
    unpack->add_option("PKD", *unpackFile, "package file")->required();
    unpack->add_option("DIR", *unpackDir, "folder to write into")->required();
    unpack->callback(
        [unpackFile, unpackDir] { Guarded([&] { Unpack(*unpackFile, *unpackDir); }); });
}

}  // namespace advtool
