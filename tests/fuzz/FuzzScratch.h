#pragma once
// Scratch files for fuzz targets whose code under test reads from disk.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// A fresh folder for the whole run, removed when the run ends normally (a
// crash leaves it for a look). In memory under /dev/shm where there is one:
// the engine's file writes flush to the disk, which would take most of an
// input's time, and in memory a flush costs nothing. Else below /tmp. Aborts
// when none can be made, since nothing can be tested.
inline std::string MakeScratchFolder(const char* prefix) {
    struct Remover {
        std::vector<std::string> folders;
        ~Remover() {
            std::error_code ec;
            for (const std::string& f : folders) std::filesystem::remove_all(f, ec);
        }
    };
    static Remover remover;
    for (const char* base : {"/dev/shm/", "/tmp/"}) {
        std::string pattern = std::string(base) + prefix + "_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) continue;
        remover.folders.push_back(pattern);
        return pattern;
    }
    std::abort();
}

// Removes everything inside the folder, which stays: what one input wrote
// there must not be found by the next.
inline void EmptyFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// For targets that change the current folder (the engine reads its game
// files from it): called from LLVMFuzzerInitialize before the change, makes
// the run's corpus folders and files absolute and, unless the command line
// names one, puts crash inputs into the folder the run was started in, so
// that both mean what they meant on the command line. libFuzzer reads its
// arguments after LLVMFuzzerInitialize. The new strings live for the run.
inline void KeepPathsFromHere(int* argc, char*** argv) {
    const std::filesystem::path here = std::filesystem::current_path();
    bool prefix = false;
    static auto* args = new std::vector<char*>(*argv, *argv + *argc);
    for (std::size_t i = 1; i < args->size(); ++i) {
        const std::string arg = (*args)[i];
        if (arg.rfind("-artifact_prefix=", 0) == 0) prefix = true;
        if (arg.empty() || arg[0] == '-' || arg[0] == '/') continue;
        (*args)[i] = ::strdup((here / arg).c_str());
    }
    if (!prefix) args->push_back(::strdup(("-artifact_prefix=" + here.string() + "/").c_str()));
    args->push_back(nullptr);
    *argc = static_cast<int>(args->size() - 1);
    *argv = args->data();
}

// Replaces path with exactly the given bytes.
inline void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

}  // namespace fuzz
