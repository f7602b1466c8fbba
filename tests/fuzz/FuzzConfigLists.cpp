// Reads arbitrary text as each of the lists the game reads at start-up from
// its CONFIG folder: the CG gallery's list (CGMODE.TXT), the memories
// gallery's size (OMOIDEMODE.TXT) and the sound mode's tracks
// (SOUNDMODE.TXT). Nothing may crash or read out of bounds, and what is
// taken must be what the galleries and the sound mode index safely: at most
// 60 entries of 256 pictures, each entry's pictures in one run of the list
// and found again by name; at most 20 memories, shown some per page; at most
// 20 tracks, each with a file (the title may be empty).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Log.h"
#include "save/GalleryList.h"
#include "save/TrackList.h"
#include "script/ScriptReader.h"

namespace {

void CheckCgList(const save::GalleryList& list) {
    if (list.entries.size() > save::GalleryList::kMaxEntries ||
        list.cgs.size() > save::GalleryList::kMaxCgs)
        __builtin_trap();
    int next = 0;
    for (std::size_t e = 0; e < list.entries.size(); ++e) {
        const save::GalleryList::Entry& entry = list.entries[e];
        if (entry.firstCg != next || entry.cgCount < 1) __builtin_trap();
        next += entry.cgCount;
        if (static_cast<std::size_t>(next) > list.cgs.size()) __builtin_trap();
        for (int k = entry.firstCg; k < next; ++k)
            if (list.cgs[static_cast<std::size_t>(k)].entry != static_cast<int>(e))
                __builtin_trap();
    }
    if (static_cast<std::size_t>(next) != list.cgs.size()) __builtin_trap();
    for (std::size_t k = 0; k < list.cgs.size(); ++k) {
        const std::string& name = list.cgs[k].name;
        if (name.empty()) __builtin_trap();
        // A name with a "." is looked up by what stands before it.
        if (name.find('.') != std::string::npos) continue;
        const int found = list.FindCg(name + ".png");
        if (found < 0 || static_cast<std::size_t>(found) > k) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    save::GalleryList lists;
    save::TrackList tracks;
    ScriptReader reader;

    reader.OpenBytes("CONFIG\\CGMODE.TXT", text);
    lists.LoadCgList(reader);
    CheckCgList(lists);

    reader.OpenBytes("CONFIG\\OMOIDEMODE.TXT", text);
    lists.LoadMemoryList(reader);
    if (lists.memoryCount < 0 || lists.memoryCount > save::GalleryList::kMaxMemories ||
        (lists.memoriesPerPage < 1 && lists.memoryCount != 0) || lists.memoriesPerPage < 0)
        __builtin_trap();

    reader.OpenBytes("CONFIG\\SOUNDMODE.TXT", text);
    tracks.Load(reader);
    if (tracks.tracks.size() > save::TrackList::kMaxTracks) __builtin_trap();
    for (const save::TrackList::Track& track : tracks.tracks)
        if (track.file.empty()) __builtin_trap();

    app::gLog.Clear();  // the lists log what they read; do not let the log grow
    return 0;
}
