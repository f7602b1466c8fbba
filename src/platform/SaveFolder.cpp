/*
 * Decides and prepares the folder that receives a game's saves. ChooseSaveFolder tries an explicit
 * folder first, then the game folder probed with FolderAcceptsFiles, and last a per-user folder
 * built by PerUserSaveFolder from the data-home variables and SafeFolderName. MakePrivateFolder
 * creates a chosen folder one path part at a time and ends with the same write probe.
 * SafeFolderName turns the Shift-JIS title into a UTF-8 name that cannot leave its parent folder,
 * falling back to a hash name. The only state kept between calls is the probe-name counter in
 * FolderAcceptsFiles.
 */
#include "platform/SaveFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Sjis.h"

namespace platform {
namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Hashes the raw title bytes, so the name is the same for a title whether or not it converts. The
// result is "game-" plus 16 lowercase hex digits: 21 characters, which fit the 32-byte buffer.
std::string HashName(std::string_view sjisTitle) {
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a, as the single-instance lock
    for (unsigned char c : sjisTitle) hash = (hash ^ c) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "game-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Cuts a UTF-8 text to at most max bytes without splitting a character.
void CutAtCharacter(std::string* text, std::size_t max) {
    if (text->size() <= max) return;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80) --end;
    text->resize(end);
}

// Runs after filtering and again after cutting, because a cut can leave a blank or dot at the end.
void TrimEnds(std::string* text) {
    const auto blankOrDot = [](char c) { return c == ' ' || c == '.'; };
    std::size_t begin = 0;
    while (begin < text->size() && blankOrDot((*text)[begin])) ++begin;
    text->erase(0, begin);
    while (!text->empty() && (text->back() == ' ' || text->back() == '.')) text->pop_back();
}

// A relative HOME is ignored in favour of the password entry; empty when neither gives an absolute
// path.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The conversion is strict: a title with any byte that has no UTF-8 counterpart gets the hash name
// rather than '?' marks. Example: "a//b..c. " becomes "a__b.c. " in the loop, then "a__b.c" after
// trimming.
std::string SafeFolderName(std::string_view sjisTitle) {
    const std::optional<std::string> utf8 = TrySjisToUtf8(sjisTitle);
    if (!utf8) return HashName(sjisTitle);
    std::string name;
    for (char c : *utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) continue;  // control characters
        if (c == '/' || c == '\\') c = '_';
        // Collapses any run of dots to one, e.g. "a...b" becomes "a.b".
        if (c == '.' && !name.empty() && name.back() == '.') continue;  // no ".."
        name += c;
    }
    TrimEnds(&name);
    CutAtCharacter(&name, kMaxFolderName);
    TrimEnds(&name);
    return name.empty() ? HashName(sjisTitle) : name;
}

// The counter is static, so successive calls in one process try fresh names, and the process id
// keeps separate processes apart. Only EEXIST moves on to the next name, for up to 100 tries; any
// other open error is reported at once. The file is removed as soon as it has been made.
bool FolderAcceptsFiles(const std::string& folder, std::string* why) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string probe = folder + "/.advplay-write-test." + std::to_string(::getpid()) +
                                  "." + std::to_string(counter++);
        const int fd =
            ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            if (why) *why = ErrnoText(errno);
            return false;
        }
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    if (why) *why = "no free name for a test file";
    return false;
}

// Example "/a//b/": mkdir runs on "/a" and "/a//b"; "/a/" and "/a//b/" are skipped. Folders that
// already exist keep their own permissions, because EEXIST is accepted.
bool MakePrivateFolder(const std::string& folder, std::string* why) {
    if (folder.empty() || folder[0] != '/') {
        if (why) *why = "not an absolute path";
        return false;
    }
    // Each missing part is made in turn: the base-directory rules ask for
    // 0700 on folders created under the data home, and the saves are the
    // player's own.
    std::size_t next = 1;
    while (next <= folder.size()) {
        std::size_t slash = folder.find('/', next);
        if (slash == std::string::npos) slash = folder.size();
        const std::string part = folder.substr(0, slash);
        next = slash + 1;
        // Skips the empty parts left by doubled or trailing slashes.
        if (slash == 0 || folder[slash - 1] == '/') continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            if (why) *why = part + ": " + ErrnoText(errno);
            return false;
        }
        if (!IsFolder(part)) {
            if (why) *why = part + ": not a folder";
            return false;
        }
    }
    std::string problem;
    if (!FolderAcceptsFiles(folder, &problem)) {
        if (why) *why = folder + ": " + problem;
        return false;
    }
    return true;
}

// Trailing slashes are cut first, so XDG_DATA_HOME "/d//" gives "/d/advplay/<name>".
std::string PerUserSaveFolder(std::string_view sjisTitle) {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/advplay/" + SafeFolderName(sjisTitle);
}

// An explicit folder never falls back: it is either Explicit or Unusable. A writable game folder
// returns the default kind GameFolder with an empty why, and an empty gameFolder is probed as "/".
// On fallback, why keeps the game folder's reason, even when the per-user folder works.
SaveFolderChoice ChooseSaveFolder(const std::string& explicitDir, std::string_view sjisTitle,
                                  const std::string& gameFolder) {
    SaveFolderChoice choice;
    if (!explicitDir.empty()) {
        choice.folder = explicitDir;
        choice.kind = MakePrivateFolder(explicitDir, &choice.why) ? SaveFolderKind::Explicit
                                                                  : SaveFolderKind::Unusable;
        return choice;
    }
    std::string why;
    if (FolderAcceptsFiles(gameFolder.empty() ? "/" : gameFolder, &why)) {
        choice.folder = gameFolder;
        return choice;
    }
    choice.why = "the game folder cannot be written (" + why + ")";
    choice.folder = PerUserSaveFolder(sjisTitle);
    if (choice.folder.empty()) {
        choice.kind = SaveFolderKind::Unusable;
        choice.why += "; no data folder: neither XDG_DATA_HOME nor HOME names one";
        return choice;
    }
    std::string problem;
    choice.kind = MakePrivateFolder(choice.folder, &problem) ? SaveFolderKind::PerUser
                                                             : SaveFolderKind::Unusable;
    if (choice.kind == SaveFolderKind::Unusable) choice.why += "; " + problem;
    return choice;
}

}  // namespace platform
