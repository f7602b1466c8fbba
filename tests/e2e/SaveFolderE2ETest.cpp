// Where the real engine keeps its saves: a game folder it cannot write sends
// them to the player's own folder under the XDG data home, where a restart
// finds them again; "--save-dir" names the folder; a data home that cannot be
// made leaves the game running without saving; a writable game folder keeps
// its files. Runs as root become the ordinary user 65534 for the read-only
// cases (root writes anywhere); other users take the write bits off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/Sjis.h"
#include "save/SystemData.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kTitle = "テストゲーム";  // GameFixture's title

const char* kScript =
    "@textwindow_fast show\r\n@text,0 { 一■ }\r\n@text,0 { 二■ }\r\n@text,0 { 三■ }\r\n";

class SaveFolderGame {
  public:
    SaveFolderGame() {
        game_.AddText("system", "SCP\\startup.scp", kScript);
        game_.AddBytes("system", "textbox\\textbox_bg1.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.AddBytes("system", "textbox\\textbox_bg2.png", SolidPng(256, 256, 0xFFFFFFFFu));
        game_.Build();
        fs::create_directory(runtime_.path() / "run");
    }
    ~SaveFolderGame() {
        std::error_code ec;
        fs::permissions(game_.dir(), fs::perms::owner_all, fs::perm_options::add, ec);
    }

    // The game folder cannot be written by the engine from now on.
    bool MakeReadOnly() {
        if (::geteuid() == 0) {
            if (::access(kSetpriv, X_OK) != 0) return false;
            asOrdinaryUser_ = true;
            // The game stays readable whatever the umask made of it.
            std::error_code ec;
            for (const fs::path& p : {game_.dir(), runtime_.path()})
                fs::permissions(p, fs::perms::others_read | fs::perms::others_exec,
                                fs::perm_options::add, ec);
            for (const auto& entry : fs::recursive_directory_iterator(game_.dir(), ec))
                fs::permissions(entry.path(),
                                entry.is_directory()
                                    ? fs::perms::others_read | fs::perms::others_exec
                                    : fs::perms::others_read,
                                fs::perm_options::add, ec);
            // The ordinary user's own folders: the data home's parent and the
            // runtime folder of the single-instance lock.
            for (const fs::path& p : {home_.path(), runtime_.path() / "run"})
                if (::chown(p.c_str(), 65534, 65534) != 0) return false;
        } else {
            fs::permissions(
                game_.dir(),
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        return true;
    }

    // Runs the engine 20 frames into the story with the extra arguments.
    testsupport::ProcessResult Run(std::vector<std::string> extra,
                                   std::map<std::string, std::string> env = {}) const {
        std::vector<std::string> args = {
            "--game", game_.dir().string(), "--headless", "--log-stderr", "--start", "--frame-ms",
            "16",     "--frames",           "20"};
        args.insert(args.end(), extra.begin(), extra.end());
        env.emplace("XDG_DATA_HOME", DataHome().string());
        env["XDG_RUNTIME_DIR"] = (runtime_.path() / "run").string();
        env["HOME"] = home_.path().string();
        std::string program = ADVPLAY_EXE;
        if (asOrdinaryUser_) {
            args.insert(args.begin(),
                        {"--reuid=65534", "--regid=65534", "--clear-groups", ADVPLAY_EXE});
            program = kSetpriv;
        }
        return testsupport::RunProcess(program, args, home_.path(), env, 120);
    }

    fs::path DataHome() const { return home_.path() / "data"; }
    fs::path PlayerFolder() const {
        return DataHome() / "advplay" / platform::Utf8(platform::Sjis(kTitle));
    }
    const fs::path& GameDir() const { return game_.dir(); }
    const fs::path& Scratch() const { return runtime_.path(); }

  private:
    GameFixture game_;
    testsupport::TempDir home_;     // the player's home: HOME, the data home
    testsupport::TempDir runtime_;  // not the player's: files the player may not write
    bool asOrdinaryUser_ = false;
};

bool Logged(const testsupport::ProcessResult& r, const std::string& text) {
    return r.err.find(text) != std::string::npos;
}

TEST(SaveFolderE2E, ReadOnlyGameFolderSavesInThePlayersFolderAndFindsThemAfterARestart) {
    SaveFolderGame game;
    // A slot saved while the game folder could still be written.
    testsupport::ProcessResult r = game.Run({"--save-slot", "3:10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(game.GameDir() / "SAVE/3.dat")) << r.err;
    EXPECT_TRUE(Logged(r, "saves go to " + game.GameDir().string() + " (the game folder)"));

    if (!game.MakeReadOnly()) GTEST_SKIP() << "cannot run the engine as an ordinary user";
    const fs::path player = game.PlayerFolder();
    r = game.Run({"--save-slot", "0:10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Logged(r, "saves go to " + player.string() + " (the game folder cannot be written"))
        << r.err;
    EXPECT_TRUE(Logged(r, "saved to " + (player / "SAVE/0.dat").string())) << r.err;
    EXPECT_TRUE(fs::exists(player / "SAVE/0.bmp"));
    EXPECT_FALSE(fs::exists(game.GameDir() / "SAVE/0.dat"));
    // The game folder's files were copied across, the old slot with them.
    EXPECT_TRUE(fs::exists(player / "system.dat"));
    EXPECT_EQ(fs::file_size(player / "SAVE/3.dat"), fs::file_size(game.GameDir() / "SAVE/3.dat"));
    struct stat st {};
    ASSERT_EQ(::stat(player.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A restart finds both slots in the player's folder.
    r = game.Run({"--load-slot", "0:6", "--load-slot", "3:12"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Logged(r, "loaded " + (player / "SAVE/0.dat").string())) << r.err;
    EXPECT_TRUE(Logged(r, "loaded " + (player / "SAVE/3.dat").string())) << r.err;
    EXPECT_FALSE(Logged(r, "files of the game folder copied")) << r.err;
}

TEST(SaveFolderE2E, DataHomeThatCannotBeMadeLeavesTheGameRunningWithoutSaving) {
    SaveFolderGame game;
    testsupport::WriteFile(game.Scratch() / "file", "x");
    if (!game.MakeReadOnly()) GTEST_SKIP() << "cannot run the engine as an ordinary user";
    const testsupport::ProcessResult r =
        game.Run({"--save-slot", "0:10"}, {{"XDG_DATA_HOME", (game.Scratch() / "file").string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Logged(r, "no save folder: the game folder cannot be written")) << r.err;
    EXPECT_TRUE(Logged(r, "the game goes on without saving")) << r.err;
    EXPECT_TRUE(Logged(r, "save failed")) << r.err;
    EXPECT_TRUE(Logged(r, "Enter mainloop")) << r.err;
    EXPECT_FALSE(fs::exists(game.GameDir() / "SAVE"));
}

TEST(SaveFolderE2E, SaveDirOptionChoosesTheFolder) {
    SaveFolderGame game;
    const fs::path chosen = game.Scratch() / "nested" / "saves";
    testsupport::ProcessResult r = game.Run({"--save-dir", chosen.string(), "--save-slot", "1:10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Logged(r, "saves go to " + chosen.string() + " (--save-dir)")) << r.err;
    EXPECT_TRUE(fs::exists(chosen / "SAVE/1.dat"));
    EXPECT_TRUE(fs::exists(chosen / "system.dat"));
    EXPECT_FALSE(fs::exists(game.GameDir() / "SAVE"));
    EXPECT_FALSE(fs::exists(game.GameDir() / "system.dat"));
    EXPECT_FALSE(fs::exists(game.DataHome()));

    // A folder that cannot be made is a bad option: the run stops at once.
    testsupport::WriteFile(game.Scratch() / "file", "x");
    r = game.Run({"--save-dir", (game.Scratch() / "file/saves").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot use the save folder"), std::string::npos) << r.err;
}

TEST(SaveFolderE2E, WritableGameFolderKeepsItsFiles) {
    SaveFolderGame game;
    // An old settings file in the game folder is read and kept there.
    save::SystemData settings;
    settings.textSpeed = 3;
    ASSERT_TRUE(save::WriteSystemData(game.GameDir().string(), settings, true));
    const testsupport::ProcessResult r = game.Run({"--save-slot", "2:10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(game.GameDir() / "SAVE/2.dat"));
    EXPECT_TRUE(Logged(r, "saved to SAVE/2.dat")) << r.err;
    save::SystemData read;
    bool copy = false;
    ASSERT_TRUE(save::ReadSystemData(game.GameDir().string(), &read, &copy));
    EXPECT_EQ(read.textSpeed, 3);
    EXPECT_FALSE(fs::exists(game.DataHome()));
}

}  // namespace
