// Opens arbitrary bytes as a package file and reads every entry it lists:
// nothing may crash, read out of bounds, leak, or stall in the read retries
// (the file does not change, so an entry that has a size must read).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Log.h"
#include "resource/PackArchive.h"

namespace {

// Writes the input to a fresh scratch file; the caller removes it.
std::string WriteScratch(const std::uint8_t* data, std::size_t size) {
    char name[] = "/tmp/fuzz_pack_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteScratch(data, size);

    PackArchive pack;
    if (pack.Open(path)) {
        for (const auto& [key, entry] : pack.Directory()) {
            const int expected = pack.EntrySize(key);
            auto bytes = pack.ReadEntryBytes(key);
            if (expected < 0) continue;  // damaged entry, refused
            if (!bytes || bytes->size() != static_cast<std::size_t>(expected) ||
                bytes->size() > size)
                __builtin_trap();
        }
    }
    std::remove(path.c_str());
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}
