#include "save/SystemData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"

namespace save {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path) {
    std::string s = testsupport::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

Bytes ToBytes(const std::array<std::uint8_t, SystemData::kFileSize>& image) {
    return Bytes(image.begin(), image.end());
}

bool LogHas(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class SystemDataFiles : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    fs::path FilePath() const { return dir_ / "system.dat"; }
    std::string folder() const { return dir_.path().string(); }

    testsupport::TempDir dir_;
};

// The defaults, written out byte by byte from the file layout.
TEST(SystemDataLayout, DefaultImageMatchesTheTable) {
    Bytes expected(SystemData::kFileSize, 0);
    expected[0] = 1;
    expected[4] = 5;   // text speed
    expected[12] = 3;  // auto speed
    expected[16] = 1;  // text style
    expected[30] = 1;  // music on
    expected[32] = 8;
    expected[36] = 1;  // effects on
    expected[40] = 8;
    expected[44] = 1;  // voice on
    expected[48] = 8;
    for (int i = 0; i < 9; ++i) expected[52 + i] = 1;
    for (int i = 0; i < 9; ++i) expected[64 + 4 * i] = 8;
    expected[104] = 8;  // movie volume
    expected[109] = 1;  // high-resolution movies
    expected[110] = 1;  // confirm overwrite

    EXPECT_EQ(ToBytes(SystemData{}.Serialize(1)), expected);

    SystemData changed;
    changed.textSpeed = 0;
    changed.sysVars[7] = 99;
    changed.speakerVolumes[3] = 1;
    changed.SetDefaults();
    EXPECT_EQ(changed, SystemData{});
}

// Each field, set alone to a marker, changes exactly its own bytes.
TEST(SystemDataLayout, EachFieldLandsAtItsOffsetAndNowhereElse) {
    struct Case {
        const char* field;
        std::size_t offset;
        std::function<void(SystemData&)> set;
        Bytes bytes;  // expected little-endian bytes at offset
    };
    const std::vector<Case> cases = {
        {"textSpeed", 4, [](SystemData& d) { d.textSpeed = 0x01020307; }, {7, 3, 2, 1}},
        {"autoSpeed", 12, [](SystemData& d) { d.autoSpeed = 6; }, {6, 0, 0, 0}},
        {"textStyle", 16, [](SystemData& d) { d.textStyle = 0x100; }, {0, 1, 0, 0}},
        {"skipUnread", 20, [](SystemData& d) { d.skipUnread = 1; }, {1}},
        {"effectSpeed", 24, [](SystemData& d) { d.effectSpeed = 2; }, {2, 0, 0, 0}},
        {"keepAutoOnChoice", 28, [](SystemData& d) { d.keepAutoOnChoice = 1; }, {1}},
        {"keepSkipOnChoice", 29, [](SystemData& d) { d.keepSkipOnChoice = 1; }, {1}},
        {"musicEnabled", 30, [](SystemData& d) { d.musicEnabled = 0; }, {0}},
        {"musicVolume", 32, [](SystemData& d) { d.musicVolume = 3; }, {3, 0, 0, 0}},
        {"seEnabled", 36, [](SystemData& d) { d.seEnabled = 0; }, {0}},
        {"seVolume", 40, [](SystemData& d) { d.seVolume = 2; }, {2, 0, 0, 0}},
        {"voiceEnabled", 44, [](SystemData& d) { d.voiceEnabled = 0; }, {0}},
        {"voiceVolume", 48, [](SystemData& d) { d.voiceVolume = 1; }, {1, 0, 0, 0}},
        {"speakerFlags[0]", 52, [](SystemData& d) { d.speakerFlags[0] = 0; }, {0}},
        {"speakerFlags[8]", 60, [](SystemData& d) { d.speakerFlags[8] = 0; }, {0}},
        {"speakerVolumes[0]", 64, [](SystemData& d) { d.speakerVolumes[0] = 4; }, {4, 0, 0, 0}},
        {"speakerVolumes[8]", 96, [](SystemData& d) { d.speakerVolumes[8] = 5; }, {5, 0, 0, 0}},
        {"movieVolume", 104, [](SystemData& d) { d.movieVolume = 7; }, {7, 0, 0, 0}},
        {"movieHigh", 109, [](SystemData& d) { d.movieHigh = 0; }, {0}},
        {"confirmOverwrite", 110, [](SystemData& d) { d.confirmOverwrite = 0; }, {0}},
        {"cacheSize", 112, [](SystemData& d) { d.cacheSize = 3; }, {3, 0, 0, 0}},
        {"vsync", 116, [](SystemData& d) { d.vsync = 1; }, {1}},
        {"sysVars[0]", 120, [](SystemData& d) { d.sysVars[0] = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"sysVars[32]",
         248,
         [](SystemData& d) { d.sysVars[32] = 0x7FFFFFFF; },
         {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    const Bytes base = ToBytes(SystemData{}.Serialize(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SystemData d;
        c.set(d);
        Bytes expected = base;
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.offset);
        EXPECT_EQ(ToBytes(d.Serialize(1)), expected);

        SystemData back = SystemData::Deserialize(expected.data());
        EXPECT_EQ(back, d);
    }
}

TEST(SystemDataLayout, ByteZeroIsTheWindowModeCopyAndGapsReadAsNothing) {
    SystemData d;
    d.windowMode = 0;
    EXPECT_EQ(d.Serialize(1)[0], 1);
    d.windowMode = 1;
    EXPECT_EQ(d.Serialize(0)[0], 0);

    // Junk in the gaps between fields does not reach any field, and the
    // next image has zero gaps again.
    Bytes image = ToBytes(SystemData{}.Serialize(1));
    for (std::size_t gap :
         {1, 2, 3, 8, 11, 21, 23, 31, 37, 45, 61, 63, 100, 103, 108, 111, 117, 119})
        image[gap] = 0xEE;
    SystemData fromJunk = SystemData::Deserialize(image.data());
    EXPECT_EQ(fromJunk, SystemData{});
    EXPECT_EQ(ToBytes(fromJunk.Serialize(1)), ToBytes(SystemData{}.Serialize(1)));
}

TEST_F(SystemDataFiles, WriteThenReadKeepsEveryFieldAndTheCopy) {
    SystemData d;
    d.windowMode = 1;  // byte 0 comes back as the copy, so match it
    d.textSpeed = 7;
    d.autoSpeed = 0;
    d.skipUnread = 1;
    d.effectSpeed = 1;
    d.musicVolume = 4;
    d.speakerVolumes[5] = 2;
    d.movieHigh = 0;
    d.cacheSize = 2;
    for (std::size_t i = 0; i < d.sysVars.size(); ++i)
        d.sysVars[i] = static_cast<std::int32_t>(i * 1000) - 5000;
    ASSERT_TRUE(WriteSystemData(folder(), d, true));
    EXPECT_EQ(fs::file_size(FilePath()), SystemData::kFileSize);

    SystemData back;
    bool copy = false;
    ASSERT_TRUE(ReadSystemData(folder(), &back, &copy));
    EXPECT_EQ(back, d);
    EXPECT_TRUE(copy);

    ASSERT_TRUE(WriteSystemData(folder(), d, false));
    ASSERT_TRUE(ReadSystemData(folder(), &back, &copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(back.windowMode, 0);
}

TEST_F(SystemDataFiles, MissingFileReadsAsFailureAndChangesNothing) {
    SystemData d;
    d.textSpeed = 2;
    bool copy = true;
    EXPECT_FALSE(ReadSystemData(folder(), &d, &copy));
    EXPECT_EQ(d.textSpeed, 2);
    EXPECT_TRUE(copy);
}

TEST_F(SystemDataFiles, ShortFileIsRefusedAndKeptAsBad) {
    const std::string damaged(100, '\x05');
    testsupport::WriteFile(FilePath(), damaged);
    SystemData d;
    d.textSpeed = 2;
    EXPECT_FALSE(ReadSystemData(folder(), &d, nullptr));
    EXPECT_EQ(d.textSpeed, 2);
    EXPECT_TRUE(LogHas("shorter than 252"));
    EXPECT_EQ(testsupport::ReadFile(dir_ / "system.dat.bad"), damaged);

    // The start-up then replaces it with the defaults; the copy survives.
    StartupDisplay shown = ApplyStartupOptions("", &d, nullptr, folder());
    EXPECT_TRUE(shown.wroteFile);
    EXPECT_EQ(d, SystemData{});
    EXPECT_EQ(ReadBytes(FilePath()), ToBytes(SystemData{}.Serialize(1)));
    EXPECT_EQ(testsupport::ReadFile(dir_ / "system.dat.bad"), damaged);
}

TEST_F(SystemDataFiles, LongerFileUsesItsFirst252Bytes) {
    SystemData d;
    d.sysVars[32] = 77;
    Bytes image = ToBytes(d.Serialize(1));
    image.resize(300, 0xAB);
    testsupport::WriteFile(FilePath(), std::string(image.begin(), image.end()));
    SystemData back;
    ASSERT_TRUE(ReadSystemData(folder(), &back, nullptr));
    EXPECT_EQ(back, d);
}

TEST_F(SystemDataFiles, UnwritableFolderFailsWithALogLine) {
    const std::string missing = (dir_ / "no-such-folder").string();
    EXPECT_FALSE(WriteSystemData(missing, SystemData{}, true));
    EXPECT_TRUE(LogHas("cannot be written"));

    // Start-up goes on: the display still follows the options.
    SystemData d;
    StartupDisplay shown = ApplyStartupOptions("-full", &d, nullptr, missing);
    EXPECT_FALSE(shown.windowed);
    EXPECT_FALSE(shown.wroteFile);
    EXPECT_EQ(d.windowMode, 0);
}

// Start-up with no system.dat: defaults, written at once, byte 0 windowed.
TEST_F(SystemDataFiles, StartupWithoutFileWritesDefaults) {
    struct Case {
        const char* commandLine;
        bool windowed;
        std::uint8_t movieByte;   // byte 109 of the new file
        std::uint8_t windowMode;  // the setting in memory
    };
    const Case cases[] = {
        {"", true, 1, 1},
        {"-full", false, 1, 0},
        {"-low_movie", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        fs::remove(FilePath());
        SystemData d;
        d.textSpeed = 0;  // whatever was in memory is replaced by defaults
        bool copy = false;
        StartupDisplay shown = ApplyStartupOptions(c.commandLine, &d, &copy, folder());
        EXPECT_EQ(shown.windowed, c.windowed);
        EXPECT_TRUE(shown.wroteFile);
        EXPECT_TRUE(copy);
        EXPECT_EQ(d.textSpeed, 5);
        EXPECT_EQ(d.windowMode, c.windowMode);

        Bytes file = ReadBytes(FilePath());
        ASSERT_EQ(file.size(), SystemData::kFileSize);
        EXPECT_EQ(file[0], 1);  // "-full" does not reach the file
        EXPECT_EQ(file[109], c.movieByte);
        file[109] = 1;
        EXPECT_EQ(file, ToBytes(SystemData{}.Serialize(1)));
    }
}

// Start-up with a file whose byte 0 says full screen and whose settings
// differ from the defaults.
TEST_F(SystemDataFiles, StartupOptionsDecideDisplayAndWrite) {
    struct Case {
        const char* commandLine;
        bool windowed;
        bool wrote;
        std::uint8_t movieByte;
    };
    const Case cases[] = {
        {"", true, false, 1},
        {"-full", false, true, 1},
        {"-window", true, true, 1},
        {"-full -window", true, true, 1},
        {"-window -full", true, true, 1},
        {"-low_movie", true, true, 0},
        {"game -low_movie -full", false, true, 0},
    };
    SystemData stored;
    stored.textSpeed = 2;
    stored.sysVars[4] = 12;
    const Bytes original = ToBytes(stored.Serialize(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        testsupport::WriteFile(FilePath(), std::string(original.begin(), original.end()));
        SystemData d;
        bool copy = true;
        StartupDisplay shown = ApplyStartupOptions(c.commandLine, &d, &copy, folder());
        EXPECT_EQ(shown.windowed, c.windowed);
        EXPECT_EQ(shown.wroteFile, c.wrote);
        EXPECT_FALSE(copy);
        EXPECT_EQ(d.textSpeed, 2);
        EXPECT_EQ(d.sysVars[4], 12);

        Bytes expected = original;  // byte 0 keeps the value read
        expected[109] = c.movieByte;
        EXPECT_EQ(ReadBytes(FilePath()), expected);
    }
}

}  // namespace
}  // namespace save
