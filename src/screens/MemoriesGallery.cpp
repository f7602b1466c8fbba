// The memories gallery (ScreenMode 9): a thumbnail per memory, the number
// per page from the memories list, unlocked by "@OMOIDE_FLAG_SET". An
// unlocked memory replays "SCP\OMOIDE\%02d.scp" from a new game's state; the
// script comes back here at its end.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
#include "screens/GalleryScreen.h"

namespace {

// Page buttons only when the memories pass one page: count / per page + 1
// of them (so 8 memories at 4 a page give a third, empty page).
gallery::Layout MemoriesLayout(const save::GalleryList& lists, const save::GalleryData& flags) {
    gallery::Layout layout;
    layout.items = std::clamp(lists.memoryCount, 0, static_cast<int>(flags.memories.size()));
    layout.perPage = std::clamp(lists.memoriesPerPage, 1, gallery::kMaxPositions);
    layout.pageButtons = layout.perPage < layout.items ? layout.items / layout.perPage + 1 : 0;
    for (int n = 0; n < layout.items; ++n)
        layout.unlocked.push_back(flags.memories[static_cast<std::size_t>(n)] != 0 ? 1 : 0);
    return layout;
}

}  // namespace

void CADV::MemoriesGalleryButtonRects(std::vector<input::ButtonRect>* out) const {
    *out = gallery::HitRects(MemoriesLayout(GalleryLists, Gallery), MemoryScreen.page);
}

void CADV::PrepareMemoriesGallery() {
    MemoryScreen.page = 0;
    MemoryScreen.hoveredKind = 0;
    MemoryScreen.hoveredThumb = 0;
    if (GalleryLists.memoriesPerPage > gallery::kMaxPositions)
        app::gLog.Line(2, "CADV::CGMODE_Init", GalleryLists.memoriesPerPage,
                       "more memories per page than fit the screen: " +
                           std::to_string(gallery::kMaxPositions) + " are shown a page");
    // The locked picture and the thumbnails of the memories there are, and
    // the background.
    const int pictures = std::clamp(GalleryLists.memoryCount, 0, kMemoryPictures - 1) + 1;
    ReadGalleryPictures(MemoryScreen, {MemoryAtlas, kMemoryAtlasCount, MemoryThumbTiles.data(),
                                       pictures, "THUMB\\OMOIDEMODE\\", kMemoriesBackground});
    EnsureDialogTexture();
}

void CADV::MemoriesGalleryInput() {
    const int item = GalleryInput(MemoryScreen, MemoriesLayout(GalleryLists, Gallery));
    if (item < 0) return;
    // The replay of memory item + 1, from a new game's state.
    char name[32];
    std::snprintf(name, sizeof name, "SCP\\OMOIDE\\%02d.scp", item + 1);
    if (!OpenGalleryScript(name)) return;
    StartNewGame(name);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    ScriptOwnerMode = 9;
    FullMenuAllowed = false;
}

void CADV::MemoriesGalleryUpdate() {
    DrawGallery(MemoryScreen, MemoriesLayout(GalleryLists, Gallery), MemoryThumbTiles.data(),
                kMemoryPictures, 0xEF4141);
}
