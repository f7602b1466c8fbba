// The engine's data files in the game folder: what it cannot read or must
// not write survives a run, and nothing in a file's place stalls start-up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "save/SystemData.h"

namespace {
namespace fs = std::filesystem;

bool HasLine(const testsupport::ProcessResult& r, const std::string& text) {
    for (const std::string& line : LogLines(r.err))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string SystemImage(std::int32_t textSpeed) {
    save::SystemData d;
    d.textSpeed = textSpeed;
    d.sysVars[3] = 77;
    const auto bytes = d.Serialize(1);
    std::string image(bytes.begin(), bytes.end());
    image[4] = static_cast<char>(textSpeed);  // also out of range, unchecked
    return image;
}

TEST(DataFiles, FifoInADataFilesPlaceNeitherStallsNorIsReplaced) {
    for (const char* name : {"system.dat", "data.dat", "text.dat"}) {
        SCOPED_TRACE(name);
        GameFixture game;
        game.Build();
        const fs::path fifo = game.dir() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        auto r = game.Run({"--frames", "10", "--frame-ms", "16", "-low_movie"}, 60);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(HasLine(r, "Enter mainloop")) << r.err;
        EXPECT_TRUE(HasLine(r, std::string("[") + name +
                                   " : 0] cannot be read: it is a FIFO, not a regular file; "
                                   "left in place"))
            << r.err;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    }
}

// A file of 64 GB that takes no room on the disk.
void MakeSparse(const fs::path& path) {
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
    ::close(fd);
}

TEST(DataFiles, HugeFilesAreRefusedUnreadWithoutAbortingTheRun) {
    // Each data file, the pad mappings, a slot and a thumbnail beside a good
    // record claim 64 GB: each is refused by its size, the data files kept
    // aside, and the load screen (key 2) lists the slots.
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp",
                 "@textwindow_fast show\r\n@text,0 { あ }\r\n@wait 100000\r\n");
    game.Build();
    auto r = game.Run({"--frames", "8", "--frame-ms", "16", "--save-slot", "0:6"}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string huge = std::to_string(std::uint64_t{64} << 30) + " bytes";
    for (const char* name :
         {"system.dat", "data.dat", "text.dat", "gamecontrollerdb.txt", "SAVE/7.dat", "SAVE/0.bmp"})
        MakeSparse(game.dir() / name);
    const fs::path input = game.WriteFile("input.txt", "10 key 2\n");
    r = game.Run({"--frames", "40", "--frame-ms", "16", "--input", input.string()}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"system.dat", "data.dat", "text.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(HasLine(r, std::string("[") + name + " : 0] cannot be read: it is " + huge +
                                   ", more than the "))
            << r.err;
        EXPECT_TRUE(fs::exists(game.dir() / (std::string(name) + ".bad")));
    }
    EXPECT_TRUE(HasLine(r, "gamecontrollerdb.txt: it is " + huge)) << r.err;
    EXPECT_TRUE(HasLine(r, "SAVE/7.dat is not a usable save: size: " + huge + ", not 6640"))
        << r.err;
    EXPECT_TRUE(HasLine(r, "screen mode 2 -> 3")) << r.err;
}

TEST(DataFiles, InputFileThatIsNotARegularFileIsRefused) {
    GameFixture game;
    game.Build();
    const fs::path fifo = game.dir() / "input.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto r = game.Run({"--frames", "3", "--frame-ms", "16", "--input", fifo.string()}, 30);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("cannot read the input file " + fifo.string() +
                         ": it is a FIFO, not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// The player's files come through a run whole: in place, or moved aside as
// NAME.bad with the same bytes and mode before anything took their place.
TEST(DataFiles, PlayersFilesSurviveARunWithBytesAndMode) {
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        fs::perms mode;
        const char* keptAs;  // where the same bytes are after the run
        const char* logged;
    };
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms ro = fs::perms::owner_read | fs::perms::group_read;
    std::vector<Case> cases = {
        {"read-only system.dat", "system.dat", SystemImage(2), ro, "system.dat", "read-only"},
        {"out-of-range system.dat", "system.dat", SystemImage(9), rw, "system.dat.bad",
         "[system.dat : 0] text speed 9 is outside 0..7; the default 5 is used"},
        {"short system.dat", "system.dat", "short", ro, "system.dat.bad", "shorter than 252"},
        {"longer data.dat", "data.dat", std::string(400, '\1'), rw, "data.dat.bad",
         "[data.dat : 0] is 400 bytes, longer than 316"},
        {"damaged text.dat", "text.dat", std::string(40, 'q'), rw, "text.dat.bad",
         "[text.dat : 0] size 40 is not a multiple of 36"},
    };
    if (::geteuid() != 0)  // root reads any file
        cases.push_back({"unreadable system.dat", "system.dat", SystemImage(2), fs::perms::none,
                         "system.dat.bad", "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture game;
        game.Build();
        const fs::path file = game.dir() / c.name;
        testsupport::WriteFile(file, c.bytes);
        fs::permissions(file, c.mode, fs::perm_options::replace);
        auto r = game.Run({"--frames", "5", "--frame-ms", "16", "-low_movie"}, 60);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(HasLine(r, c.logged)) << r.err;

        const fs::path kept = game.dir() / c.keptAs;
        EXPECT_EQ(fs::status(kept).permissions(), c.mode);
        fs::permissions(kept, fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(testsupport::ReadFile(kept), c.bytes);
        if (kept != file) {
            EXPECT_TRUE(fs::is_regular_file(file)) << "a replacement was written";
        }
    }
}

// A folder in system.dat's place stands for any file root could not read
// either: kept, and the run goes on with the defaults in memory.
TEST(DataFiles, FolderInSystemDataPlaceIsKept) {
    GameFixture game;
    game.Build();
    fs::create_directory(game.dir() / "system.dat");
    testsupport::WriteFile(game.dir() / "system.dat" / "inside", "x");
    auto r = game.Run({"--frames", "5", "--frame-ms", "16", "-low_movie"}, 60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(HasLine(r, "[system.dat : 0] cannot be read: it is a folder")) << r.err;
    EXPECT_TRUE(fs::is_directory(game.dir() / "system.dat"));
    EXPECT_EQ(testsupport::ReadFile(game.dir() / "system.dat" / "inside"), "x");
}

}  // namespace
