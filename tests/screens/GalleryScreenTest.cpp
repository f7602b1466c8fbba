// The galleries on their own, through a host of the test's making, with no
// packages: what self-voicing says of the hovered item. Their pictures,
// pages and scripts are covered end to end (tests/e2e/GalleryE2ETest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"

#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "save/GalleryData.h"
#include "save/GalleryList.h"
#include "screens/GalleryScreen.h"

namespace {

namespace key = platform::key;
using screens_test::FakeHost;

// Where the galleries hand over: nowhere, in these tests.
class NoFlow final : public screens::GalleryFlow {
  public:
    void LeaveGallery() override {}
    void StartCgView(const std::string&) override {}
    void StartMemoryReplay(const std::string&) override {}
};

// Twelve CG entries, two pages: the first of two pictures with one seen,
// the second locked, the others unlocked with their one picture seen.
void CgLists(save::GalleryList* lists, save::GalleryData* flags) {
    lists->cgs.push_back({"a1", 0});
    lists->cgs.push_back({"a2", 0});
    lists->entries.push_back({0, 2});
    flags->cg[0] = 1;
    for (int n = 1; n < 12; ++n) {
        lists->cgs.push_back({"cg" + std::to_string(n), n});
        lists->entries.push_back({n + 1, 1});
        flags->cg[static_cast<std::size_t>(n + 1)] = n == 1 ? 0 : 1;
    }
}

// Three memories, four a page: only the first unlocked.
void MemoryLists(save::GalleryList* lists, save::GalleryData* flags) {
    lists->memoryCount = 3;
    lists->memoriesPerPage = 4;
    flags->memories[0] = 1;
}

// The pointer's frames, a key pressed with it (-1 none).
struct Frame {
    screens::FramePointer pointer;
    int key = -1;
};

// Thumbnails: position k of a page is at (53 + 177 (k % 4), 144 + 135 (k / 4)).
constexpr screens::FramePointer kOnThumb0{100, 200, false, false};
constexpr screens::FramePointer kOnThumb1{280, 200, false, false};
constexpr screens::FramePointer kAway{700, 470, false, false};

TEST(GalleryScreen, SpokenFocusSaysTheEntryUnderThePointerOrChosen) {
    struct Case {
        const char* what;
        screens::GalleryScreen::Kind kind;
        std::vector<Frame> frames;
        const char* spoken;
    };
    using Kind = screens::GalleryScreen::Kind;
    const Case cases[] = {
        {"nothing is hovered at first", Kind::Cg, {}, ""},
        {"an unlocked entry with its seen count", Kind::Cg, {{kOnThumb0}}, "CG 1, 1/2"},
        // A locked entry takes no hover: it is said while the pointer is on
        // it, and the hover stays where it was.
        {"a locked entry", Kind::Cg, {{kOnThumb0}, {kOnThumb1}}, "CG 2, ロック, 0/1"},
        {"the pointer off the locked entry",
         Kind::Cg,
         {{kOnThumb0}, {kOnThumb1}, {kAway}},
         "CG 1, 1/2"},
        {"an arrow key from the locked entry moves the hover past it",
         Kind::Cg,
         {{kOnThumb0}, {kOnThumb1}, {kOnThumb1, key::Right}},
         "CG 3, 1/1"},
        {"a page button", Kind::Cg, {{{650, 520, false, false}}}, "ページ 2"},
        {"the page shown after a click",
         Kind::Cg,
         {{{650, 520, true, false}}, {{650, 520, false, false}}},
         "ページ 2, 選択中"},
        {"an entry of the second page",
         Kind::Cg,
         {{{650, 520, true, false}}, {kOnThumb0}},
         "CG 11, 1/1"},
        {"the back button", Kind::Cg, {{{740, 540, false, false}}}, "戻る"},
        {"a memory, without a count", Kind::Memories, {{kOnThumb0}}, "回想 1"},
        {"a locked memory", Kind::Memories, {{kOnThumb1}}, "回想 2, ロック"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save::GalleryList lists;
        save::GalleryData flags;
        if (c.kind == Kind::Cg)
            CgLists(&lists, &flags);
        else
            MemoryLists(&lists, &flags);
        screens::GalleryScreen screen(c.kind);
        FakeHost host;
        NoFlow flow;
        screen.Open(host, lists, flags);
        for (const Frame& frame : c.frames) {
            host.NextFrame(frame.key);
            host.pointer = frame.pointer;
            screen.Input(host, flow);
        }
        EXPECT_EQ(screen.SpokenFocus(host), c.spoken);
    }
}

TEST(GalleryScreen, SpokenFocusComesInTheTranslationShown) {
    save::GalleryList lists;
    save::GalleryData flags;
    MemoryLists(&lists, &flags);
    screens::GalleryScreen screen(screens::GalleryScreen::Kind::Memories);
    FakeHost host;
    NoFlow flow;
    host.translations[{"engine", platform::Sjis("回想")}] = "Memory";
    host.translations[{"engine", platform::Sjis("ロック")}] = "locked";
    screen.Open(host, lists, flags);
    host.pointer = kOnThumb1;
    screen.Input(host, flow);
    EXPECT_EQ(screen.SpokenFocus(host), "Memory 2, locked");
}

}  // namespace
