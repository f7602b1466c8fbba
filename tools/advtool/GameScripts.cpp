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

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The child of dir with this name in any ASCII case, if there is one.
std::optional<fs::path> FindChild(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (AsciiUpper(it->path().filename().string()) == AsciiUpper(name)) return it->path();
    }
    return std::nullopt;
}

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
    s.readable = text.has_value();
    if (text) s.bytes = std::move(*text);
    out->scripts.push_back(std::move(s));
}

void LoadSourceTree(const fs::path& base, GameScripts* out) {
    const auto scp = FindChild(base, "SCP");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(*scp, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        if (AsciiUpper(it->path().extension().string()) != ".SCP") continue;
        LoadSourceFile(it->path(), base, out);
    }
    if (ec) Fail("cannot list " + scp->string() + ": " + ec.message());
}

bool HasScriptFolder(const fs::path& dir) {
    const auto scp = FindChild(dir, "SCP");
    std::error_code ec;
    return scp && fs::is_directory(*scp, ec);
}

}  // namespace

GameScripts LoadGameScripts(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) Fail(dir.string() + " is not a folder");
    GameScripts out;
    const auto system = FindChild(dir, "system");
    const auto package = FindChild(dir, "system.pkd");
    if (package) {
        LoadPackage(*package, &out);
    } else if (system && HasScriptFolder(*system)) {
        LoadSourceTree(*system, &out);
    } else if (HasScriptFolder(dir)) {
        LoadSourceTree(dir, &out);
    } else {
        Fail(dir.string() +
             " holds neither system.pkd nor a source tree (a system folder or an SCP folder)");
    }
    std::sort(out.scripts.begin(), out.scripts.end(),
              [](const ScriptSource& a, const ScriptSource& b) { return a.entry < b.entry; });
    return out;
}

}  // namespace advtool
