#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

std::string RuntimeDir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir && *dir) return dir;
    std::error_code ec;
    return std::filesystem::temp_directory_path(ec).string();
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string SingleInstance::BaseNameFor(std::string_view sjisTitle) {
    // The title comes from the game's files; it must not steer the path. Keep
    // only plain letters and digits for readability and add a hash of the
    // whole title so that different titles never share a lock.
    std::string readable;
    for (unsigned char c : sjisTitle) {
        if (readable.size() >= 32) break;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            readable.push_back(static_cast<char>(c));
    }
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : sjisTitle) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "advplay-" + readable + "-" + hex;
}

SingleInstance::~SingleInstance() {
    Release();
}

SingleInstance::Result SingleInstance::Acquire(std::string_view sjisTitle) {
    std::string base = RuntimeDir() + "/" + BaseNameFor(sjisTitle);
    lockPath_ = base + ".lock";
    socketPath_ = base + ".sock";
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return Result::First;  // no lock possible: run alone
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return Result::First;

    ::close(lockFd_);
    lockFd_ = -1;
    sockaddr_un addr;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || !FillAddress(socketPath_, &addr)) {
        if (fd >= 0) ::close(fd);
        return Result::OtherWithoutWindow;
    }
    Result result = Result::OtherWithoutWindow;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char msg = 'R';
        if (::write(fd, &msg, 1) == 1) result = Result::RaisedOther;
    }
    ::close(fd);
    return result;
}

bool SingleInstance::Listen() {
    if (lockFd_ < 0 || listenFd_ >= 0) return false;
    sockaddr_un addr;
    if (!FillAddress(socketPath_, &addr)) return false;
    ::unlink(socketPath_.c_str());  // a stale socket of a crashed copy
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return false;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

bool SingleInstance::PollRaiseRequest() {
    if (listenFd_ < 0) return false;
    // A poll first: accept on an empty queue still builds (and drops) a new
    // socket in the kernel, which every frame of an idle game would pay.
    pollfd waiting{listenFd_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) return false;
    bool raised = false;
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        raised = true;
        ::close(fd);
    }
    return raised;
}

void SingleInstance::Release() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

}  // namespace platform
