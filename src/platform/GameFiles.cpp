#include "platform/GameFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>
#include <system_error>

#include "platform/Sjis.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The entry of dir whose name matches part ignoring case; the exact name wins.
std::optional<std::string> FindNoCase(const fs::path& dir, const std::string& part) {
    std::error_code ec;
    if (fs::exists(dir / part, ec)) return part;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (EqualNoCase(name, part)) return name;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ResolvedPath> ResolveGamePath(std::string_view sjisName, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<ResolvedPath> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (sjisName.empty()) return fail("empty name");
    std::string slashed(sjisName);
    // Convert separators byte-wise on the Shift-JIS text, skipping trail
    // bytes: 0x5C can be the second byte of a double-byte character.
    for (size_t i = 0; i < slashed.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(slashed[i]);
        if (IsSjisLead(c)) {
            ++i;
            continue;
        }
        if (c == '\\') slashed[i] = '/';
    }
    auto utf8 = TrySjisToUtf8(slashed);
    if (!utf8) return fail("not valid Shift-JIS");
    if (utf8->find('\0') != std::string::npos) return fail("contains a zero byte");
    if ((*utf8)[0] == '/' || (utf8->size() > 1 && (*utf8)[1] == ':')) return fail("absolute path");

    ResolvedPath out;
    fs::path cur;
    bool found = true;
    size_t start = 0;
    while (start <= utf8->size()) {
        size_t end = utf8->find('/', start);
        if (end == std::string::npos) end = utf8->size();
        std::string part = utf8->substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return fail("leaves the game folder");
        if (found) {
            auto match = FindNoCase(cur, part);
            if (match) {
                cur /= *match;
                continue;
            }
            found = false;
        }
        cur /= part;
    }
    if (cur.empty()) return fail("empty name");
    out.path = cur;
    out.exists = found;
    return out;
}

namespace {

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// "a FIFO", "a folder"...: what stands at a name instead of a regular file.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "not a regular file";
}

// Reads to the end of the file, at most maxBytes; *tooLarge when there is
// more (a file that grew after its size was taken).
bool ReadAll(int fd, std::uint64_t maxBytes, std::vector<std::uint8_t>* out, bool* tooLarge) {
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (out->size() + static_cast<std::uint64_t>(n) > maxBytes) {
            *tooLarge = true;
            return false;
        }
        out->insert(out->end(), buf, buf + n);
    }
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether an existing name may be replaced by a new file. A link is
// replaced itself; a regular file only when it can be read (what could not
// be read is never destroyed) and is not read-only. Permission bits are
// checked as well as access(), since a process running as root passes every
// access() test. *mode receives a regular file's permissions.
bool MayReplace(const fs::path& path, mode_t* mode, std::string* why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *why = ErrnoText(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) {
        *why = "it is " + KindOf(st.st_mode) + ", not a regular file";
        return false;
    }
    if ((st.st_mode & 0444) == 0 || ::access(path.c_str(), R_OK) != 0) {
        *why = "the existing file cannot be read";
        return false;
    }
    if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
        *why = "the existing file is read-only";
        return false;
    }
    *mode = st.st_mode & 07777;
    return true;
}

// Creates a fresh temporary file beside path: a new name each time, opened
// exclusively and without following links, so nothing planted in the folder
// can redirect the write. Returns the descriptor (or -1) and its name.
int CreateTemporary(const fs::path& path, fs::path* tmp, std::string* why) {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld-%08x-%u.tmp", static_cast<long>(::getpid()),
                      seed, counter.fetch_add(1));
        *tmp = path;
        *tmp += suffix;
        int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    *why = "cannot create a temporary file: " + ErrnoText(errno);
    return -1;
}

void SyncFolder(const fs::path& path) {
    fs::path dir = path.parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

void IgnoreFileSizeSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

std::string TooLargeText(std::uint64_t size, std::uint64_t maxBytes) {
    return "it is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
           " such a file may hold";
}

FileRead ReadRegularFile(const fs::path& path, std::uint64_t maxBytes) {
    FileRead out;
    // Non-blocking, so that opening a FIFO returns at once; the type check
    // then refuses it. Plain POSIX calls: every failure is an answer, never
    // an exception.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        out.status =
            (err == ENOENT || err == ENOTDIR) ? FileStatus::Missing : FileStatus::Unreadable;
        out.why = ErrnoText(err);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.status = FileStatus::Unreadable;
        out.why = ErrnoText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        out.status = FileStatus::NotRegular;
        out.why = "it is " + KindOf(st.st_mode) + ", not a regular file";
    } else if (out.size = static_cast<std::uint64_t>(st.st_size); out.size > maxBytes) {
        out.status = FileStatus::TooLarge;
        out.why = TooLargeText(static_cast<std::uint64_t>(st.st_size), maxBytes);
    } else {
        out.bytes.reserve(static_cast<std::size_t>(st.st_size));
        bool tooLarge = false;
        if (ReadAll(fd, maxBytes, &out.bytes, &tooLarge)) {
            out.status = FileStatus::Ok;
        } else {
            out.status = tooLarge ? FileStatus::TooLarge : FileStatus::Unreadable;
            out.why = tooLarge ? "it grew past the " + std::to_string(maxBytes) +
                                     " bytes such a file may hold while it was read"
                               : ErrnoText(errno);
            out.bytes.clear();
            out.bytes.shrink_to_fit();
        }
    }
    ::close(fd);
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path,
                                                       std::uint64_t maxBytes) {
    FileRead r = ReadRegularFile(path, maxBytes);
    if (r.status != FileStatus::Ok) return std::nullopt;
    return std::move(r.bytes);
}

bool WriteFileAtomic(const fs::path& path, const void* data, std::size_t size, std::string* why) {
    std::string reason;
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    mode_t mode = 0;
    if (!MayReplace(path, &mode, &reason)) return fail(reason + "; left as it is");
    fs::path tmp;
    int fd = CreateTemporary(path, &tmp, &reason);
    if (fd < 0) return fail(reason);
    // A replaced file keeps its permissions.
    bool ok = (mode == 0 || ::fchmod(fd, mode) == 0) && WriteAll(fd, data, size);
    if (!ok) reason = ErrnoText(errno);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = ErrnoText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = ErrnoText(errno);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        reason = ErrnoText(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(reason);
    }
    SyncFolder(path);  // makes the rename itself durable
    return true;
}

bool MayReplaceFile(const fs::path& path, std::string* why) {
    mode_t mode = 0;
    std::string reason;
    if (MayReplace(path, &mode, &reason)) return true;
    if (why) *why = reason;
    return false;
}

bool MoveFileOver(const fs::path& from, const fs::path& to, std::string* why) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (why) *why = from.string() + " is not a regular file";
        return false;
    }
    mode_t mode = 0;
    std::string reason;
    if (!MayReplace(to, &mode, &reason)) {
        if (why) *why = reason + "; left as it is";
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (why) *why = ErrnoText(errno);
        return false;
    }
    SyncFolder(to);
    return true;
}

std::optional<fs::path> MoveAside(const fs::path& path, std::string* why) {
    int err = 0;
    for (int n = 1; n <= 100; ++n) {
        fs::path bad = path;
        bad += n == 1 ? std::string(".bad") : ".bad" + std::to_string(n);
        // Never replaces: renameat2 with RENAME_NOREPLACE, or where the file
        // system lacks it, a hard link (which fails on an existing name)
        // followed by removing the old name.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bad.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(path);
            return bad;
        }
        err = errno;
        if (err == EINVAL || err == ENOSYS) {
            if (::link(path.c_str(), bad.c_str()) == 0) {
                if (::unlink(path.c_str()) == 0) {
                    SyncFolder(path);
                    return bad;
                }
                err = errno;
                ::unlink(bad.c_str());
                break;
            }
            err = errno;
        }
        if (err != EEXIST) break;
    }
    if (why) *why = ErrnoText(err);
    return std::nullopt;
}

fs::path ProgramDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

std::string GameFolder() {
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

namespace {
// Empty while saves stay in the game folder. Set once at start-up, before
// any other thread runs, and only read afterwards.
std::string gSaveFolder;
}  // namespace

std::string SaveFolder() {
    return gSaveFolder.empty() ? GameFolder() : gSaveFolder;
}

std::string SavePath(std::string_view relative) {
    if (gSaveFolder.empty()) return std::string(relative);
    return gSaveFolder + "/" + std::string(relative);
}

void SetSaveFolder(const std::string& folder) {
    gSaveFolder = folder;
    while (gSaveFolder.size() > 1 && gSaveFolder.back() == '/') gSaveFolder.pop_back();
}

}  // namespace platform
