#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Helpers shared by the tests: scratch folders, files, and running the
// engine's programs as child processes.
namespace testsupport {

// A fresh empty folder, removed with everything in it when the object dies.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

  private:
    std::filesystem::path path_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();

  private:
    std::filesystem::path old_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Folder of the project's test data (tests/data).
std::filesystem::path DataDir();

struct ProcessResult {
    int exitCode = -1;  // -1000 - signal when killed by a signal
    std::string out;
    std::string err;
    long maxRssKb = 0;  // the program's peak resident memory
};

// Runs a program with arguments, in cwd (when not empty), with extra
// environment variables, feeding it no input. Kills it after timeoutSec.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd = {},
                         const std::map<std::string, std::string>& env = {}, int timeoutSec = 120);

}  // namespace testsupport
