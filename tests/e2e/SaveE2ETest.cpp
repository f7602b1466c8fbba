// Saved games end to end: the real engine saves the page on screen
// ("--save-slot"), another page follows, and loading the slot
// ("--load-slot"), in the same run or a fresh one, shows the saved page again
// pixel for pixel; the slot's thumbnail is the saved frame reduced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "resource/Dib.h"
#include "save/SaveSlots.h"
#include "save/SystemData.h"
#include "script/ScriptReader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

// Blue background, a red figure at position 2, the window, a variable, a
// page; then a green background, the figure gone and a second page.
const char* kScript =
    "@bg_load blue.png\r\n@bg_change 0\r\n"
    "@chr_load A,red.png\r\n@chr_setpos A,2\r\n@chr_swap_screen A\r\n@chr_show A\r\n"
    "@textwindow_fast show\r\n@SET_COMMENT 最初のページ\r\n$[7] = 5\r\n"
    "@text,0 { 一■ }\r\n"
    "@bg_load green.png\r\n@bg_change 0\r\n@chr_hide A\r\n"
    "@text,0 { 二■ }\r\n"
    "@text,0 { 三■ }\r\n";

class SaveGame {
  public:
    SaveGame() {
        game_.AddText("system", "SCP\\startup.scp", kScript);
        game_.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
        game_.AddBytes("bg", "BG\\green.png", SolidPng(800, 600, 0xFF000000u | kGreen));
        game_.AddBytes("chr", "CHR\\red.png", FigurePng(kRed));
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.Build();
        save::SystemData settings;
        settings.textSpeed = 7;  // whole pages at once
        EXPECT_TRUE(save::WriteSystemData(game_.dir().string(), settings, true));
    }

    // Runs with the given slot options, clicks and screenshots.
    std::string Run(int frames, std::vector<std::string> args, const std::vector<int>& clicks,
                    const std::vector<int>& shots) {
        std::string input;
        for (int f : clicks) input += std::to_string(f) + " click 400 300\n";
        args.insert(args.end(),
                    {"--frame-ms", "16", "--frames", std::to_string(frames), "--log-stderr"});
        if (!input.empty())
            args.insert(args.end(), {"--input", game_.WriteFile("input.txt", input).string()});
        for (int f : shots)
            args.insert(args.end(), {"--screenshot", std::to_string(f) + ":" + Name(f)});
        const testsupport::ProcessResult result = game_.Run(args, 120);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.err;
    }
    Screenshot Shot(int frame) const { return ReadScreenshot(game_.dir() / Name(frame)); }
    fs::path Path(const std::string& name) const { return game_.dir() / name; }
    const GameFixture& fixture() const { return game_; }

  private:
    static std::string Name(int frame) { return "shot" + std::to_string(frame) + ".png"; }
    GameFixture game_;
};

TEST(SaveE2E, LoadShowsTheSavedPageAgainPixelForPixel) {
    SaveGame game;
    // Frame 12: page one complete over blue with the figure; saved. A click
    // at 14 brings page two over green; slot 0 loaded after frame 30.
    const std::string err =
        game.Run(45, {"--save-slot", "0:12", "--load-slot", "0:30"}, {14}, {12, 28, 45});
    const Screenshot saved = game.Shot(12), later = game.Shot(28), loaded = game.Shot(45);
    ASSERT_FALSE(saved.Empty());
    ASSERT_FALSE(later.Empty());
    ASSERT_FALSE(loaded.Empty());
    EXPECT_EQ(saved.At(400, 50), kBlue);
    EXPECT_EQ(saved.At(400, 300), kRed);  // the figure at position 2 covers the centre
    EXPECT_EQ(later.At(400, 50), kGreen);
    EXPECT_TRUE(loaded.rgb == saved.rgb) << "the loaded page differs from the saved one";
    EXPECT_NE(err.find("loaded SAVE/0.dat"), std::string::npos) << err;

    // The slot: the record with the page's script, comment and variable, and
    // the thumbnail as every fifth pixel of the saved frame.
    text::SceneSnapshot record;
    std::string why;
    {
        testsupport::ScopedCwd cwd(game.Path(""));
        ASSERT_TRUE(save::ReadSlot(0, &record, &why)) << why;
    }
    EXPECT_EQ(text::FieldText(record.scriptName), "SCP\\startup.scp");
    EXPECT_EQ(text::FieldText(record.bgNames[record.bgCurrent]), "blue.png");
    EXPECT_EQ(record.scriptVars[7], 5);
    EXPECT_EQ(record.chrVisible[0], 1);
    EXPECT_EQ(record.chrPosition[0], 2);
    CDIB thumb;
    ASSERT_TRUE(thumb.ReadBmp(game.Path("SAVE/0.bmp"), resource::kThumbnailFileMaxBytes, &why))
        << why;
    EXPECT_EQ(fs::file_size(game.Path("SAVE/0.bmp")), 76857u);
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 9) {
            const std::uint8_t* p = thumb.Bits() + (y * 160 + x) * 4;
            const std::uint32_t rgb = static_cast<std::uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
            ASSERT_EQ(rgb, saved.At(5 * x, 5 * y)) << x << "," << y;
        }

    // A fresh run that loads the slot after its first frames shows the page
    // the same; "--start" had begun the script from the top.
    game.Run(20, {"--load-slot", "0:6"}, {}, {20});
    EXPECT_TRUE(game.Shot(20).rgb == saved.rgb) << "a fresh run's load differs";
}

TEST(SaveE2E, ASpeakerNameWithoutTerminatorLoads) {
    // Other engines leave a 16-byte "@def_text" name without its
    // terminator: such a record loads like any other.
    SaveGame game;
    game.Run(14, {"--save-slot", "0:12"}, {}, {12});
    const Screenshot saved = game.Shot(12);
    std::string record = testsupport::ReadFile(game.Path("SAVE/0.dat"));
    ASSERT_EQ(record.size(), 6640u);
    record.replace(3240 + 9 * 22, 16, "ABCDEFGHIJKLMNOP");  // entry 9
    testsupport::WriteFile(game.Path("SAVE/0.dat"), record);
    const std::string err = game.Run(20, {"--load-slot", "0:6"}, {}, {20});
    EXPECT_NE(err.find("loaded SAVE/0.dat"), std::string::npos) << err;
    EXPECT_TRUE(game.Shot(20).rgb == saved.rgb) << "the loaded page differs from the saved one";
}

TEST(SaveE2E, ASaveOverTheFileSizeLimitFailsAndKeepsTheOldSlot) {
    // Page one saved in slot 0 by a free run; a run under a 20 KB file size
    // limit (ulimit -f 40: the thumbnail is 77 KB) saves page two over it.
    // The write fails instead of the limit's signal killing the engine, and
    // slot 0 still holds page one.
    SaveGame game;
    game.Run(14, {"--save-slot", "0:12"}, {}, {});
    const std::string record = testsupport::ReadFile(game.Path("SAVE/0.dat"));
    const std::string thumbnail = testsupport::ReadFile(game.Path("SAVE/0.bmp"));
    std::vector<std::string> args = {
        "-c",
        "ulimit -f 40 && exec \"$0\" \"$@\"",
        ADVPLAY_EXE,
        "--game",
        game.Path("").string(),
        "--headless",
        "--log-stderr",
        "--start",
        "--frame-ms",
        "16",
        "--frames",
        "30",
        "--save-slot",
        "0:28",
        "--input",
        game.fixture().WriteFile("input.txt", "14 click 400 300\n").string()};
    const testsupport::ProcessResult r = testsupport::RunProcess(
        "/bin/sh", args, game.Path(""), {{"XDG_RUNTIME_DIR", game.Path("").string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("save failed: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::ReadFile(game.Path("SAVE/0.dat")), record);
    EXPECT_EQ(testsupport::ReadFile(game.Path("SAVE/0.bmp")), thumbnail);
    for (const auto& entry : fs::directory_iterator(game.Path("SAVE")))
        EXPECT_TRUE(entry.path().extension() == ".dat" || entry.path().extension() == ".bmp")
            << entry.path();
}

TEST(SaveE2E, ASlotWhoseScriptIsNotInTheGameIsRefused) {
    // Slot 0 names a script the game does not hold: loading it is refused
    // with the reason and the story stays on its page.
    SaveGame game;
    game.Run(14, {"--save-slot", "0:12"}, {}, {});
    std::string record = testsupport::ReadFile(game.Path("SAVE/0.dat"));
    std::fill(record.begin() + 4, record.begin() + 68, '\0');
    const std::string gone = "SCP\\gone.scp";
    record.replace(4, gone.size(), gone);
    testsupport::WriteFile(game.Path("SAVE/0.dat"), record);
    const std::string err = game.Run(30, {"--load-slot", "0:14"}, {}, {12, 30});
    EXPECT_NE(err.find("cannot load SAVE/0.dat: 4 script name: \"SCP\\gone.scp\" is not a "
                       "script of this game"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("loaded SAVE/0.dat"), std::string::npos) << err;
    EXPECT_TRUE(game.Shot(30).rgb == game.Shot(12).rgb) << "the page on screen changed";
}

TEST(SaveE2E, DamagedOrMissingSlotFailsWithALogLineAndTheStoryGoesOn) {
    SaveGame game;
    fs::create_directory(game.Path("SAVE"));
    std::string bytes(6640, '\0');
    bytes[0] = static_cast<char>(0xE9);  // version 1001
    bytes[1] = 0x03;
    std::ofstream(game.Path("SAVE/1.dat"), std::ios::binary) << bytes;
    const std::string err = game.Run(14, {"--load-slot", "1:6", "--load-slot", "2:7"}, {}, {14});
    EXPECT_NE(err.find("Savedata version info is Different this version."), std::string::npos)
        << err;
    EXPECT_NE(err.find("cannot load SAVE/1.dat: 0 version"), std::string::npos) << err;
    EXPECT_EQ(game.Shot(14).At(400, 50), kBlue);  // the story went on
}

// Starts the engine on the game with the arguments, output thrown away, and
// kills it with SIGKILL after the given time.
void RunAndKill(const GameFixture& game, const std::vector<std::string>& args,
                std::chrono::milliseconds after) {
    std::vector<std::string> all = {ADVPLAY_EXE, "--game", game.dir().string(), "--headless",
                                    "--start"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string runtime = game.runtimeDir().string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        if (::chdir(game.dir().c_str()) != 0) ::_exit(127);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::this_thread::sleep_for(after);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

const char* kLoopScript =
    "@bg_load blue.png\r\n@bg_change 0\r\n@textwindow_fast show\r\n"
    "top:\r\n$[0]++\r\n@text,0 { page }\r\n@jump *top\r\n";

TEST(SaveE2E, KilledWhileSavingTheSlotHoldsTheOldOrTheNewGameWhole) {
    // Every frame saves slot 0 and every fourth one turns a page that counts
    // itself, so nearly all of a run's time is spent saving and the saves
    // follow the pages. Each run is killed a little later than the last.
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kLoopScript);
    game.AddBytes("bg", "BG\\blue.png", SolidPng(800, 600, 0xFF000000u | kBlue));
    game.Build();
    save::SystemData settings;
    settings.textSpeed = 7;
    ASSERT_TRUE(save::WriteSystemData(game.dir().string(), settings, true));
    std::string input;
    std::vector<std::string> args = {"--frame-ms", "16", "--frames", "2000"};
    for (int f = 4; f < 2000; ++f) {
        if (f % 4 == 0) input += std::to_string(f) + " click 400 300\n";
        args.insert(args.end(), {"--save-slot", "0:" + std::to_string(f)});
    }
    args.insert(args.end(), {"--input", game.WriteFile("input.txt", input).string()});

    ScriptReader reader;
    ASSERT_TRUE(reader.OpenBytes("SCP\\startup.scp", kLoopScript));
    std::int32_t lastPages = 0;
    int killsWithASave = 0;
    for (int run = 0; run < 16; ++run) {
        RunAndKill(game, args, std::chrono::milliseconds(300 + 131 * run));
        testsupport::ScopedCwd cwd(game.dir());
        // What the next start-up does first: a save cut off is finished or
        // dropped.
        std::string why;
        ASSERT_NE(save::FinishInterruptedSave(0, &why), save::SlotSettle::Failed) << why;
        EXPECT_FALSE(fs::exists(save::SlotStagedDataPath(0))) << run;
        EXPECT_FALSE(fs::exists(save::SlotStagedThumbnailPath(0))) << run;
        if (!fs::exists(save::SlotDataPath(0))) continue;
        ++killsWithASave;
        text::SceneSnapshot record;
        ASSERT_TRUE(save::ReadSlot(0, &record, &why)) << "run " << run << ": " << why;
        // A whole record of a page points at that page's command.
        if (record.scriptVars[0] > 0) {
            reader.SetPosition(record.position);
            EXPECT_EQ(reader.ReadToken(), "@text,0") << run;
        }
        lastPages = std::max(lastPages, record.scriptVars[0]);
        // What a killed write left behind is cleared by the next save.
        int temporaries = 0;
        for (const auto& entry : fs::directory_iterator("SAVE"))
            temporaries += entry.path().extension() == ".tmp";
        EXPECT_LE(temporaries, 2) << run;
        const save::SlotListing listing = save::ListSlot(0);
        EXPECT_TRUE(listing.valid) << run;
        EXPECT_TRUE(listing.hasThumbnail) << run << ": the record's own thumbnail is there";
        if (fs::exists(save::SlotThumbnailPath(0))) {
            CDIB thumb;
            EXPECT_TRUE(
                thumb.ReadBmp(save::SlotThumbnailPath(0), resource::kThumbnailFileMaxBytes, &why))
                << run << ": " << why;
            EXPECT_EQ(fs::file_size(save::SlotThumbnailPath(0)), 76857u) << run;
        }
    }
    EXPECT_GT(killsWithASave, 0) << "no run got as far as its first save";
    EXPECT_GT(lastPages, 3) << "the saves did not follow the pages";
}

// A save cut off after its record was staged is finished by the next
// start-up, one cut off before is dropped: the slot then loads the new or
// the old page, with that page's thumbnail beside it. The pairs are real
// saves of this game (page one over blue, page two over green).
TEST(SaveE2E, StartUpFinishesOrDropsAnInterruptedSave) {
    SaveGame game;
    const auto bytes = [&](const char* name) { return testsupport::ReadFile(game.Path(name)); };
    game.Run(14, {"--save-slot", "0:12"}, {}, {});
    const std::string oldRecord = bytes("SAVE/0.dat"), oldThumbnail = bytes("SAVE/0.bmp");
    game.Run(32, {"--save-slot", "0:30"}, {14}, {});
    const std::string newRecord = bytes("SAVE/0.dat"), newThumbnail = bytes("SAVE/0.bmp");
    ASSERT_NE(oldRecord, newRecord);
    ASSERT_NE(oldThumbnail, newThumbnail);

    struct Case {
        bool committed;
        const char* logged;
        std::uint32_t page;  // the loaded page's background
    } cases[] = {
        {true, "SAVE/0.dat: an interrupted save is finished", kGreen},
        {false, "SAVE/0.dat: a save cut off before its record was written is dropped", kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        testsupport::WriteFile(game.Path("SAVE/0.dat"), oldRecord);
        testsupport::WriteFile(game.Path("SAVE/0.bmp"), oldThumbnail);
        testsupport::WriteFile(game.Path("SAVE/0.bmp.new"), newThumbnail);
        if (c.committed) testsupport::WriteFile(game.Path("SAVE/0.dat.new"), newRecord);
        const std::string err = game.Run(20, {"--load-slot", "0:6"}, {}, {20});
        EXPECT_NE(err.find(c.logged), std::string::npos) << err;
        EXPECT_EQ(game.Shot(20).At(700, 50), c.page);
        EXPECT_EQ(bytes("SAVE/0.dat"), c.committed ? newRecord : oldRecord);
        EXPECT_EQ(bytes("SAVE/0.bmp"), c.committed ? newThumbnail : oldThumbnail);
        EXPECT_FALSE(fs::exists(game.Path("SAVE/0.dat.new")));
        EXPECT_FALSE(fs::exists(game.Path("SAVE/0.bmp.new")));
    }
}

}  // namespace
