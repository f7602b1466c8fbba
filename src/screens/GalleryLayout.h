#pragma once
#include <cstdint>
#include <vector>

#include "input/PadInput.h"
#include "save/GalleryData.h"
#include "save/GalleryList.h"

// What the CG gallery and the memories gallery share: the layout of a page
// (four thumbnails a row), the page buttons, the back button, the hit test
// with the 8 x 8 cursor box and the arrow keys of keyboard-only play. Plain
// functions of plain data, so the rules can be checked without a device.
namespace gallery {

inline constexpr int kColumns = 4;
// Three rows of four thumbnails fit above the page buttons: a number per
// page above that would put thumbnails off the screen, so a page shows at
// most twelve.
inline constexpr int kMaxPositions = 12;
inline constexpr int kThumbWidth = 160;
inline constexpr int kThumbHeight = 120;
inline constexpr int kPageButtonY = 512;
inline constexpr int kPageButtonSize = 32;
inline constexpr int kBackX = 728, kBackY = 528, kBackSize = 64;

// Hovered kinds.
inline constexpr int kThumbnail = 0;
inline constexpr int kPageButton = 1;
inline constexpr int kBack = 3;

struct Layout {
    int items = 0;                       // entries or memories
    int perPage = 1;                     // positions of a page, 1..kMaxPositions
    int pageButtons = 0;                 // drawn and hit-tested; 0: none
    std::vector<std::uint8_t> unlocked;  // by item
    // The CG gallery's "seen/all" counts by item; empty: no count text.
    std::vector<int> seen;
    std::vector<int> total;

    // The item at position k of the page, or -1 when there is none.
    int ItemAt(int page, int k) const;
    bool Unlocked(int item) const;
};

// The thumbnail of position k: its top-left corner.
int ThumbX(int k);
int ThumbY(int k);
int PageButtonX(const Layout& layout, int p);

// What the cursor is over; kind -1: nothing.
struct Hover {
    int kind = -1;
    int thumb = 0;  // 1-based position
    int page = 0;
};
// The back area, the shown and unlocked thumbnails and the page buttons, in
// that order (a later hit wins).
Hover HitTest(const Layout& layout, int page, int x, int y);

// The locked thumbnail under the cursor, which HitTest passes over: its
// 1-based position, or 0.
int LockedThumbAt(const Layout& layout, int page, int x, int y);

// The rectangles HitTest reacts to, for the pad's D-pad.
std::vector<input::ButtonRect> HitRects(const Layout& layout, int page);

enum class Arrow { Left, Right, Up, Down };
// Moves the hover to the nearest item in that direction among the shown
// unlocked thumbnails, the page buttons and the back button. Without a
// valid hover the first unlocked thumbnail (else the back button) is taken.
void Navigate(const Layout& layout, int page, Arrow arrow, int* kind, int* thumb, int* pageButton);

// The CG gallery's pages: an entry of the CG list a thumbnail, ten a page,
// unlocked when the entry's key picture has been seen, with the number of
// its pictures seen out of all.
Layout CgLayout(const save::GalleryList& lists, const save::GalleryData& flags);
// The memories gallery's pages: a memory a thumbnail, the number a page from
// the memories list (at most kMaxPositions: a larger number is logged),
// unlocked by "@OMOIDE_FLAG_SET".
Layout MemoriesLayout(const save::GalleryList& lists, const save::GalleryData& flags);

}  // namespace gallery
