// Parses arbitrary bytes as one of the game folder's data files, picked by
// the first byte: system.dat (settings), data.dat (gallery flags) or
// text.dat (read marks). Nothing may crash or read out of bounds, whatever
// the size; what a parser accepts must write back to an image that parses
// to the same data without a single note (the engine writes checked data
// back, and must not find fault with its own file next time).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "app/Log.h"
#include "platform/GameFiles.h"
#include "save/GalleryData.h"
#include "save/ReadTextData.h"
#include "save/SystemData.h"

namespace {

std::string gTextPath;  // text.dat is written back through the file

void FuzzSystemData(const std::uint8_t* data, std::size_t size) {
    save::SystemData settings;
    bool copy = false;
    save::ParseNotes notes;
    if (!save::ParseSystemData(data, size, &settings, &copy, &notes)) return;
    const auto image = settings.Serialize(copy ? 1 : 0);
    save::SystemData again;
    bool copyAgain = false;
    save::ParseNotes notesAgain;
    if (!save::ParseSystemData(image.data(), image.size(), &again, &copyAgain, &notesAgain) ||
        !(again == settings) || copyAgain != copy || !notesAgain.lines.empty())
        __builtin_trap();
}

void FuzzGalleryData(const std::uint8_t* data, std::size_t size) {
    save::GalleryData flags;
    save::ParseNotes notes;
    if (!save::ParseGalleryData(data, size, &flags, &notes)) return;
    const auto image = flags.Serialize();
    save::GalleryData again;
    save::ParseNotes notesAgain;
    if (!save::ParseGalleryData(image.data(), image.size(), &again, &notesAgain) ||
        !(again == flags) || !notesAgain.lines.empty())
        __builtin_trap();
}

void FuzzReadTextData(const std::uint8_t* data, std::size_t size) {
    save::ReadTextData marks;
    save::ParseNotes notes;
    marks.Parse(data, size, &notes);
    if (!marks.Write(gTextPath)) __builtin_trap();
    auto image = platform::ReadWholeFile(gTextPath, save::ReadTextData::kMaxFileBytes);
    if (!image) __builtin_trap();
    save::ReadTextData again;
    save::ParseNotes notesAgain;
    again.Parse(image->data(), image->size(), &notesAgain);
    if (again.Marks() != marks.Marks() || !notesAgain.lines.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    gTextPath = save::ReadTextDataPath(fuzz::MakeScratchFolder("fuzz_save_data"));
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
