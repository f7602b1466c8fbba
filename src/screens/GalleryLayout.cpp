// The pages of the two galleries as plain data: where the thumbnails, page
// buttons and back button are, what the cursor is over, where the arrow
// keys lead, and which items each gallery shows and has unlocked.
#include "screens/GalleryLayout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/Log.h"
#include "screens/ScreenDraw.h"

namespace gallery {
namespace {

// The back button reacts a little up and left of where it is drawn.
constexpr int kBackHitX = 720, kBackHitY = 520;

struct Target {
    int kind, thumb, page;
    int cx, cy;  // centre on the screen
};

std::vector<Target> Targets(const Layout& layout, int page) {
    std::vector<Target> targets;
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item < 0 || !layout.Unlocked(item)) continue;
        targets.push_back(
            {kThumbnail, k + 1, 0, ThumbX(k) + kThumbWidth / 2, ThumbY(k) + kThumbHeight / 2});
    }
    for (int p = 0; p < layout.pageButtons; ++p)
        targets.push_back({kPageButton, 0, p, PageButtonX(layout, p) + kPageButtonSize / 2,
                           kPageButtonY + kPageButtonSize / 2});
    targets.push_back({kBack, 0, 0, kBackX + kBackSize / 2, kBackY + kBackSize / 2});
    return targets;
}

}  // namespace

int Layout::ItemAt(int page, int k) const {
    if (page < 0 || k < 0 || k >= perPage) return -1;
    const long item = static_cast<long>(page) * perPage + k;
    return item < items ? static_cast<int>(item) : -1;
}

bool Layout::Unlocked(int item) const {
    return item >= 0 && static_cast<std::size_t>(item) < unlocked.size() &&
           unlocked[static_cast<std::size_t>(item)] != 0;
}

int ThumbX(int k) {
    return 53 + 177 * (k % kColumns);
}
int ThumbY(int k) {
    return 144 + 135 * (k / kColumns);
}

int PageButtonX(const Layout& layout, int p) {
    // The row starts at 608. More than three buttons would run under the
    // back button (from 720) and off the screen, so a longer row ends at 704
    // instead and grows to the left.
    const int start = std::min(608, 704 - kPageButtonSize * layout.pageButtons);
    return std::max(start, 0) + kPageButtonSize * p;
}

std::vector<input::ButtonRect> HitRects(const Layout& layout, int page) {
    std::vector<input::ButtonRect> rects{{kBackHitX, kBackHitY, kBackSize, kBackSize}};
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item >= 0 && layout.Unlocked(item))
            rects.push_back({ThumbX(k), ThumbY(k), kThumbWidth, kThumbHeight});
    }
    for (int p = 0; p < layout.pageButtons; ++p)
        rects.push_back({PageButtonX(layout, p), kPageButtonY, kPageButtonSize, kPageButtonSize});
    return rects;
}

Hover HitTest(const Layout& layout, int page, int x, int y) {
    Hover hover;
    if (screens::Hit(x, y, kBackHitX, kBackHitY, kBackHitX + kBackSize, kBackHitY + kBackSize))
        hover.kind = kBack;
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item < 0 || !layout.Unlocked(item)) continue;
        if (!screens::Hit(x, y, ThumbX(k), ThumbY(k), ThumbX(k) + kThumbWidth,
                          ThumbY(k) + kThumbHeight))
            continue;
        hover.kind = kThumbnail;
        hover.thumb = k + 1;
    }
    for (int p = 0; p < layout.pageButtons; ++p) {
        const int left = PageButtonX(layout, p);
        if (!screens::Hit(x, y, left, kPageButtonY, left + kPageButtonSize,
                          kPageButtonY + kPageButtonSize))
            continue;
        hover.kind = kPageButton;
        hover.page = p;
    }
    return hover;
}

int LockedThumbAt(const Layout& layout, int page, int x, int y) {
    int thumb = 0;
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item < 0 || layout.Unlocked(item)) continue;
        if (screens::Hit(x, y, ThumbX(k), ThumbY(k), ThumbX(k) + kThumbWidth,
                         ThumbY(k) + kThumbHeight))
            thumb = k + 1;
    }
    return thumb;
}

void Navigate(const Layout& layout, int page, Arrow arrow, int* kind, int* thumb, int* pageButton) {
    const std::vector<Target> targets = Targets(layout, page);
    const Target* from = nullptr;
    for (const Target& t : targets) {
        const bool same = t.kind == *kind && (t.kind != kThumbnail || t.thumb == *thumb) &&
                          (t.kind != kPageButton || t.page == *pageButton);
        if (same) from = &t;
    }
    const Target* to = nullptr;
    if (!from) {
        // Nothing valid is hovered: the first target (a thumbnail when one is
        // open, else a page button or the back button).
        to = &targets.front();
    } else {
        int best = INT_MAX;
        for (const Target& t : targets) {
            const int dx = t.cx - from->cx, dy = t.cy - from->cy;
            int along = 0, across = 0;
            switch (arrow) {
                case Arrow::Left:
                    along = -dx, across = dy;
                    break;
                case Arrow::Right:
                    along = dx, across = dy;
                    break;
                case Arrow::Up:
                    along = -dy, across = dx;
                    break;
                case Arrow::Down:
                    along = dy, across = dx;
                    break;
            }
            if (along <= 0) continue;
            // Straight on counts more than sideways.
            const int score = along + 3 * std::abs(across);
            if (score < best) best = score, to = &t;
        }
    }
    if (!to) return;
    *kind = to->kind;
    if (to->kind == kThumbnail) *thumb = to->thumb;
    if (to->kind == kPageButton) *pageButton = to->page;
}

}  // namespace gallery

namespace gallery {
namespace {

constexpr int kCgPerPage = 10;

}  // namespace

// Page buttons: one per started group of ten entries (one when the list is
// empty) for both drawing and hit tests, so that a list of a multiple of ten
// entries has no button that leads to an empty page.
Layout CgLayout(const save::GalleryList& lists, const save::GalleryData& flags) {
    Layout layout;
    layout.items = static_cast<int>(
        std::min(lists.entries.size(), static_cast<std::size_t>(save::GalleryList::kMaxEntries)));
    layout.perPage = kCgPerPage;
    layout.pageButtons = layout.items == 0 ? 1 : (layout.items - 1) / kCgPerPage + 1;
    // The seen pictures of each entry, from the flags as they stand.
    std::array<int, save::GalleryList::kMaxEntries> seen{};
    for (std::size_t i = 0; i < lists.cgs.size() && i < flags.cg.size(); ++i) {
        const int entry = lists.cgs[i].entry;
        if (entry >= 0 && entry < static_cast<int>(seen.size()) && flags.cg[i] != 0)
            ++seen[static_cast<std::size_t>(entry)];
    }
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

// Page buttons only when the memories pass one page: count / per page + 1
// of them (so 8 memories at 4 a page give a third, empty page).
Layout MemoriesLayout(const save::GalleryList& lists, const save::GalleryData& flags) {
    if (lists.memoriesPerPage > kMaxPositions)
        app::gLog.Line(2, "CADV::CGMODE_Init", lists.memoriesPerPage,
                       "more memories per page than fit the screen: " +
                           std::to_string(kMaxPositions) + " are shown a page");
    Layout layout;
    layout.items = std::clamp(lists.memoryCount, 0, static_cast<int>(flags.memories.size()));
    layout.perPage = std::clamp(lists.memoriesPerPage, 1, kMaxPositions);
    layout.pageButtons = layout.perPage < layout.items ? layout.items / layout.perPage + 1 : 0;
    for (int n = 0; n < layout.items; ++n)
        layout.unlocked.push_back(flags.memories[static_cast<std::size_t>(n)] != 0 ? 1 : 0);
    return layout;
}

}  // namespace gallery
