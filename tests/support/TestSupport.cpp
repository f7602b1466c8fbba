/*
 * Test helpers: a uniquely named temporary folder that is deleted with its contents, a guard that
 * switches the working folder and switches it back, whole-file byte reads and writes, and a runner
 * that forks a program and captures its output. RunProcess reads stdout and stderr together until
 * both close or a deadline passes. It then reaps the child and reports the exit status and peak
 * memory.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // Up to 100 random names are tried, because create_directory fails on a name that already
    // exists; after that the constructor throws.
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / ("advplay-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = fs::canonical(p);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error-code overload keeps the destructor from throwing, so a failed removal is left
    // behind without notice.
    fs::remove_all(path_, ec);
}

ScopedCwd::ScopedCwd(const fs::path& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
}
ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    // A failure to restore the old folder is ignored here for the same reason.
    fs::current_path(old_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked only after the write, so a failed open is reported here too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, not an error.
    s << in.rdbuf();
    return s.str();
}

fs::path DataDir() {
    return ADVPLAY_TEST_DATA_DIR;
}

namespace {

void DrainInto(int fd, std::string* out, bool* open) {
    char buf[65536];
    // EINTR and EAGAIN leave the pipe open for the next poll; end of file or any other error marks
    // it closed.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0)
        out->append(buf, static_cast<size_t>(n));
    else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
        *open = false;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::map<std::string, std::string>& env,
                         int timeoutSec) {
    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps these pipe ends out of the executed program; dup2 clears the flag on
    // descriptors 1 and 2.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProcessResult result;
    bool outOpen = true, errOpen = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // The 200 ms timeout lets the deadline be checked even while the child prints nothing.
        int r = ::poll(fds, 2, 200);
        if (r > 0) {
            // POLLHUP is included so that a closed writer is read once more and seen as end of
            // file.
            if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)))
                DrainInto(outPipe[0], &result.out, &outOpen);
            if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)))
                DrainInto(errPipe[0], &result.err, &errOpen);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    result.maxRssKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = -1000 - WTERMSIG(status);
    return result;
}

}  // namespace testsupport
