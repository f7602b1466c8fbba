// Choosing the save folder: the folder name made from the game's title, the
// write test of the game folder, the per-user folder under the XDG data home
// and the folders that cannot be made.
#include "platform/SaveFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace {
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// /proc takes no new files, whoever asks, root too: the stand-in for a game
// folder that cannot be written.
const std::string kUnwritable = "/proc";

TEST(SafeFolderNameTest, KeepsTitlesReadableAndNeverLeavesTheFolder) {
    struct Case {
        std::string utf8Title;
        std::string expected;  // "#" for the hash-based name
    } cases[] = {
        {"テストゲーム", "テストゲーム"},
        {"Night/Day", "Night_Day"},
        {"a\\b", "a_b"},
        {"..", "#"},
        {".", "#"},
        {"../../etc", "_._etc"},
        {"Wait... What", "Wait. What"},
        {".hidden", "hidden"},
        {"  Title  ", "Title"},
        {"Tab\tand\x01 bell\x7F", "Taband bell"},
        {"", "#"},
        {"\x01\x02", "#"},
    };
    for (const Case& c : cases) {
        const std::string name = platform::SafeFolderName(platform::Sjis(c.utf8Title));
        if (c.expected == "#")
            EXPECT_EQ(name.rfind("game-", 0), 0u) << c.utf8Title << " -> " << name;
        else
            EXPECT_EQ(name, c.expected) << c.utf8Title;
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
    }
    // Different unusable titles never share a folder.
    EXPECT_NE(platform::SafeFolderName(".."), platform::SafeFolderName("."));
    // Bytes that are not Shift-JIS give the hash-based name too.
    EXPECT_EQ(platform::SafeFolderName("\x81").rfind("game-", 0), 0u);
}

TEST(SafeFolderNameTest, LongTitlesAreCutAtACharacterBoundary) {
    std::string title;
    for (int i = 0; i < 100; ++i) title += "あ";  // three bytes each in UTF-8
    const std::string name = platform::SafeFolderName(platform::Sjis(title));
    EXPECT_LE(name.size(), platform::kMaxFolderName);
    EXPECT_EQ(name.size() % 3, 0u);
    EXPECT_TRUE(platform::TrySjisToUtf8(platform::Sjis(name)).has_value());
}

class SaveFolderTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir_;
};

TEST_F(SaveFolderTest, WritableGameFolderKeepsTheSaves) {
    ScopedEnv data("XDG_DATA_HOME", (dir_.path() / "data").string());
    const platform::SaveFolderChoice choice =
        platform::ChooseSaveFolder("", platform::Sjis("ゲーム"), dir_.path().string());
    EXPECT_EQ(choice.kind, platform::SaveFolderKind::GameFolder);
    EXPECT_EQ(choice.folder, dir_.path().string());
    EXPECT_FALSE(fs::exists(dir_.path() / "data"));
    // The write test leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(SaveFolderTest, UnwritableGameFolderUsesAPrivateFolderUnderTheDataHome) {
    ASSERT_FALSE(platform::FolderAcceptsFiles(kUnwritable, nullptr));
    ScopedEnv data("XDG_DATA_HOME", (dir_.path() / "data").string());
    const platform::SaveFolderChoice choice =
        platform::ChooseSaveFolder("", platform::Sjis("a/../b"), kUnwritable);
    EXPECT_EQ(choice.kind, platform::SaveFolderKind::PerUser);
    const fs::path expected = dir_.path() / "data" / "advplay" / "a_._b";
    EXPECT_EQ(choice.folder, expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    for (const fs::path& made :
         {expected, expected.parent_path(), expected.parent_path().parent_path()})
        EXPECT_EQ(ModeOf(made), 0700u) << made;
    EXPECT_NE(choice.why.find("cannot be written"), std::string::npos) << choice.why;
}

TEST_F(SaveFolderTest, DataHomeThatIsNotAbsoluteFallsBackToHome) {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", dir_.path().string());
    EXPECT_EQ(platform::PerUserSaveFolder("G"), (dir_.path() / ".local/share/advplay/G").string());
}

TEST_F(SaveFolderTest, FoldersThatCannotBeMadeAreReported) {
    testsupport::WriteFile(dir_.path() / "file", "x");
    const std::string underFile = (dir_.path() / "file" / "data").string();
    {
        ScopedEnv data("XDG_DATA_HOME", underFile);
        const platform::SaveFolderChoice choice = platform::ChooseSaveFolder("", "G", kUnwritable);
        EXPECT_EQ(choice.kind, platform::SaveFolderKind::Unusable);
        EXPECT_NE(choice.why.find("cannot be written"), std::string::npos) << choice.why;
        // The part of the path that stands in the way is named.
        EXPECT_NE(choice.why.find((dir_.path() / "file").string() + ": not a folder"),
                  std::string::npos)
            << choice.why;
    }
    // An explicit folder is tried even when the game folder takes files.
    const platform::SaveFolderChoice explicitChoice =
        platform::ChooseSaveFolder(underFile, "G", dir_.path().string());
    EXPECT_EQ(explicitChoice.kind, platform::SaveFolderKind::Unusable);
    std::string why;
    EXPECT_FALSE(platform::MakePrivateFolder("relative", &why));
    EXPECT_EQ(why, "not an absolute path");
}

TEST_F(SaveFolderTest, ExplicitFolderIsMadeWithItsParents) {
    const fs::path folder = dir_.path() / "a" / "b";
    const platform::SaveFolderChoice choice =
        platform::ChooseSaveFolder(folder.string(), "G", kUnwritable);
    EXPECT_EQ(choice.kind, platform::SaveFolderKind::Explicit);
    EXPECT_EQ(choice.folder, folder.string());
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(SaveFolderTest, SavePathsFollowTheChosenFolder) {
    EXPECT_EQ(platform::SavePath("SAVE/1.dat"), "SAVE/1.dat");
    platform::SetSaveFolder(dir_.path().string() + "/");
    EXPECT_EQ(platform::SaveFolder(), dir_.path().string());
    EXPECT_EQ(platform::SavePath("SAVE/1.dat"), dir_.path().string() + "/SAVE/1.dat");
    platform::SetSaveFolder("");
    EXPECT_EQ(platform::SaveFolder(), platform::GameFolder());
}

}  // namespace
