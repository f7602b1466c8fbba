// The save/load screen end to end: opened from the story by its hot keys
// (1 save, 2 load) and from the title's load row, read from screenshots, the
// slot files and the log of the real engine on the virtual clock.
//
// Layout read here: cell k of page p is slot 5p + k, at (53 + 354c, 144 +
// 135r) with c = k % 2 and r = k / 2, 354 x 120, the thumbnail in the
// cell's left 160 x 120; page buttons at (576 + 32p,
// 512); the back button at (728, 528); the overwrite toggle at (53, 560); the
// overwrite question's yes at (256, 332) and no at (416, 332).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "SoundSynth.h"
#include "save/SystemData.h"

namespace {
namespace fs = std::filesystem;

constexpr std::uint32_t kTitle = 0x802020, kBlue = 0x0000FF, kGreen = 0x00FF00;
constexpr std::uint32_t kSaveBg = 0xC08000, kLoadBg = 0x008080;

// One page of text over blue, then one over green.
const char* kStory =
    "@bg_load blue.png\r\n@bg_change 0\r\n@textwindow_fast show\r\n@text,0 { 一■ }\r\n"
    "@bg_load green.png\r\n@bg_change 0\r\n@text,0 { 二■ }\r\n";

// A point inside cell k (0..4) of the page, right of the thumbnail.
std::string Cell(int k) {
    return std::to_string(53 + 354 * (k % 2) + 250) + " " +
           std::to_string(144 + 135 * (k / 2) + 60);
}
// A pixel inside cell k's thumbnail.
int ThumbX(int k) {
    return 53 + 354 * (k % 2) + 80;
}
int ThumbY(int k) {
    return 144 + 135 * (k / 2) + 60;
}

class SaveLoadGame {
  public:
    explicit SaveLoadGame(bool backgrounds = true) {
        game_.AddText("system", "SCP\\startup.scp", kStory);
        game_.AddBytes("system", "SYSTEM\\TITLE\\title.png",
                       SolidPng(800, 600, 0xFF000000u | kTitle));
        game_.AddBytes("system", "SYSTEM\\blank.png", SolidPng(800, 600, 0));
        for (int i = 0; i < 7; ++i)
            game_.AddBytes("system", "SYSTEM\\TITLE\\" + std::to_string(i) + ".png",
                           SolidPng(256, 48, 0xFFFFFFFF));
        if (backgrounds) {
            game_.AddBytes("system", "CONFIG\\save.png", SolidPng(800, 600, 0xFF000000u | kSaveBg));
            game_.AddBytes("system", "CONFIG\\load.png", SolidPng(800, 600, 0xFF000000u | kLoadBg));
        }
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kGreen));
        game_.Build();
        Settings(true);
    }
    void Settings(bool confirmOverwrite) {
        save::SystemData settings;
        settings.textSpeed = 7;  // whole pages at once
        settings.confirmOverwrite = confirmOverwrite ? 1 : 0;
        EXPECT_TRUE(save::WriteSystemData(game_.dir().string(), settings, true));
    }
    fs::path Path(const std::string& name) const { return game_.dir() / name; }
    void AddFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(Path(path).parent_path());
        testsupport::WriteFile(Path(path), std::string(bytes.begin(), bytes.end()));
    }

    // Runs with input and screenshots; "--start" goes straight into the
    // story, otherwise the title comes first (no opening file: the menu
    // reads input from frame 2).
    void Run(int frames, bool story, const std::string& input, std::initializer_list<int> shots,
             std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--frame-ms", "16", "--frames", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        if (story) args.insert(args.begin(), "--start");
        for (int f : shots)
            args.insert(args.end(), {"--screenshot", std::to_string(f) + ":" + Name(f)});
        args.insert(args.end(), {"--input", game_.WriteFile("input.txt", input).string()});
        result_ = game_.RunFromOpening(args, 120);
        EXPECT_EQ(result_.exitCode, 0) << result_.err;
        shots_.clear();
        for (int f : shots) shots_[f] = ReadScreenshot(Path(Name(f)));
    }
    const Screenshot& Shot(int frame) { return shots_[frame]; }
    std::uint32_t At(int frame, int x, int y) {
        EXPECT_FALSE(shots_[frame].Empty()) << "no screenshot of frame " << frame;
        return shots_[frame].At(x, y);
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : LogLines(result_.err))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    const std::string& Err() const { return result_.err; }

  private:
    static std::string Name(int frame) { return "shot" + std::to_string(frame) + ".png"; }
    GameFixture game_;
    testsupport::ProcessResult result_;
    std::map<int, Screenshot> shots_;
};

// The title's load row (item 1) is at y 224 + 36 + 24.
const char* kTitleLoad = "2 click 100 284\n";

TEST(SaveLoadE2E, SaveFromTheStoryAndLoadItFromTheTitle) {
    SaveLoadGame game;
    // Page one is up by frame 8; key 1 opens the save screen, a click on
    // cell 0 saves, Escape goes back to the story.
    game.Run(24, true, "10 key 1\n14 click " + Cell(0) + "\n18 key Escape\n", {8, 12, 16, 24});
    EXPECT_EQ(game.At(8, 700, 100), kBlue);
    EXPECT_EQ(game.At(12, 700, 50), kSaveBg);
    EXPECT_EQ(game.At(16, ThumbX(0), ThumbY(0)), kBlue) << "the thumbnail shows the story";
    EXPECT_EQ(game.At(24, 700, 100), kBlue) << "back in the story";
    EXPECT_EQ(game.Count("saved to SAVE/0.dat"), 1) << game.Err();
    ASSERT_TRUE(fs::exists(game.Path("SAVE/0.bmp")));

    // A fresh run: the title's load row, the slot with its thumbnail, a
    // click on it restores the page over blue; a click then goes on to
    // page two.
    game.Run(30, false, std::string(kTitleLoad) + "6 click " + Cell(0) + "\n20 click 400 300\n",
             {4, 12, 30});
    EXPECT_EQ(game.At(4, 700, 50), kLoadBg);
    EXPECT_EQ(game.At(4, ThumbX(0), ThumbY(0)), kBlue);
    EXPECT_EQ(game.At(12, 700, 100), kBlue) << "the saved page is back";
    EXPECT_EQ(game.At(30, 700, 100), kGreen) << "the story goes on from it";
    EXPECT_EQ(game.Count("loaded SAVE/0.dat"), 1) << game.Err();
}

TEST(SaveLoadE2E, OverwriteQuestionSavesOnlyOnYes) {
    // Frame 14 saves into the empty slot 0 at once; frame 18 chooses it
    // again, which asks when confirm overwrite is on.
    struct Case {
        bool confirm;
        const char* answer;  // from frame 22
        int saves;
        bool asked;
    } cases[] = {
        {true, "22 key Escape\n", 1, true},
        {true, "22 key Return\n", 1, true},  // the question opens on no
        {true, "22 click 480 348\n", 1, true},
        {true, "22 click 320 348\n", 2, true},
        {true, "22 move 320 348\n24 key Return\n", 2, true},
        {true, "22 key Left\n24 key Return\n", 2, true},
        {true, "22 key Left\n24 key Right\n26 key Return\n", 1, true},
        {false, "", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SaveLoadGame game;
        game.Settings(c.confirm);
        game.Run(30, true,
                 "10 key 1\n14 click " + Cell(0) + "\n18 click " + Cell(0) + "\n" + c.answer,
                 {20, 30});
        EXPECT_EQ(game.Count("saved to SAVE/0.dat"), c.saves) << game.Err();
        // The question's panel darkens the middle of the screen.
        EXPECT_EQ(game.At(20, 400, 250) != kSaveBg, c.asked);
        if (c.asked) {
            // The question, in white, at the top of its line area (y 268 to
            // 300) in the panel.
            const RowSpan question = WhiteTextRows(game.Shot(20), 240, 236, 560, 332);
            EXPECT_GE(question.first, 268);
            EXPECT_LE(question.last, 285) << "the question sits at the top of its area";
        }
        EXPECT_EQ(game.At(30, 400, 250), kSaveBg) << "the question is closed";
    }
}

TEST(SaveLoadE2E, OverwriteToggleFlipsTheSettingAndShowsItsTooltip) {
    SaveLoadGame game;
    // Clicking the toggle turns the question off: the second save goes
    // through at once; the cursor on the toggle raises the tooltip.
    game.Run(32, true,
             "10 key 1\n12 click 69 576\n22 click " + Cell(0) + "\n26 click " + Cell(0) + "\n",
             {11, 20, 32});
    EXPECT_EQ(game.Count("saved to SAVE/0.dat"), 2) << game.Err();
    EXPECT_EQ(game.At(11, 200, 576), kSaveBg) << "no tooltip before the cursor comes";
    EXPECT_NE(game.At(20, 200, 576), kSaveBg) << "the tooltip is up";
}

TEST(SaveLoadE2E, PageButtonsAndKeysChooseTheSlot) {
    // Page buttons p at x 576 + 32p; cell 0 at (303, 204), cell 3 at
    // (657, 339), cell 4 at (303, 474).
    struct Case {
        const char* input;  // from frame 12, save screen open
        const char* file;
    } cases[] = {
        {"12 click 576 528\n", nullptr},  // page 1: no slot chosen
        {"12 click 624 528\n14 click 303 204\n", "SAVE/5.dat"},
        {"12 click 624 528\n14 click 303 474\n", "SAVE/9.dat"},
        {"12 click 688 528\n14 click 303 474\n", "SAVE/19.dat"},
        // A decide key acts on the cell hovered last.
        {"12 move 657 339\n14 move 400 20\n16 key Return\n", "SAVE/3.dat"},
        {"12 move 303 474\n14 move 400 20\n16 key Return\n", "SAVE/4.dat"},
        // A decide key while a page button was hovered last and the cursor
        // is on none keeps the page.
        {"12 click 688 528\n14 move 400 20\n16 key Return\n18 click 303 204\n", "SAVE/15.dat"},
        // The arrows move between the page's five cells and lead while the
        // cursor rests: Left and Right within a row, Up and Down wrapping
        // round a column; Page Down and Page Up turn the page within 0 to 4.
        {"12 move 303 204\n14 key Down\n16 key Right\n18 key Return\n", "SAVE/3.dat"},
        {"12 move 303 204\n14 key Right\n16 key Left\n18 key Return\n", "SAVE/0.dat"},
        {"12 move 303 204\n14 key Down\n16 key Down\n18 key Return\n", "SAVE/4.dat"},
        {"12 move 303 204\n14 key Up\n16 key Right\n18 key Return\n", "SAVE/4.dat"},
        {"12 move 657 339\n14 key Down\n16 key Return\n", "SAVE/1.dat"},
        {"12 move 657 204\n14 key Up\n16 key Return\n", "SAVE/3.dat"},
        {"12 key PageDown\n14 key PageDown\n16 move 303 204\n18 key Return\n", "SAVE/10.dat"},
        // The pad's D-pad jumps down from cell 2 to cell 4, and A saves it.
        {"12 move 303 339\n14 pad dpdown\n16 pad a\n", "SAVE/4.dat"},
        {"12 key PageUp\n14 move 303 204\n16 key Return\n", "SAVE/0.dat"},
        // The fifth page's cells would be slots 20..24: nothing is saved.
        {"12 click 720 528\n14 click 303 204\n16 click 303 474\n18 key Return\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        SaveLoadGame game;
        game.Run(24, true, std::string("10 key 1\n") + c.input, {24});
        if (c.file) {
            EXPECT_TRUE(fs::exists(game.Path(c.file))) << game.Err();
            EXPECT_EQ(game.Count("saved to"), 1) << game.Err();
        } else {
            EXPECT_EQ(game.Count("saved to"), 0) << game.Err();
        }
        EXPECT_EQ(game.At(24, 700, 50), kSaveBg) << "the screen stays";
    }
}

// Five cells a page: slot 5p + k in cell k of page p. Slots 4, 5 and 19
// saved over blue show their thumbnails on pages 1, 2 and 4; the fifth
// page's cells show empty, and a load there does nothing.
TEST(SaveLoadE2E, EachPageShowsFiveCells) {
    SaveLoadGame game;
    game.Run(30, true,
             "10 key 1\n12 click " + Cell(4) + "\n16 click 608 528\n18 click " + Cell(0) +
                 "\n22 click 672 528\n24 click " + Cell(4) + "\n",
             {});
    EXPECT_EQ(game.Count("saved to"), 3) << game.Err();
    for (const char* file : {"SAVE/4.dat", "SAVE/5.dat", "SAVE/19.dat"})
        EXPECT_TRUE(fs::exists(game.Path(file))) << file;

    // From the title: each page in turn.
    game.Run(24, false,
             std::string(kTitleLoad) + "8 click 608 528\n12 click 672 528\n16 click 704 528\n" +
                 "18 click " + Cell(0) + "\n20 key Return\n",
             {6, 10, 14, 24});
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(game.At(6, ThumbX(k), ThumbY(k)) == kBlue, k == 4) << "page 1: slot 4";
        EXPECT_EQ(game.At(10, ThumbX(k), ThumbY(k)) == kBlue, k == 0) << "page 2: slot 5";
        EXPECT_EQ(game.At(14, ThumbX(k), ThumbY(k)) == kBlue, k == 4) << "page 4: slot 19";
        // Every cell's box is drawn: the load background is tinted there.
        EXPECT_NE(game.At(24, ThumbX(k), ThumbY(k)), kLoadBg) << "page 5 draws the cell";
    }
    EXPECT_EQ(game.At(24, ThumbX(5), ThumbY(5)), kLoadBg) << "no sixth cell";
    EXPECT_EQ(game.At(24, 700, 50), kLoadBg) << "nothing was loaded from page 5";
    EXPECT_EQ(game.Count("loaded SAVE"), 0) << game.Err();
}

TEST(SaveLoadE2E, InvalidSlotsShowNoDataAndCannotBeLoaded) {
    SaveLoadGame game;
    fs::create_directories(game.Path("SAVE/2.dat"));  // a folder in its place
    testsupport::WriteFile(game.Path("SAVE/1.dat"), std::string(100, 'x'));  // wrong size
    testsupport::WriteFile(game.Path("SAVE/1.bmp"), std::string(100, 'x'));
    game.Run(20, false,
             std::string(kTitleLoad) + "6 click " + Cell(1) + "\n10 click " + Cell(2) +
                 "\n14 click " + Cell(3) + "\n",
             {20});
    EXPECT_EQ(game.At(20, 700, 50), kLoadBg) << "no load happened";
    // The damaged slots look like the empty slot 3: no thumbnail.
    EXPECT_EQ(game.At(20, ThumbX(1), ThumbY(1)), game.At(20, ThumbX(3), ThumbY(3)));
    EXPECT_EQ(game.At(20, ThumbX(2), ThumbY(2)), game.At(20, ThumbX(3), ThumbY(3)));
    EXPECT_GE(game.Count("is not a usable save"), 1) << game.Err();
    EXPECT_EQ(game.Count("loaded SAVE"), 0);
    EXPECT_EQ(game.Count("cannot be loaded"), 3);
}

TEST(SaveLoadE2E, AFailedSaveIsLoggedAndTheListStillWorks) {
    SaveLoadGame game;
    // A record path that is a folder with a file in it cannot be replaced.
    // (A thumbnail in the way is kept aside and the save goes on.)
    fs::create_directories(game.Path("SAVE/2.dat/inside"));
    game.Run(24, true, "10 key 1\n12 click " + Cell(2) + "\n16 click " + Cell(3) + "\n", {24});
    EXPECT_GE(game.Count("save failed"), 1) << game.Err();
    EXPECT_EQ(game.Count("saved to SAVE/3.dat"), 1) << game.Err();
    EXPECT_EQ(game.At(24, ThumbX(3), ThumbY(3)), kBlue);
}

TEST(SaveLoadE2E, LeavingReturnsToTheScreenThatOpenedIt) {
    struct Case {
        bool story;
        const char* input;
        std::uint32_t screen;  // at frame 8
        std::uint32_t after;   // at frame 20
    } cases[] = {
        {false, "2 click 100 284\n10 key Escape\n", kLoadBg, kTitle},
        {false, "2 click 100 284\n10 rclick 400 300\n", kLoadBg, kTitle},
        {false, "2 click 100 284\n10 click 760 560\n", kLoadBg, kTitle},  // back button
        {true, "6 key 2\n10 key Escape\n", kLoadBg, kBlue},
        {true, "6 key 1\n10 rclick 400 300\n", kSaveBg, kBlue},
        {true, "6 key 1\n10 click 760 560\n", kSaveBg, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        SaveLoadGame game;
        game.Run(20, c.story, c.input, {8, 20});
        EXPECT_EQ(game.At(8, 700, 50), c.screen);
        EXPECT_EQ(game.At(20, 700, 50), c.after);
    }
}

TEST(SaveLoadE2E, MissingPicturesAreLoggedAndAPlainScreenStillWorks) {
    // No backgrounds and no dialog picture: each is named once in the log,
    // the screen is drawn plain, saving and leaving still work.
    SaveLoadGame game(false);
    game.Run(24, true, "6 key 1\n10 click " + Cell(0) + "\n14 click 760 560\n18 key 2\n", {12, 24});
    EXPECT_EQ(game.Count("CONFIG\\save.png: no such picture"), 1) << game.Err();
    EXPECT_EQ(game.Count("CONFIG\\load.png: no such picture"), 1) << game.Err();
    EXPECT_EQ(game.Count("dialog_base1.png: no such picture"), 1) << game.Err();
    EXPECT_EQ(game.Count("saved to SAVE/0.dat"), 1) << game.Err();
    EXPECT_EQ(game.At(12, ThumbX(0), ThumbY(0)), kBlue);
    const std::uint32_t plain = game.At(24, 700, 50);
    EXPECT_NE(plain, kBlue) << "the load screen is open";
    EXPECT_NE(plain, game.At(12, 700, 50)) << "save and load differ";
}

// The screen's only interface sound is the cancel sound of the way back:
// opening it, choosing a cell, the overwrite question's answers, a load and
// an empty slot are silent. Every interface sound here is 0.1 s of tone.
TEST(SaveLoadE2E, OnlyTheWayBackSounds) {
    const std::string overwrite = "10 key 1\n14 click " + Cell(0) + "\n18 click " + Cell(0) + "\n";
    struct Case {
        const char* what;
        std::string input;
        double loudFrom;  // the cancel sound from here for 0.1 s; -1 for none
        int saves;
    } cases[] = {
        {"a save into a free slot", "10 key 1\n14 click " + Cell(0) + "\n", -1, 1},
        {"the question's no", overwrite + "22 click 480 348\n", -1, 1},
        {"Escape in the question", overwrite + "22 key Escape\n", -1, 1},
        {"the question's yes", overwrite + "22 click 320 348\n", -1, 2},
        {"an empty slot to load", "10 key 2\n14 click " + Cell(1) + "\n", -1, 0},
        {"the menu's save button", "8 key Backspace\n36 click 304 428\n", -1, 0},
        // Escape leaves with the cancel sound (frame 18, 0.29 s); the load
        // that follows is silent.
        {"a load",
         "10 key 1\n14 click " + Cell(0) + "\n18 key Escape\n40 key 2\n44 click " + Cell(0) + "\n",
         0.27, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveLoadGame game;
        const synth::Pcm tone = [] {
            synth::Signal s(4410);
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = static_cast<float>(
                    0.5 * std::sin(2 * M_PI * 880 * static_cast<double>(i) / 44100));
            return synth::ToPcm(44100, 1, s);
        }();
        for (const char* name : {"ok", "cancel", "beep01"})
            game.AddFile(std::string("SOUND/SE/SYSTEM/") + name + ".wav", synth::EncodeWav(tone));
        const fs::path mix = game.Path("mix.wav");
        game.Run(60, true, c.input, {}, {"--audio-dump", mix.string()});
        const std::string wav = testsupport::ReadFile(mix);
        ASSERT_GT(wav.size(), 44u + 44100u * 4 * 9 / 10);
        if (c.loudFrom < 0) {
            EXPECT_LT(PeakOf(wav, 0, 1), 100) << game.Err();
        } else {
            EXPECT_GT(PeakOf(wav, c.loudFrom, c.loudFrom + 0.12), 3000);
            EXPECT_LT(PeakOf(wav, c.loudFrom + 0.16, 1), 100) << game.Err();
        }
        EXPECT_EQ(game.Count("saved to"), c.saves) << game.Err();
    }
}

}  // namespace
