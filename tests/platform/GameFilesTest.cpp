#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace {
namespace fs = std::filesystem;
using testsupport::TempDir;

class GameFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir_ / "SOUND/BGM/Track01.ogg", "x");
        testsupport::WriteFile(dir_ / platform::Utf8(platform::Sjis("SOUND/VOICE/声.ogg")), "v");
    }
    TempDir dir_;
};

TEST_F(GameFilesTest, FindsLooseFilesIgnoringLetterCase) {
    testsupport::ScopedCwd cwd(dir_.path());
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"SOUND\\BGM\\Track01.ogg", "SOUND/BGM/Track01.ogg"},
        {"sound\\bgm\\TRACK01.OGG", "SOUND/BGM/Track01.ogg"},
        {".\\Sound\\Bgm\\track01.ogg", "SOUND/BGM/Track01.ogg"},
    };
    for (const Case& c : cases) {
        std::string why;
        auto r = platform::ResolveGamePath(c.name, &why);
        ASSERT_TRUE(r) << c.name << ": " << why;
        EXPECT_TRUE(r->exists) << c.name;
        EXPECT_EQ(r->path.string(), c.expect) << c.name;
    }
}

TEST_F(GameFilesTest, ConvertsShiftJisNamesToUtf8) {
    testsupport::ScopedCwd cwd(dir_.path());
    auto r = platform::ResolveGamePath(platform::Sjis("sound\\voice\\声.ogg"), nullptr);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
    EXPECT_EQ(testsupport::ReadFile(dir_.path() / r->path), "v");
}

TEST_F(GameFilesTest, TrailByteBackslashIsNotASeparator) {
    // 0x5C is the second byte of this character; it must not split the name.
    testsupport::ScopedCwd cwd(dir_.path());
    std::string sjis = platform::Sjis("表.txt");
    ASSERT_EQ(static_cast<unsigned char>(sjis[1]), 0x5C);
    testsupport::WriteFile(dir_ / platform::Utf8(sjis), "t");
    auto r = platform::ResolveGamePath(sjis, nullptr);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
}

TEST_F(GameFilesTest, MissingFileResolvesForCreation) {
    testsupport::ScopedCwd cwd(dir_.path());
    auto r = platform::ResolveGamePath("sound\\bgm\\new.ogg", nullptr);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->exists);
    EXPECT_EQ(r->path.string(), "SOUND/BGM/new.ogg");
}

TEST_F(GameFilesTest, RefusesNamesThatLeaveTheGameFolder) {
    testsupport::ScopedCwd cwd(dir_.path());
    for (const char* name : {"..\\secret.txt", "SOUND\\..\\..\\x", "\\etc\\passwd", "/etc/passwd",
                             "C:\\Windows\\win.ini", ""}) {
        std::string why;
        EXPECT_FALSE(platform::ResolveGamePath(name, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

TEST(AtomicWrite, ReplacesWholeFileAndLeavesNoTemporary) {
    TempDir dir;
    fs::path file = dir / "system.dat";
    testsupport::WriteFile(file, "old contents");
    const std::string data(252, '\x07');
    ASSERT_TRUE(platform::WriteFileAtomic(file, data.data(), data.size()));
    EXPECT_EQ(testsupport::ReadFile(file), data);
    EXPECT_FALSE(fs::exists(dir / "system.dat.tmp"));
}

TEST(AtomicWrite, FailureLeavesOldFileWhole) {
    TempDir dir;
    fs::path file = dir / "missing-folder" / "system.dat";
    EXPECT_FALSE(platform::WriteFileAtomic(file, "x", 1));
    fs::path existing = dir / "keep.dat";
    testsupport::WriteFile(existing, "keep");
    // A read-only folder makes the temporary file impossible to create.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    bool wrote = platform::WriteFileAtomic(existing, "new", 3);
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(wrote);  // root ignores folder permissions
    }
    if (!wrote) {
        EXPECT_EQ(testsupport::ReadFile(existing), "keep");
    }
}

}  // namespace

namespace {

TEST(ReadWholeFile, AnswersForFilesFoldersAndMissingNames) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "a.bin", std::string("\0\1\2", 3));
    auto data = platform::ReadWholeFile(dir / "a.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 3u);
    EXPECT_FALSE(platform::ReadWholeFile(dir.path()));
    EXPECT_FALSE(platform::ReadWholeFile(dir / "missing"));
}

}  // namespace
