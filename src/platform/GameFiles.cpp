#include "platform/GameFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path) {
    // Plain POSIX reads: a folder or a read error is an answer, never an exception.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

bool WriteFileAtomic(const fs::path& path, const void* data, std::size_t size) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path dir = path.parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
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

}  // namespace platform
