// Reads arbitrary bytes as one of the game folder's data files, picked by
// the first byte: system.dat (settings), data.dat (gallery flags) or
// text.dat (read marks). Nothing may crash or read out of bounds, whatever
// the size; what a reader accepts must write back and read again the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "app/Log.h"
#include "save/GalleryData.h"
#include "save/ReadTextData.h"
#include "save/SystemData.h"

namespace {

std::string gFolder;

void FuzzSystemData(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteBytes(save::SystemDataPath(gFolder), data, size);
    save::SystemData settings;
    if (!save::ReadSystemData(gFolder, &settings, nullptr)) return;
    // Byte 0 holds the window-mode copy; giving windowMode itself as the
    // copy makes the image the reader's own bytes again.
    const auto image = settings.Serialize(settings.windowMode);
    if (!(save::SystemData::Deserialize(image.data()) == settings)) __builtin_trap();
}

void FuzzGalleryData(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteBytes(save::GalleryDataPath(gFolder), data, size);
    save::GalleryData flags;
    if (!save::ReadGalleryData(gFolder, &flags)) return;
    const auto image = flags.Serialize();
    if (!(save::GalleryData::Deserialize(image.data()) == flags)) __builtin_trap();
}

void FuzzReadTextData(const std::uint8_t* data, std::size_t size) {
    const std::string path = save::ReadTextDataPath(gFolder);
    fuzz::WriteBytes(path, data, size);
    save::ReadTextData marks;
    if (!marks.Read(path)) return;
    if (!marks.Write(path)) __builtin_trap();
    save::ReadTextData again;
    if (!again.Read(path) || again.Marks() != marks.Marks()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    gFolder = fuzz::MakeScratchFolder("fuzz_save_data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case 0:
            FuzzSystemData(data + 1, size - 1);
            break;
        case 1:
            FuzzGalleryData(data + 1, size - 1);
            break;
        default:
            FuzzReadTextData(data + 1, size - 1);
            break;
    }
    app::gLog.Clear();  // the log keeps every line; do not let it grow across runs
    return 0;
}
