// The CG gallery and the memories gallery end to end: opened from the
// title, read from screenshots, data.dat and the log of the real engine on
// the virtual clock (16 ms frames).
//
// Timing: without an opening file the title's menu reads input from frame
// 2; a decision on a gallery row prepares the gallery in the next frame,
// which it draws from the frame after. Layout read here: thumbnail k of a
// page at (53 + 177 (k % 4), 144 + 135 (k / 4)), 160 x 120, its box 7 right
// and 6 down; page buttons at (608 + 32p, 512); the back button at (728,
// 528).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "save/GalleryData.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kTitle = 0x802020, kCgBack = 0x305030, kMemoryBack = 0x303060;
constexpr std::uint32_t kLocked = 0x808080, kView = 0x0000FF;
constexpr std::uint32_t kCgThumb[3] = {0xE0A000, 0x00A0E0, 0xA000E0};
constexpr std::uint32_t kMemoryThumb = 0x20E020;
constexpr std::uint32_t kCgBox = 0x944FEF, kMemoryBox = 0xEF4141;
constexpr std::uint32_t kButton = 0xFFFFFF, kShownPage = 0xCCFF99, kHoveredButton = 0xFF6060;
constexpr std::uint32_t kBackPlain = 0x404040, kBackLit = 0xFFFF00;

// The title's rows: the CG gallery is item 2, the memories gallery item 3.
const char* kOpenCg = "2 click 100 320\n";
const char* kOpenMemories = "2 click 100 356\n";

int ThumbX(int k) {
    return 53 + 177 * (k % 4);
}
int ThumbY(int k) {
    return 144 + 135 * (k / 4);
}
// A point inside thumbnail k, clear of the count text.
std::string Thumb(int k) {
    return std::to_string(ThumbX(k) + 80) + " " + std::to_string(ThumbY(k) + 60);
}
std::string PageButton(int p) {
    return std::to_string(608 + 32 * p + 16) + " 528";
}

// Page button pieces of system picture 2: white squares at (32p, 192).
std::string PageButtonsPng() {
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int y = 192; y < 224; ++y)
        for (int x = 0; x < 160; ++x)
            pixels[static_cast<size_t>(y) * 256 + x] = 0xFF000000u | kButton;
    return PngOf(256, 256, pixels);
}

// The dialog picture: the back button at (192, 64), hovered at (192, 128).
std::string DialogPng() {
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int y = 64; y < 192; ++y)
        for (int x = 192; x < 256; ++x)
            pixels[static_cast<size_t>(y) * 256 + x] =
                0xFF000000u | (y < 128 ? kBackPlain : kBackLit);
    return PngOf(256, 256, pixels);
}

std::string Solid(std::uint32_t rgb, int w = 160, int h = 120) {
    return SolidPng(w, h, 0xFF000000u | rgb);
}

class GalleryGame {
  public:
    // cgList and memoryList are the two list files; an empty text leaves
    // the file out.
    GalleryGame(const std::string& cgList = "ev01,ev01b\r\nev02\r\nev03,ev03b,ev03c\r\n",
                const std::string& memoryList = "3,4\r\n") {
        game_.AddText("system", "SCP\\startup.scp", "@wait 100000\r\n");
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png", Solid(kTitle, 800, 600));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        for (int i = 0; i < 7; ++i)
            game_.AddBytes("system", "SYSTEM\\TITLE\\" + std::to_string(i) + ".png",
                           SolidPng(256, 48, 0xFFFFFFFF));
        game_.AddBytes("system", "SYSTEM\\systex2.png", PageButtonsPng());
        game_.AddBytes("system", "SYSTEM\\dialog_base1.png", DialogPng());
        game_.AddBytes("system", "CONFIG\\CGMODE.png", Solid(kCgBack, 800, 600));
        game_.AddBytes("system", "CONFIG\\OMOIDEMODE.png", Solid(kMemoryBack, 800, 600));
        game_.AddBytes("system", "CONFIG\\no_release.png", Solid(kLocked));
        if (!cgList.empty()) game_.AddText("system", "CONFIG\\CGMODE.TXT", cgList);
        if (!memoryList.empty()) game_.AddText("system", "CONFIG\\OMOIDEMODE.TXT", memoryList);
        for (int n = 1; n <= 3; ++n) {
            char name[40];
            std::snprintf(name, sizeof name, "THUMB\\CGMODE\\%02d.png", n);
            game_.AddBytes("thumb", name, Solid(kCgThumb[n - 1]));
        }
        for (int n = 1; n <= 20; ++n) {
            char name[40];
            std::snprintf(name, sizeof name, "THUMB\\OMOIDEMODE\\%02d.png", n);
            game_.AddBytes("thumb", name, Solid(kMemoryThumb));
        }
        game_.AddBytes("bg", "BG\\view.png", Solid(kView, 800, 600));
        game_.AddBytes("bg", "BG\\ev01.png", Solid(0x111111, 800, 600));
        game_.AddBytes("bg", "BG\\ev03b.png", Solid(0x222222, 800, 600));
    }
    GameFixture& game() { return game_; }
    void Script(const std::string& name, const std::string& text) {
        game_.AddText("system", name, text);
    }
    // Unlock flags as data.dat holds them.
    void Flags(std::initializer_list<int> cgs, std::initializer_list<int> memories) {
        flags_ = save::GalleryData{};
        for (int i : cgs) flags_.cg[static_cast<std::size_t>(i)] = 1;
        for (int i : memories) flags_.memories[static_cast<std::size_t>(i)] = 1;
        writeFlags_ = true;
    }

    // Runs from the title (story: straight into startup.scp) with input and
    // screenshots; the exit code must be 0.
    void Run(int frames, const std::string& input, std::initializer_list<int> shots,
             bool story = false) {
        game_.Build();
        if (writeFlags_) {
            EXPECT_TRUE(save::WriteGalleryData(game_.dir().string(), flags_));
            writeFlags_ = false;
        }
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        if (story) args.insert(args.begin(), "--start");
        for (int f : shots)
            args.insert(args.end(), {"--screenshot", std::to_string(f) + ":" + Name(f)});
        args.insert(args.end(), {"--input", game_.WriteFile("input.txt", input).string()});
        result_ = game_.RunFromOpening(args, 120);
        EXPECT_EQ(result_.exitCode, 0) << result_.err;
        shots_.clear();
        for (int f : shots) shots_[f] = ReadScreenshot(game_.dir() / Name(f));
    }
    std::uint32_t At(int frame, int x, int y) {
        EXPECT_FALSE(shots_[frame].Empty()) << "no screenshot of frame " << frame;
        return shots_[frame].At(x, y);
    }
    // The colour in the middle of thumbnail k, and beside it where only its
    // box reaches.
    std::uint32_t ThumbAt(int frame, int k) { return At(frame, ThumbX(k) + 80, ThumbY(k) + 60); }
    std::uint32_t BoxAt(int frame, int k) { return At(frame, ThumbX(k) + 164, ThumbY(k) + 123); }
    std::uint32_t ButtonAt(int frame, int p) { return At(frame, 608 + 32 * p + 16, 520); }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(result_.err))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::string& Err() const { return result_.err; }
    save::GalleryData ReadFlags() const {
        save::GalleryData flags;
        EXPECT_TRUE(save::ReadGalleryData(game_.dir().string(), &flags));
        return flags;
    }

  private:
    static std::string Name(int frame) { return "shot" + std::to_string(frame) + ".png"; }
    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
    save::GalleryData flags_;
    bool writeFlags_ = false;
};

TEST(GalleryE2E, StoryPicturesUnlockCgEntriesThatPersistAndShowInTheGallery) {
    GalleryGame game;
    // The key picture of entry 0 under another case and with an extension;
    // only the second picture of entry 2; a picture of no entry.
    game.game().AddText("system", "SCP\\startup.scp",
                        "@bg_load EV01.PNG\r\n@bg_load ev03b.png\r\n@bg_load view.png\r\n"
                        "@wait 100000\r\n");
    game.Run(8, "", {}, true);
    save::GalleryData expected;
    expected.cg[0] = 1;  // ev01
    expected.cg[4] = 1;  // ev03b
    EXPECT_EQ(game.ReadFlags(), expected);

    // The next run reads the flags: entry 0 shows its thumbnail, entries 1
    // and 2 the locked picture (entry 2's key picture was not shown).
    game.Run(6, kOpenCg, {6});
    EXPECT_EQ(game.At(6, 700, 80), kCgBack);
    EXPECT_EQ(game.ThumbAt(6, 0), kCgThumb[0]);
    EXPECT_EQ(game.ThumbAt(6, 1), kLocked);
    EXPECT_EQ(game.ThumbAt(6, 2), kLocked);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(game.BoxAt(6, k), kCgBox) << k;
    EXPECT_EQ(game.BoxAt(6, 3), kCgBack) << "three entries, three boxes";
    EXPECT_EQ(game.Count("CGモード 全CG数 6枚/サムネイル枚数 3枚"), 1) << game.Err();
}

TEST(GalleryE2E, BothGalleriesOpenFromTheTitleByMouseAndByKeyAndLeaveToIt) {
    struct Case {
        const char* name;
        std::string input;  // from frame 2
        std::uint32_t background;
    } cases[] = {
        {"CG by mouse, Escape", std::string(kOpenCg) + "8 key Escape\n", kCgBack},
        {"CG by key, right click", "2 move 100 320\n3 key Return\n8 rclick 400 300\n", kCgBack},
        {"memories by mouse, back button", std::string(kOpenMemories) + "8 click 760 560\n",
         kMemoryBack},
        {"memories by key, back by keys",
         "2 move 100 356\n3 key Space\n6 move 0 0\n7 key Right\n8 key Return\n", kMemoryBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryGame game;
        game.Run(12, c.input, {7, 12});
        EXPECT_EQ(game.At(7, 700, 80), c.background);
        EXPECT_EQ(game.At(12, 700, 80), kTitle) << "back on the title";
    }
}

// The title reads the galleries' backgrounds while the player chooses and
// uploads each once read: a gallery opened late finds its background ready,
// one opened at once (above) waits for the read under way.
TEST(GalleryE2E, GalleriesOpenedLateShowTheBackgroundsReadWhileTheTitleWaited) {
    struct Case {
        const char* name;
        const char* input;
        std::uint32_t background, box;
    } cases[] = {{"CG", "40 click 100 320\n", kCgBack, kCgBox},
                 {"memories", "40 click 100 356\n", kMemoryBack, kMemoryBox}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryGame game;
        game.Flags({0}, {0});
        game.Run(44, c.input, {44});
        EXPECT_EQ(game.At(44, 700, 80), c.background) << game.Err();
        EXPECT_EQ(game.BoxAt(44, 0), c.box);
    }
}

TEST(GalleryE2E, LockedEntriesCannotBeHoveredOrOpened) {
    GalleryGame game;
    game.Script("SCP\\CG\\02.scp", "@bg_load view.png\r\n@bg_change 0\r\n@wait 100000\r\n");
    game.Flags({0}, {});
    // Hover over locked entry 1, click it, and press Return: nothing opens,
    // and no frame is drawn around it.
    game.Run(
        12,
        std::string(kOpenCg) + "6 move " + Thumb(1) + "\n8 click " + Thumb(1) + "\n10 key Return\n",
        {7, 12});
    EXPECT_EQ(game.Count("view.png"), 0) << game.Err();
    EXPECT_EQ(game.At(12, 700, 80), kCgBack);
    EXPECT_EQ(game.At(7, ThumbX(1) - 1, ThumbY(1) + 60), kCgBack) << "no frame on a locked entry";
}

TEST(GalleryE2E, CgViewRunsItsScriptAndComesBackByCgQuitOrAtItsEnd) {
    struct Case {
        const char* ending;
        bool eofLine;
    } cases[] = {{"#cg_quit\r\n@bg_load never.png\r\n", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        GalleryGame game;
        game.Script("SCP\\CG\\01.scp",
                    std::string("@bg_load view.png\r\n@bg_change 0\r\n@wait 200\r\n") + c.ending);
        game.Flags({0}, {});
        // Opened at frame 6 with a click, the view shows from frame 7 and
        // its wait ends after 13 frames.
        game.Run(30, std::string(kOpenCg) + "6 click " + Thumb(0) + "\n", {10, 30});
        EXPECT_EQ(game.At(10, 700, 80), kView) << game.Err();
        EXPECT_EQ(game.At(30, 700, 80), kCgBack) << game.Err();
        EXPECT_EQ(game.ThumbAt(30, 0), kCgThumb[0]) << "prepared again";
        EXPECT_EQ(game.Count("never.png"), 0);
        EXPECT_EQ(game.Count("スクリプトのEOFを検知しました。強制的に復帰します。"),
                  c.eofLine ? 1 : 0);
    }
}

TEST(GalleryE2E, MemoryReplaysFromANewGameAndComesBackAtItsEnd) {
    GalleryGame game;
    game.Script("SCP\\OMOIDE\\02.scp", "@bg_load view.png\r\n@bg_change 0\r\n@wait 200\r\n");
    game.Flags({}, {1});
    // Memory 1 (the second) is open; keys pick it: the first arrow takes the
    // first open thumbnail, Return replays it.
    game.Run(30, std::string(kOpenMemories) + "5 move 0 0\n6 key Down\n7 key Return\n",
             {6, 10, 30});
    EXPECT_EQ(game.ThumbAt(6, 0), kLocked);
    EXPECT_EQ(game.ThumbAt(6, 1), kMemoryThumb);
    EXPECT_EQ(game.At(10, 700, 80), kView) << game.Err();
    EXPECT_EQ(game.At(30, 700, 80), kMemoryBack) << game.Err();
    EXPECT_EQ(game.Count("スクリプトのEOFを検知しました。強制的に復帰します。"), 1) << game.Err();
}

TEST(GalleryE2E, MemoriesPageButtonsFollowCountAndNumberPerPage) {
    struct Case {
        const char* list;
        int buttons;
        int onLastPage;  // memories shown on the last page
    } cases[] = {{"7,4\r\n", 2, 3}, {"8,4\r\n", 3, 0}, {"4,4\r\n", 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        GalleryGame game("", c.list);
        game.Flags({}, {0, 1, 2, 3, 4, 5, 6, 7});
        // The last page button shows its page: with 8 memories the third
        // page is empty.
        const std::string last = PageButton(c.buttons > 0 ? c.buttons - 1 : 0);
        game.Run(10, std::string(kOpenMemories) + "7 click " + last + "\n9 move 0 0\n", {6, 10});
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(game.ButtonAt(6, p),
                      p < c.buttons ? (p == 0 ? kShownPage : kButton) : kMemoryBack)
                << "button " << p;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(game.BoxAt(10, k), k < c.onLastPage ? kMemoryBox : kMemoryBack)
                << "position " << k;
        // The shown page's button stays lit as the hovered one (the hover is
        // kept when the cursor leaves, for the decide keys).
        if (c.buttons > 0) {
            EXPECT_EQ(game.ButtonAt(10, c.buttons - 1), kHoveredButton);
        }
    }
}

TEST(GalleryE2E, OmoideFlagSetUnlocksMemoriesAndRefusesOutOfRange) {
    GalleryGame game;
    game.game().AddText("system", "SCP\\startup.scp",
                        "@OMOIDE_FLAG_SET 21\r\n@OMOIDE_FLAG_SET 0\r\n@OMOIDE_FLAG_SET 3\r\n"
                        "@wait 100000\r\n");
    game.Run(6, "", {}, true);
    EXPECT_EQ(game.Count("@OMOIDE_FLAG_SET に指定できる数値(1-20)ではありません。 -> 21"), 1)
        << game.Err();
    EXPECT_EQ(game.Count("思い出フラグ[3]を設定しました。"), 1);
    save::GalleryData expected;
    expected.memories[2] = 1;
    EXPECT_EQ(game.ReadFlags(), expected);
    game.Run(6, kOpenMemories, {6});
    EXPECT_EQ(game.ThumbAt(6, 2), kMemoryThumb);
    EXPECT_EQ(game.ThumbAt(6, 1), kLocked);
}

TEST(GalleryE2E, MissingScriptsKeepThePlayerOnTheGallery) {
    struct Case {
        const char* open;
        const char* script;
        std::uint32_t background;
    } cases[] = {{kOpenCg, "SCP\\CG\\01.scp", kCgBack},
                 {kOpenMemories, "SCP\\OMOIDE\\01.scp", kMemoryBack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GalleryGame game;
        game.Flags({0}, {0});
        game.Run(12, std::string(c.open) + "6 click " + Thumb(0) + "\n", {12});
        EXPECT_EQ(game.Count(std::string(c.script) + ": no such script, the gallery stays"), 1)
            << game.Err();
        EXPECT_EQ(game.At(12, 700, 80), c.background);
        EXPECT_EQ(game.ThumbAt(12, 0), c.background == kCgBack ? kCgThumb[0] : kMemoryThumb);
    }
}

// The pictures of a first opening are decoded on two threads: a damaged
// thumbnail and a damaged background are each logged once, whichever thread
// read them, the rest of the gallery shows, and a second opening reads
// nothing again.
TEST(GalleryE2E, DamagedPicturesAreLoggedOnceAndTheGalleryShowsTheRest) {
    GalleryGame game;
    game.game().AddBytes("thumb", "THUMB\\CGMODE\\02.png", "not a picture");
    game.game().AddBytes("system", "CONFIG\\CGMODE.png", "\x89PNG\r\n\x1a\n broken");
    game.Flags({0, 2, 3}, {});
    game.Run(16, std::string(kOpenCg) + "8 key Escape\n10 click 100 320\n", {7, 16});
    EXPECT_EQ(game.Count("THUMB\\CGMODE\\02.png: "), 1) << game.Err();
    EXPECT_EQ(game.Count("CONFIG\\CGMODE.png: no such picture, a black background"), 1);
    for (int frame : {7, 16}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(game.At(frame, 700, 80), 0x000000u) << "a black background";
        EXPECT_EQ(game.ThumbAt(frame, 0), kCgThumb[0]);
        EXPECT_EQ(game.ThumbAt(frame, 1), kCgBox) << "the box alone";
        EXPECT_EQ(game.ThumbAt(frame, 2), kCgThumb[2]);
    }
}

TEST(GalleryE2E, InGameMenuOffersOnlyConfigAndTitleDuringAGalleryScriptAndAllAfterIt) {
    // Menu buttons of system picture 1: button j at (0, 32 + 32j), 128 x 32,
    // each of its own colour; they come to rest at (240 + 128j, 412).
    constexpr std::uint32_t kMenuButton[4] = {0xA00000, 0x00A000, 0x0000A0, 0xA0A000};
    std::vector<std::uint32_t> pixels(256u * 256u, 0);
    for (int j = 0; j < 4; ++j)
        for (int y = 32 + 32 * j; y < 64 + 32 * j; ++y)
            for (int x = 0; x < 256; ++x)
                pixels[static_cast<size_t>(y) * 256 + x] = 0xFF000000u | kMenuButton[j];
    const std::string page = "@textwindow_fast show\r\n@text,0 { 見る■ }\r\n@wait 100000\r\n";
    struct Case {
        const char* name;
        std::string input;
        bool full;
    } cases[] = {
        {"CG view", std::string(kOpenCg) + "6 click " + Thumb(0) + "\n", false},
        {"memory replay", std::string(kOpenMemories) + "6 click " + Thumb(0) + "\n", false},
        // A CG view left by "#cg_quit", then a new game from the title.
        // A game saved from the story (key 1 in a first run), loaded during a
        // CG view by key 2.
        {"game loaded during a view",
         std::string(kOpenCg) + "6 click " + Thumb(0) + "\n20 key 2\n26 click 303 204\n", true},
        {"new game after a view",
         std::string(kOpenCg) + "6 click " + Thumb(1) +
             "\n12 key Escape\n14 move 100 248\n"
             "15 key Return\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryGame game;
        game.game().AddBytes("system", "SYSTEM\\systex1.png", PngOf(256, 256, pixels));
        game.game().AddText("system", "SCP\\startup.scp", page);
        game.Script("SCP\\CG\\01.scp", page);
        game.Script("SCP\\CG\\02.scp", "#cg_quit\r\n");
        game.Script("SCP\\OMOIDE\\01.scp", page);
        game.Flags({0, 2}, {0});
        if (c.full && c.input.find("key 2") != std::string::npos) {
            // The saved game: its page up, key 1, cell 0.
            game.Run(20, "8 key 1\n12 click 303 204\n", {}, true);
            ASSERT_TRUE(fs::exists(game.game().dir() / "SAVE" / "0.dat")) << game.Err();
        }
        game.Run(110, c.input + "60 key Backspace\n", {110});
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(game.At(110, 240 + 128 * j + 64, 428) == kMenuButton[j], c.full || j >= 2)
                << "button " << j << "\n"
                << game.Err();
    }
}

TEST(GalleryE2E, BadListsAreLoggedAndTheGalleriesShowWhatTheyCan) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += "p" + std::to_string(i) + "\r\n";
    struct Case {
        const char* name;
        std::string cgs, memories;
        const char* logged;
    } cases[] = {
        {"missing", "", "", "の読み込みに失敗しました"},
        {"empty", "\r\n", "\r\n", "全CG数 0枚"},
        {"too many entries", many, "20,1\r\n", "more than 60 entries"},
        {"wrong shapes", ",,\r\nok\r\n", "x\r\n-3,4\r\n5,0\r\n", "is not a count"},
        {"too many memories", "a\r\n", "30,50\r\n", "cut to that"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GalleryGame game(c.cgs, c.memories);
        game.Flags({0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Both galleries, every arrow, clicks over thumbnails and the page
        // row, then back.
        std::string input = std::string(kOpenCg);
        for (int f = 5; f < 13; ++f) input += std::to_string(f) + " key Right\n";
        input +=
            "13 click " + PageButton(2) + "\n14 click 780 528\n15 click 40 528\n16 key Escape\n";
        input += "18 click 100 356\n";
        for (int f = 21; f < 29; ++f) input += std::to_string(f) + " key Down\n";
        input += "29 click 40 528\n30 click " + PageButton(1) + "\n31 key Escape\n";
        game.Run(34, input, {12, 30, 34});
        EXPECT_GE(game.Count(c.logged), 1) << game.Err();
        EXPECT_EQ(game.At(12, 700, 80), kCgBack);
        EXPECT_EQ(game.At(30, 700, 80), kMemoryBack);
        EXPECT_EQ(game.At(34, 700, 80), kTitle);
    }
}

// The demo game as the build makes it, with every gallery flag set: the CG
// view of its last entry (two pictures, a click each) and a replay of the
// quiz memory run and come back, and nothing they ask for is missing.
TEST(GalleryE2E, DemoGalleriesViewAndReplayWithEverythingThere) {
    testsupport::TempDir dir, runtime;
    fs::copy(ADVPLAY_DEMO_GAME, dir.path(), fs::copy_options::recursive);
    save::GalleryData flags;
    flags.cg.fill(1);
    flags.memories.fill(1);
    ASSERT_TRUE(save::WriteGalleryData(dir.path().string(), flags));
    // Escape skips the opening; the CG row, entry 4, a click after each
    // picture's 600 ms fade, Escape; the memories row, memory 3, then Return
    // through its pages and its choice (Return on the gallery replays it
    // again).
    std::string input = "5 key Escape\n20 click 100 320\n30 click " + Thumb(3) +
                        "\n90 click 400 300\n150 click 400 300\n200 key Escape\n"
                        "210 click 100 356\n220 click " +
                        Thumb(2) + "\n";
    for (int f = 250; f < 600; f += 15) input += std::to_string(f) + " key Return\n";
    const fs::path inputFile = dir.path() / "input.txt";
    testsupport::WriteFile(inputFile, input);
    const testsupport::ProcessResult result = testsupport::RunProcess(
        ADVPLAY_EXE,
        {"--game", dir.path().string(), "--headless", "--log-stderr", "--frame-ms", "16",
         "--frames", "600", "--input", inputFile.string()},
        dir.path(), {{"XDG_RUNTIME_DIR", runtime.path().string()}}, 300);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = LogLines(result.err);
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const std::string& line : lines) n += line.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("@bg_load. channel1 : station_evening.png"), 1) << result.err;
    EXPECT_EQ(count("@bg_load. channel0 : city_night.png"), 1);
    EXPECT_EQ(count("SCP\\CG\\03.scp"), 0) << "the CG gallery was left";
    EXPECT_GE(count("JUMP : ラベル *right"), 1) << result.err;
    EXPECT_GE(count("スクリプトのEOFを検知しました。強制的に復帰します。"), 1);
    for (const char* broken : {"Load fail", "ERROR", "no such", "error :"})
        EXPECT_EQ(result.err.find(broken), std::string::npos) << broken;
}

}  // namespace
