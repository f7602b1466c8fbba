/*
 * Checks that the gallery flags are written to and read from data.dat at fixed offsets, one byte
 * per flag: CG flags from offset 0, memory flags from 256 and movie flags from 286, in a file of
 * kFileSize (316) bytes. A missing file reads as all zero. A short file keeps the flags it holds.
 * A longer one is kept whole as data.dat.bad and rewritten at the layout's length. A folder, a
 * FIFO or a read-only file at that path is not replaced by the next write. Each test runs in its
 * own temporary folder with the global log cleared, so log checks see only that test's lines.
 */
#include "save/GalleryData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"

namespace save {
namespace {

namespace fs = std::filesystem;

class GalleryDataFiles : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    std::string folder() const { return dir_.path().string(); }

    testsupport::TempDir dir_;
};

TEST_F(GalleryDataFiles, FlagsRoundTripAtTheirOffsets) {
    GalleryData g;
    g.cg[0] = 1;
    g.cg[255] = 1;
    g.memories[0] = 1;
    g.memories[19] = 1;
    g.movies[0] = 1;
    g.movies[8] = 1;
    ASSERT_TRUE(WriteGalleryData(folder(), g));

    std::string expected(GalleryData::kFileSize, '\0');
    // cg[i] lies at i, memories[i] at 256+i and movies[i] at 286+i, so memories[19] lands on 275
    // and movies[8] on 294; every other byte of the 316 stays zero.
    for (std::size_t offset : {0, 255, 256, 275, 286, 294}) expected[offset] = 1;
    EXPECT_EQ(testsupport::ReadFile(dir_ / "data.dat"), expected);

    GalleryData back;
    back.cg[7] = 1;  // replaced by the file's flags
    ASSERT_TRUE(ReadGalleryData(folder(), &back));
    EXPECT_EQ(back, g);
}

TEST_F(GalleryDataFiles, MissingFileGivesAllFlagsZero) {
    GalleryData g;
    g.cg.fill(1);
    g.memories[3] = 1;
    g.movies[2] = 1;
    // With no file the read fails, yet it still resets every flag, so the flags set above must not
    // survive it.
    EXPECT_FALSE(ReadGalleryData(folder(), &g));
    EXPECT_EQ(g, GalleryData{});
}

TEST_F(GalleryDataFiles, ShortFileKeepsTheFlagsItHolds) {
    // 260 bytes cover all CG flags but only memories 0 to 3; the read still succeeds, the missing
    // tail reads as zero, and a warning is logged.
    std::string bytes(260, '\0');
    bytes[3] = 1;
    bytes[257] = 1;  // memories flag 1
    testsupport::WriteFile(dir_ / "data.dat", bytes);
    GalleryData g;
    ASSERT_TRUE(ReadGalleryData(folder(), &g));
    GalleryData expected;
    expected.cg[3] = 1;
    expected.memories[1] = 1;
    EXPECT_EQ(g, expected);
    ASSERT_FALSE(app::gLog.Lines().empty());
    EXPECT_NE(app::gLog.Lines().back().find("shorter than 316"), std::string::npos);
}

TEST_F(GalleryDataFiles, WriteIntoMissingFolderFails) {
    EXPECT_FALSE(WriteGalleryData((dir_ / "absent").string(), GalleryData{}));
    EXPECT_FALSE(app::gLog.Lines().empty());
}

}  // namespace
}  // namespace save

namespace save {
namespace {

// True when any logged line contains text anywhere in it.
bool LogHas(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(GalleryDataFiles, LongerFileIsKeptAsBadAndItsFlagsWrittenBack) {
    std::string bytes(400, '\0');
    bytes[0] = 1;
    bytes[294] = 1;  // last movie flag
    bytes[399] = 1;  // past the layout
    testsupport::WriteFile(dir_ / "data.dat", bytes);
    GalleryData g;
    // Byte 399 lies past the layout and is dropped, so the rewritten data.dat equals the first
    // kFileSize bytes, while data.dat.bad keeps all 400.
    ASSERT_TRUE(ReadGalleryData(folder(), &g));
    EXPECT_EQ(g.cg[0], 1);
    EXPECT_EQ(g.movies[8], 1);
    EXPECT_TRUE(LogHas("is 400 bytes, longer than 316"));
    EXPECT_TRUE(LogHas("kept as " + (dir_ / "data.dat.bad").string()));
    EXPECT_EQ(testsupport::ReadFile(dir_ / "data.dat.bad"), bytes);
    EXPECT_EQ(testsupport::ReadFile(dir_ / "data.dat"), bytes.substr(0, GalleryData::kFileSize));
}

// A data.dat that cannot be read or must not be written survives both the
// read and the next write with its bytes and mode.
TEST_F(GalleryDataFiles, UnusableOrReadOnlyFileIsNeverReplaced) {
    // Each case plants something at data.dat, says whether the read should succeed, and names
    // where the planted original is found after the read.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        bool readable;
        const char* keptAs;  // where the file is after the read
    };
    std::vector<Case> cases = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false, "data.dat"},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false,
         "data.dat"},
        {"read-only file",
         [](const fs::path& p) {
             testsupport::WriteFile(p, std::string(GalleryData::kFileSize, '\1'));
             fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
         },
         true, "data.dat"},
    };
    if (::geteuid() != 0)  // root reads any file; the folder case stands for it
        cases.push_back({"unreadable file",
                         [](const fs::path& p) {
                             testsupport::WriteFile(p, std::string(GalleryData::kFileSize, '\1'));
                             fs::permissions(p, fs::perms::none);
                         },
                         false, "data.dat.bad"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const fs::path file = dir / "data.dat";
        c.plant(file);
        const auto type = fs::symlink_status(file).type();
        const fs::perms perms = fs::symlink_status(file).permissions();
        GalleryData g;
        // Every planted file is filled with 1, so cg[5] reads as 1 only when the read succeeds.
        EXPECT_EQ(ReadGalleryData(dir.path().string(), &g), c.readable);
        EXPECT_EQ(g.cg[5], c.readable ? 1 : 0);
        // Changed flags make any write differ from the planted bytes; the write should succeed
        // only when the read moved the original aside to data.dat.bad.
        g.cg[5] = 0;
        g.memories[0] = 1;
        const bool wrote = WriteGalleryData(dir.path().string(), g);
        EXPECT_EQ(wrote, std::string(c.keptAs) != "data.dat");

        const fs::path kept = dir / c.keptAs;
        // The original keeps its file type and mode; read permission is added only afterwards, so
        // the file's bytes can be checked to still hold the planted 1s.
        EXPECT_EQ(fs::symlink_status(kept).type(), type);
        EXPECT_EQ(fs::symlink_status(kept).permissions(), perms);
        if (type == fs::file_type::regular) {
            fs::permissions(kept, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_NE(testsupport::ReadFile(kept).find("\1\1\1"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace save
