// Reads arbitrary bytes as the settings entry CONFIG\APPDATA.TXT of a
// system package. Nothing may crash or read out of bounds, and no value may
// come out longer than its fixed buffer allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "app/AppSettings.h"
#include "app/Log.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"

namespace {
std::string gPackPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    gPackPath = fuzz::MakeScratchFolder("fuzz_app_settings") + "/system.pkd";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PackWriter writer;
    std::string error;
    if (!writer.Add("CONFIG\\APPDATA.TXT", std::vector<std::uint8_t>(data, data + size), &error))
        __builtin_trap();
    auto image = writer.Build(&error);
    if (!image) __builtin_trap();
    fuzz::WriteBytes(gPackPath, image->data(), image->size());

    PackArchive pack;
    if (!pack.Open(gPackPath)) __builtin_trap();
    app::AppSettings settings;
    if (app::ReadAppSettings(pack, &settings)) {
        const std::size_t limit = app::AppSettings::kMaxValue;
        if (settings.title.size() > limit || settings.windowClass.size() > limit ||
            settings.logPrefix.size() > limit)
            __builtin_trap();
    }
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}
