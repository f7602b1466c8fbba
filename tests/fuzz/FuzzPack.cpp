// Opens arbitrary bytes as a package file and reads every entry it lists:
// nothing may crash, read out of bounds, leak, or stall in the read retries
// (the file does not change, so an entry that has a size must read).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "app/Log.h"
#include "resource/PackArchive.h"

namespace {

std::string gPackPath;  // the input, written for each run in a scratch folder

// Inputs past this size are left out: a directory and a few entries show
// every path of the reader, and the constant search scores each record, so a
// large input only slows every run that follows from it.
constexpr std::size_t kMaxInput = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    gPackPath = fuzz::MakeScratchFolder("fuzz_pack") + "/input.pkd";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::WriteBytes(gPackPath, data, size);

    PackArchive pack;
    if (pack.Open(gPackPath)) {
        for (const auto& [key, entry] : pack.Directory()) {
            const int expected = pack.EntrySize(key);
            auto bytes = pack.ReadEntryBytes(key);
            if (expected < 0) continue;  // damaged entry, refused
            if (!bytes || bytes->size() != static_cast<std::size_t>(expected) ||
                bytes->size() > size)
                __builtin_trap();
        }
    }
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}
