/*
 * Checks the platform file helpers against a scratch folder. ResolveGamePath turns a game's
 * backslash-separated, case-blind, possibly Shift-JIS name into the on-disk path under the working
 * folder, or refuses it with a reason. WriteFileAtomic and MoveFileOver replace a file whole and
 * keep its mode, but leave FIFOs, folders and files with restricted permissions alone.
 * ReadWholeFile and ReadRegularFile read under an upper size bound, and MoveAside renames a file
 * to a free '.bad' name. The name-resolving tests first switch the working folder to the fixture's
 * folder, because names are resolved against it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace {
namespace fs = std::filesystem;
using testsupport::TempDir;

// Gives each test a fresh temporary folder holding SOUND/BGM/Track01.ogg and a voice file with a
// Shift-JIS name, both stored under their UTF-8 names.
class GameFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir_ / "SOUND/BGM/Track01.ogg", "x");
        // The name goes through Sjis and then Utf8, so the file on disk carries the UTF-8 spelling
        // that ResolveGamePath is expected to produce from Shift-JIS input.
        testsupport::WriteFile(dir_ / platform::Utf8(platform::Sjis("SOUND/VOICE/声.ogg")), "v");
    }
    TempDir dir_;
};

// The three spellings differ in case, in separator or by a leading '.\' component. All must
// resolve to the one stored file and return its on-disk spelling, not the caller's.
TEST_F(GameFilesTest, FindsLooseFilesIgnoringLetterCase) {
    // ScopedCwd switches the working folder for the length of the test, since resolution is
    // relative to it.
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
        // On failure, why carries the refusal reason, which is printed with the name.
        ASSERT_TRUE(r) << c.name << ": " << why;
        EXPECT_TRUE(r->exists) << c.name;
        EXPECT_EQ(r->path.string(), c.expect) << c.name;
    }
}

TEST_F(GameFilesTest, ConvertsShiftJisNamesToUtf8) {
    testsupport::ScopedCwd cwd(dir_.path());
    // Lower-case folders and a Shift-JIS file name: reading the file back proves the converted
    // UTF-8 name matched the stored one.
    auto r = platform::ResolveGamePath(platform::Sjis("sound\\voice\\声.ogg"), nullptr);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
    EXPECT_EQ(testsupport::ReadFile(dir_.path() / r->path), "v");
}

TEST_F(GameFilesTest, TrailByteBackslashIsNotASeparator) {
    // 0x5C is the second byte of this character; it must not split the name.
    testsupport::ScopedCwd cwd(dir_.path());
    std::string sjis = platform::Sjis("表.txt");
    // Guards the premise of the test: with another trail byte the test would prove nothing.
    ASSERT_EQ(static_cast<unsigned char>(sjis[1]), 0x5C);
    testsupport::WriteFile(dir_ / platform::Utf8(sjis), "t");
    // The raw Shift-JIS bytes are passed. A byte-wise split on 0x5C would look for a folder named
    // by the lead byte alone and miss the file.
    auto r = platform::ResolveGamePath(sjis, nullptr);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exists);
}

// Existing folders still take their on-disk case (sound becomes SOUND). The missing last name
// keeps the caller's spelling and exists is false, so the path can be used to create the file.
TEST_F(GameFilesTest, MissingFileResolvesForCreation) {
    testsupport::ScopedCwd cwd(dir_.path());
    auto r = platform::ResolveGamePath("sound\\bgm\\new.ogg", nullptr);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->exists);
    EXPECT_EQ(r->path.string(), "SOUND/BGM/new.ogg");
}

// Covers climbing above the folder directly and after first descending into SOUND, absolute names
// with either separator, a drive letter and the empty name. Each refusal must come with a
// non-empty reason.
TEST_F(GameFilesTest, RefusesNamesThatLeaveTheGameFolder) {
    testsupport::ScopedCwd cwd(dir_.path());
    for (const char* name : {"..\\secret.txt", "SOUND\\..\\..\\x", "\\etc\\passwd", "/etc/passwd",
                             "C:\\Windows\\win.ini", ""}) {
        std::string why;
        EXPECT_FALSE(platform::ResolveGamePath(name, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

// 252 bytes of 0x07 replace the 12-byte old contents entirely, and no system.dat.tmp remains
// beside the file afterwards.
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
    // A missing parent folder makes the write fail; the folder is not created.
    EXPECT_FALSE(platform::WriteFileAtomic(file, "x", 1));
    fs::path existing = dir / "keep.dat";
    testsupport::WriteFile(existing, "keep");
    // A read-only folder makes the temporary file impossible to create.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    bool wrote = platform::WriteFileAtomic(existing, "new", 3);
    // Write access is restored before any assertion, so TempDir can still delete the folder.
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(wrote);  // root ignores folder permissions
    }
    // The old contents are checked only when the write failed, since under euid 0 it may succeed.
    if (!wrote) {
        EXPECT_EQ(testsupport::ReadFile(existing), "keep");
    }
}

}  // namespace

namespace {

TEST(ReadWholeFile, AnswersForFilesFoldersAndMissingNames) {
    testsupport::TempDir dir;
    // The length constructor keeps the embedded NUL bytes; a plain literal would stop at the first
    // one.
    testsupport::WriteFile(dir / "a.bin", std::string("\0\1\2", 3));
    // The second argument is an inclusive size limit: the 3-byte file reads with limit 3 and fails
    // with limit 2. Folders and missing names fail as well.
    auto data = platform::ReadWholeFile(dir / "a.bin", 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 3u);
    EXPECT_FALSE(platform::ReadWholeFile(dir / "a.bin", 2));
    EXPECT_FALSE(platform::ReadWholeFile(dir.path(), 100));
    EXPECT_FALSE(platform::ReadWholeFile(dir / "missing", 100));
}

}  // namespace

namespace {

using Status = platform::FileStatus;

// symlink_status reports a link's own permission bits, not those of what it points to.
fs::perms PermsOf(const fs::path& p) {
    return fs::symlink_status(p).permissions();
}

// Everything in a folder, by name, for checking that nothing was left behind.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Sorted so listings compare equal whatever order the directory returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Each name maps to one status. A path through a missing folder and a path through a regular file
// both count as Missing, while folders and FIFOs count as NotRegular. why is empty exactly when
// the status is Ok.
TEST(ReadRegularFile, TellsFilesFromEverythingElseWithoutBlocking) {
    TempDir dir;
    testsupport::WriteFile(dir / "a.bin", std::string("\0\1\2", 3));
    testsupport::WriteFile(dir / "locked.bin", "x");
    fs::permissions(dir / "locked.bin", fs::perms::none);
    // The FIFO never gets a writer, so a reader that opened it in blocking mode would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        Status status;
    };
    std::vector<Case> cases = {
        {"a.bin", Status::Ok},          {"missing", Status::Missing},
        {"missing/x", Status::Missing}, {"a.bin/x", Status::Missing},
        {"folder", Status::NotRegular}, {"pipe", Status::NotRegular},
    };
    // Unreadable is expected only for a non-root user, since euid 0 can read the mode-0 file.
    if (::geteuid() != 0) cases.push_back({"locked.bin", Status::Unreadable});  // root reads it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FileRead r = platform::ReadRegularFile(dir / c.name, 100);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.why.empty(), c.status == Status::Ok);
        if (c.status == Status::Ok) {
            EXPECT_EQ(r.bytes.size(), 3u);
        }
    }
    // The reason names the kind of file that was refused.
    EXPECT_NE(platform::ReadRegularFile(dir / "pipe", 100).why.find("FIFO"), std::string::npos);
}

// A file past the reader's bound is refused before anything is allocated for
// it, however large it claims to be: a sparse file of 64 GB takes no memory
// and no time.
TEST(ReadRegularFile, RefusesAFileLargerThanItsBoundUnread) {
    TempDir dir;
    testsupport::WriteFile(dir / "four.bin", "abcd");
    {
        // ftruncate to 64 << 30 bytes (68,719,476,736) makes a sparse file that occupies almost no
        // disk.
        const int fd = ::open((dir / "sparse.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
    }
    struct Case {
        const char* name;
        std::uint64_t bound;
        Status status;
        std::uint64_t size;
    } cases[] = {
        {"four.bin", 4, Status::Ok, 4},
        {"four.bin", 3, Status::TooLarge, 4},
        {"sparse.bin", 6640, Status::TooLarge, std::uint64_t{64} << 30},
    };
    // The bound is inclusive: four.bin passes at 4 and is refused at 3. On refusal, size still
    // reports the real length and bytes has no capacity, so nothing was reserved. why states both
    // numbers, for example '4 bytes, more than the 3'.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bound));
        const platform::FileRead r = platform::ReadRegularFile(dir / c.name, c.bound);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.size, c.size);
        if (c.status == Status::TooLarge) {
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_EQ(r.bytes.capacity(), 0u);
            EXPECT_NE(r.why.find(std::to_string(c.size) + " bytes, more than the " +
                                 std::to_string(c.bound)),
                      std::string::npos)
                << r.why;
        }
    }
}

// A link planted at the old fixed temporary name or at the final name never
// leads the write out of the folder: the target outside keeps its bytes.
TEST(AtomicWrite, PlantedLinksNeverRedirectTheWrite) {
    // Two plantings: a link at system.dat.tmp and a link at system.dat itself, each pointing to a
    // file in another folder.
    struct Case {
        const char* link;  // planted in the folder, pointing outside
        bool finalName;    // the link stands at the name written
    };
    const Case cases[] = {{"system.dat.tmp", false}, {"system.dat", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Fresh folders for each case, so one case's links never affect the next.
        TempDir outside, dir;
        const fs::path target = outside / "victim.txt";
        testsupport::WriteFile(target, "outside the folder");
        fs::create_symlink(target, dir / c.link);
        const std::string data(252, '\x07');
        std::string why;
        ASSERT_TRUE(platform::WriteFileAtomic(dir / "system.dat", data.data(), data.size(), &why))
            << why;
        // The outside file keeps its text and no new file appears beside it, so neither link was
        // followed.
        EXPECT_EQ(testsupport::ReadFile(target), "outside the folder");
        EXPECT_EQ(Listing(outside.path()), std::vector<std::string>{"victim.txt"});
        // The link at the final name is replaced itself; one elsewhere is
        // left alone, and no temporary file is left behind.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "system.dat")));
        EXPECT_EQ(testsupport::ReadFile(dir / "system.dat"), data);
        std::vector<std::string> expected = {"system.dat"};
        // A link at the temporary name stays in place as a link, so the listing holds it as well
        // as system.dat.
        if (!c.finalName) {
            EXPECT_TRUE(fs::is_symlink(dir / c.link));
            expected.push_back(c.link);
        }
        EXPECT_EQ(Listing(dir.path()), expected);
    }
}

// What the engine could not read, or was told not to write, is never
// replaced: the write, or the move of a staged file over it, fails and
// leaves it exactly as it was (and the staged file where it was).
TEST(AtomicWrite, LeavesWhatItMustNotReplace) {
    // Four things the write must not replace: a FIFO, a folder, a file of mode 0440 and a file of
    // mode 0. For each one, WriteFileAtomic, MayReplaceFile and MoveFileOver all refuse, the
    // reason contains 'left as it is', and type, mode and contents stay as planted.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"read-only file",
         [](const fs::path& p) {
             testsupport::WriteFile(p, "mine");
             fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
         }},
        {"unreadable file",
         [](const fs::path& p) {
             testsupport::WriteFile(p, "mine");
             fs::permissions(p, fs::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "data.dat";
        c.plant(file);
        // Type and mode are recorded before the calls so they can be compared afterwards.
        const auto type = fs::symlink_status(file).type();
        const fs::perms perms = PermsOf(file);
        std::string why;
        EXPECT_FALSE(platform::WriteFileAtomic(file, "new", 3, &why));
        EXPECT_NE(why.find("left as it is"), std::string::npos) << why;
        EXPECT_FALSE(platform::MayReplaceFile(file));
        const fs::path staged = dir / "data.dat.new";
        testsupport::WriteFile(staged, "new");
        why.clear();
        EXPECT_FALSE(platform::MoveFileOver(staged, file, &why));
        EXPECT_NE(why.find("left as it is"), std::string::npos) << why;
        EXPECT_EQ(testsupport::ReadFile(staged), "new");
        // The staged file is removed here, so the listing then shows that WriteFileAtomic left no
        // temporary file of its own.
        fs::remove(staged);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(PermsOf(file), perms);
        if (type == fs::file_type::regular) {
            // Granting owner read lets even the mode-0 file be read back for the contents check.
            fs::permissions(file, fs::perms::owner_read);
            EXPECT_EQ(testsupport::ReadFile(file), "mine");
        }
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"data.dat"});
    }
}

TEST(AtomicWrite, ReplacedFileKeepsItsMode) {
    TempDir dir;
    const fs::path file = dir / "text.dat";
    testsupport::WriteFile(file, "old");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
    // perm_options::replace sets exactly 0600, so the later check shows the new file took over
    // that mode.
    fs::permissions(file, mode, fs::perm_options::replace);
    ASSERT_TRUE(platform::WriteFileAtomic(file, "new", 3));
    EXPECT_EQ(testsupport::ReadFile(file), "new");
    EXPECT_EQ(PermsOf(file), mode);
}

// A staged file moves over a regular file or a link (the link itself, its
// target untouched) and into a free name; only a regular file is moved.
TEST(MoveFileOver, ReplacesFilesAndLinksButMovesOnlyRegularFiles) {
    TempDir dir;
    testsupport::WriteFile(dir / "target", "target");
    testsupport::WriteFile(dir / "old.bmp", "old");
    fs::create_symlink(dir / "target", dir / "link.bmp");
    // Three destinations: a regular file, a link to another file and a name that does not exist
    // yet.
    for (const char* name : {"old.bmp", "link.bmp", "free.bmp"}) {
        SCOPED_TRACE(name);
        // The staged file holds its destination's name, so each move can be told apart by its
        // contents.
        testsupport::WriteFile(dir / "staged", name);
        EXPECT_TRUE(platform::MayReplaceFile(dir / name));
        std::string why;
        ASSERT_TRUE(platform::MoveFileOver(dir / "staged", dir / name, &why)) << why;
        // The link itself is replaced by a regular file.
        EXPECT_EQ(fs::symlink_status(dir / name).type(), fs::file_type::regular);
        EXPECT_EQ(testsupport::ReadFile(dir / name), name);
        EXPECT_FALSE(fs::exists(dir / "staged"));
    }
    // The link's old target keeps its bytes.
    EXPECT_EQ(testsupport::ReadFile(dir / "target"), "target");
    fs::create_directory(dir / "folder");
    std::string why;
    // A folder or a missing source is refused, and nothing appears at the destination.
    EXPECT_FALSE(platform::MoveFileOver(dir / "folder", dir / "moved", &why));
    EXPECT_FALSE(platform::MoveFileOver(dir / "missing", dir / "moved", &why));
    EXPECT_FALSE(fs::exists(dir / "moved"));
}

// MoveAside renames to the first free '.bad' name. system.dat.bad is taken, so system.dat.bad2 is
// chosen and the older file keeps its contents.
TEST(MoveAside, KeepsBytesAndModeAndNeverReplaces) {
    TempDir dir;
    const fs::path file = dir / "system.dat";
    testsupport::WriteFile(dir / "system.dat.bad", "earlier damage");
    testsupport::WriteFile(file, "unreadable");
    fs::permissions(file, fs::perms::none);  // a move needs no read access
    std::string why;
    auto moved = platform::MoveAside(file, &why);
    ASSERT_TRUE(moved) << why;
    EXPECT_EQ(*moved, dir / "system.dat.bad2");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(PermsOf(*moved), fs::perms::none);
    fs::permissions(*moved, fs::perms::owner_read);
    EXPECT_EQ(testsupport::ReadFile(*moved), "unreadable");
    EXPECT_EQ(testsupport::ReadFile(dir / "system.dat.bad"), "earlier damage");

    // A missing source fails and gives a reason.
    EXPECT_FALSE(platform::MoveAside(dir / "missing", &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
