#include "save/GalleryData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    EXPECT_FALSE(ReadGalleryData(folder(), &g));
    EXPECT_EQ(g, GalleryData{});
}

TEST_F(GalleryDataFiles, ShortFileKeepsTheFlagsItHolds) {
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
