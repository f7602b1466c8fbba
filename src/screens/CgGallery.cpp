// The CG gallery (ScreenMode 8): a thumbnail per entry of the CG list, ten
// a page, unlocked when the entry's key picture has been seen, with the
// number of its pictures seen. An unlocked entry runs "SCP\CG\%02d.scp" in
// the story; the script comes back here by "#cg_quit" or at its end.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Adv.h"
#include "scene/LayerTiles.h"
#include "screens/GalleryScreen.h"

namespace {

constexpr int kCgPerPage = 10;

// The CG list as the gallery pages show it. Page buttons: one per started
// group of ten entries (one when the list is empty) for both drawing and
// hit tests, so that a list of a multiple of ten entries has no button that
// leads to an empty page.
gallery::Layout CgLayout(const save::GalleryList& lists, const save::GalleryData& flags,
                         const std::array<int, save::GalleryList::kMaxEntries>& seen) {
    gallery::Layout layout;
    layout.items = static_cast<int>(
        std::min(lists.entries.size(), static_cast<std::size_t>(save::GalleryList::kMaxEntries)));
    layout.perPage = kCgPerPage;
    layout.pageButtons = layout.items == 0 ? 1 : (layout.items - 1) / kCgPerPage + 1;
    for (int n = 0; n < layout.items; ++n) {
        const save::GalleryList::Entry& entry = lists.entries[static_cast<std::size_t>(n)];
        const bool keySeen = entry.firstCg >= 0 &&
                             static_cast<std::size_t>(entry.firstCg) < flags.cg.size() &&
                             flags.cg[static_cast<std::size_t>(entry.firstCg)] != 0;
        layout.unlocked.push_back(keySeen ? 1 : 0);
        layout.seen.push_back(seen[static_cast<std::size_t>(n)]);
        layout.total.push_back(entry.cgCount);
    }
    return layout;
}

}  // namespace

void CADV::CgGalleryButtonRects(std::vector<input::ButtonRect>* out) const {
    *out = gallery::HitRects(CgLayout(GalleryLists, Gallery, CgSeenCounts), CgScreen.page);
}

void CADV::PrepareCgGallery() {
    CgScreen.page = CgScreen.hoveredThumb = CgScreen.hoveredPage = 0;
    CgScreen.hoveredKind = 0;
    // The locked picture and thumbnails 1 to 30, as far as there are
    // entries (a thumbnail without an entry is never shown, so it is not
    // read and not logged missing), and the background.
    const int entries = static_cast<int>(GalleryLists.entries.size());
    ReadGalleryPictures(CgScreen,
                        {CgAtlas, kCgAtlasCount, CgThumbTiles.data(),
                         std::min(entries, kCgPictures - 1) + 1, "THUMB\\CGMODE\\", kCgBackground});
    // The page buttons are the save/load screen's pieces of system picture
    // 2, drawn by DrawGallery; the back button needs the dialog picture.
    EnsureDialogTexture();
    // The seen pictures of each entry, from the flags as they stand.
    CgSeenCounts.fill(0);
    for (std::size_t i = 0; i < GalleryLists.cgs.size() && i < Gallery.cg.size(); ++i) {
        const int entry = GalleryLists.cgs[i].entry;
        if (entry >= 0 && entry < static_cast<int>(CgSeenCounts.size()) && Gallery.cg[i] != 0)
            ++CgSeenCounts[static_cast<std::size_t>(entry)];
    }
}

void CADV::CgGalleryInput() {
    const int item = GalleryInput(CgScreen, CgLayout(GalleryLists, Gallery, CgSeenCounts));
    if (item < 0) return;
    // The CG view of entry item + 1.
    char name[32];
    std::snprintf(name, sizeof name, "SCP\\CG\\%02d.scp", item + 1);
    if (!OpenGalleryScript(name)) return;
    StartStory(name);
    FadeOverlay.SetAlpha(255);
    // The story is set for a look at pictures: an empty message window,
    // opaque and switched off, no menu; the first character slot emptied and
    // none shown; the background opaque and still, its names forgotten.
    TextBox.Clear();
    TextBox.SetAlpha(255);
    TextWindowOn = false;
    WindowHiddenByPlayer = false;
    WindowFade = 255;
    MenuOpen = false;
    for (ChrChannel& channel : Scene.chr[0].channels) {
        scene::ClearPages(channel.pages, kChrPages);
        channel.fileName.clear();
    }
    for (ChrSlot& slot : Scene.chr) slot.visible = false;
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Wipe.bgActive = false;
    std::fill(&Scene.bgNames[0][0], &Scene.bgNames[0][0] + sizeof Scene.bgNames, '\0');
    TextBox.ShowName(false);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    AutoModeOn = false;
    SkipModeOn = false;
    ScriptOwnerMode = 8;
    FullMenuAllowed = false;
}

void CADV::CgGalleryUpdate() {
    DrawGallery(CgScreen, CgLayout(GalleryLists, Gallery, CgSeenCounts), CgThumbTiles.data(),
                kCgPictures, 0x944FEF);
}
