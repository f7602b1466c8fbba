// Seeding the player's save folder from the game folder: what is missing is
// copied with its modification time and a writable mode, what is there is
// never replaced, and nothing but the engine's own files is taken.
#include "save/SaveFolderFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    return testsupport::ReadFile(path);
}

TEST(SaveFolderFiles, CopiesWhatIsMissingAndKeepsWhatIsThere) {
    testsupport::TempDir game, saves;
    testsupport::WriteFile(game.path() / "system.dat", "game settings");
    testsupport::WriteFile(game.path() / "text.dat", "marks");
    testsupport::WriteFile(game.path() / "SAVE/4.dat", "record");
    testsupport::WriteFile(game.path() / "SAVE/4.bmp", "thumb");
    testsupport::WriteFile(game.path() / "SAVE/notes.txt", "not ours");
    testsupport::WriteFile(game.path() / "bg.pkd", "not ours either");
    fs::create_directory(game.path() / "data.dat");  // not a regular file: left alone
    testsupport::WriteFile(saves.path() / "system.dat", "player settings");
    // The record's time is the date the listing shows; the copies keep it.
    const auto recordTime = fs::last_write_time(game.path() / "SAVE/4.dat");
    fs::last_write_time(game.path() / "SAVE/4.bmp", recordTime - std::chrono::hours(1));
    fs::permissions(game.path() / "SAVE/4.dat", fs::perms::owner_read | fs::perms::group_read);

    EXPECT_EQ(save::CopyMissingSaveFiles(game.path().string(), saves.path().string()), 3);
    EXPECT_EQ(Bytes(saves.path() / "system.dat"), "player settings");
    EXPECT_EQ(Bytes(saves.path() / "text.dat"), "marks");
    EXPECT_EQ(Bytes(saves.path() / "SAVE/4.dat"), "record");
    EXPECT_EQ(fs::last_write_time(saves.path() / "SAVE/4.dat"), recordTime);
    EXPECT_EQ(fs::last_write_time(saves.path() / "SAVE/4.bmp"), recordTime - std::chrono::hours(1));
    // The copy of a read-only record can be saved over.
    EXPECT_NE(fs::status(saves.path() / "SAVE/4.dat").permissions() & fs::perms::owner_write,
              fs::perms::none);
    EXPECT_FALSE(fs::exists(saves.path() / "SAVE/notes.txt"));
    EXPECT_FALSE(fs::exists(saves.path() / "bg.pkd"));
    EXPECT_FALSE(fs::exists(saves.path() / "data.dat"));
    // The game folder is untouched, and a second start copies nothing.
    EXPECT_EQ(Bytes(game.path() / "system.dat"), "game settings");
    EXPECT_EQ(save::CopyMissingSaveFiles(game.path().string(), saves.path().string()), 0);
}

// A slot is copied whole or not at all: a thumbnail in the save folder
// never meets a record of the game folder, and the staged files of a save
// not finished yet come along with the pair for the start-up to settle.
TEST(SaveFolderFiles, CopiesASlotOnlyAsAWhole) {
    testsupport::TempDir game, saves;
    for (const char* name : {"SAVE/2.dat", "SAVE/2.bmp", "SAVE/5.dat", "SAVE/5.bmp",
                             "SAVE/5.dat.new", "SAVE/5.bmp.new", "SAVE/6.dat", "SAVE/6.bmp"})
        testsupport::WriteFile(game.path() / name, std::string("game ") + name);
    testsupport::WriteFile(saves.path() / "SAVE/2.bmp", "player thumbnail");
    testsupport::WriteFile(saves.path() / "SAVE/6.dat.new", "player's unfinished save");

    EXPECT_EQ(save::CopyMissingSaveFiles(game.path().string(), saves.path().string()), 4);
    EXPECT_FALSE(fs::exists(saves.path() / "SAVE/2.dat")) << "the slot was partly there";
    EXPECT_EQ(Bytes(saves.path() / "SAVE/2.bmp"), "player thumbnail");
    for (const char* name : {"SAVE/5.dat", "SAVE/5.bmp", "SAVE/5.dat.new", "SAVE/5.bmp.new"})
        EXPECT_EQ(Bytes(saves.path() / name), std::string("game ") + name);
    EXPECT_FALSE(fs::exists(saves.path() / "SAVE/6.dat"));
    EXPECT_FALSE(fs::exists(saves.path() / "SAVE/6.bmp"));
}

}  // namespace
