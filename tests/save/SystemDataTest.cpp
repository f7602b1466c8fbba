/*
 * Tests the system settings block: its fixed file image, the range checks applied when an image is
 * parsed, and the start-up path that reads system.dat, applies command-line switches and writes
 * the file back. Serialize takes the byte-0 value as an argument and does not take it from
 * windowMode. Deserialize reads raw fields. ParseSystemData and ReadSystemData also report byte 0
 * through the copy flag and reset settings that are out of range. The file tests share the global
 * app::gLog and a fresh temporary folder, and they match log lines by fragment through LogHas.
 */
#include "save/SystemData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Reads the whole file as bytes so it can be compared directly with a serialized image.
Bytes ReadBytes(const fs::path& path) {
    std::string s = testsupport::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

// Widens the fixed-size image to a vector, so one EXPECT_EQ can compare it with file contents and
// hand-built expectations.
Bytes ToBytes(const std::array<std::uint8_t, SystemData::kFileSize>& image) {
    return Bytes(image.begin(), image.end());
}

// Returns true if any logged line contains text as a substring, so tests match a fragment of a
// message rather than the whole line; an empty log gives false.
bool LogHas(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Each test gets its own temporary folder, and SetUp clears the global log so LogHas sees only
// lines written by that test.
class SystemDataFiles : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    // The path the read, write and start-up functions use when they are given folder().
    fs::path FilePath() const { return dir_ / "system.dat"; }
    std::string folder() const { return dir_.path().string(); }

    testsupport::TempDir dir_;
};

// The defaults, written out byte by byte from the file layout.
TEST(SystemDataLayout, DefaultImageMatchesTheTable) {
    // Starts from all zeros, so every byte not set below, the gaps included, must serialize as
    // zero.
    Bytes expected(SystemData::kFileSize, 0);
    // Byte 0 is 1 because of the argument passed to Serialize below, not because of a field.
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
    // Nine one-byte speaker flags fill offsets 52 to 60.
    for (int i = 0; i < 9; ++i) expected[52 + i] = 1;
    // Nine four-byte speaker volumes start at 64; for example, i = 8 gives offset 96.
    for (int i = 0; i < 9; ++i) expected[64 + 4 * i] = 8;
    expected[104] = 8;  // movie volume
    expected[109] = 1;  // high-resolution movies
    expected[110] = 1;  // confirm overwrite

    EXPECT_EQ(ToBytes(SystemData{}.Serialize(1)), expected);

    SystemData changed;
    changed.textSpeed = 0;
    changed.sysVars[7] = 99;
    changed.speakerVolumes[3] = 1;
    // SetDefaults must restore every field, the arrays included, or the comparison with a
    // default-constructed block fails.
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
    // Multi-byte markers use a different value in each byte, so byte order shows: 0x01020307 must
    // appear as 07 03 02 01, and -2 as FE FF FF FF. The first and last array elements fix both
    // ends of each array; sysVars[32] at 248 fills the image up to byte 252.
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
    // Each case overlays only its own bytes on the default image, so a write anywhere else breaks
    // the equality.
    const Bytes base = ToBytes(SystemData{}.Serialize(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SystemData d;
        c.set(d);
        Bytes expected = base;
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.offset);
        EXPECT_EQ(ToBytes(d.Serialize(1)), expected);

        // Deserialize must give back exactly the values that were set, even values such as
        // 0x01020307 that the range tests reject, so it applies no range check.
        SystemData back = SystemData::Deserialize(expected.data());
        EXPECT_EQ(back, d);
    }
}

// Byte 0 follows the Serialize argument in both directions, whatever windowMode holds.
TEST(SystemDataLayout, ByteZeroIsTheWindowModeCopyAndGapsReadAsNothing) {
    SystemData d;
    d.windowMode = 0;
    EXPECT_EQ(d.Serialize(1)[0], 1);
    d.windowMode = 1;
    EXPECT_EQ(d.Serialize(0)[0], 0);

    // Junk in the gaps between fields does not reach any field, and the
    // next image has zero gaps again.
    Bytes image = ToBytes(SystemData{}.Serialize(1));
    // Offsets that lie between fields, for example 1 to 3 after byte 0 and 108 just before the
    // movie-resolution byte.
    for (std::size_t gap :
         {1, 2, 3, 8, 11, 21, 23, 31, 37, 45, 61, 63, 100, 103, 108, 111, 117, 119})
        image[gap] = 0xEE;
    SystemData fromJunk = SystemData::Deserialize(image.data());
    EXPECT_EQ(fromJunk, SystemData{});
    // Serializing again writes zeros into the gaps instead of keeping the junk.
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
    // Gives negative and positive values: i = 0 gives -5000 and i = 32 gives 27000.
    for (std::size_t i = 0; i < d.sysVars.size(); ++i)
        d.sysVars[i] = static_cast<std::int32_t>(i * 1000) - 5000;
    // The third argument is written as byte 0 and comes back from the read through copy.
    ASSERT_TRUE(WriteSystemData(folder(), d, true));
    EXPECT_EQ(fs::file_size(FilePath()), SystemData::kFileSize);

    SystemData back;
    bool copy = false;
    ASSERT_TRUE(ReadSystemData(folder(), &back, &copy));
    EXPECT_EQ(back, d);
    EXPECT_TRUE(copy);

    // Writing with false stores 0 in byte 0, and the read sets windowMode from that byte.
    ASSERT_TRUE(WriteSystemData(folder(), d, false));
    ASSERT_TRUE(ReadSystemData(folder(), &back, &copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(back.windowMode, 0);
}

// A missing file makes the read fail without touching the block or the copy flag; copy stays true.
TEST_F(SystemDataFiles, MissingFileReadsAsFailureAndChangesNothing) {
    SystemData d;
    d.textSpeed = 2;
    bool copy = true;
    EXPECT_FALSE(ReadSystemData(folder(), &d, &copy));
    EXPECT_EQ(d.textSpeed, 2);
    EXPECT_TRUE(copy);
}

// 100 bytes is shorter than the image, so the read is refused, the log names the size, and the
// bytes are kept in system.dat.bad.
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
    // Pads with 0xAB up to 300 bytes; only the first kFileSize bytes may be used.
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
    // The display still honours -full when the write fails, and wroteFile reports that nothing was
    // written.
    StartupDisplay shown = ApplyStartupOptions("-full", &d, nullptr, missing);
    EXPECT_FALSE(shown.windowed);
    EXPECT_FALSE(shown.wroteFile);
    EXPECT_EQ(d.windowMode, 0);
}

// Start-up with no system.dat: defaults, written at once, byte 0 windowed.
TEST_F(SystemDataFiles, StartupWithoutFileWritesDefaults) {
    // movieByte is what the new file must hold at offset 109, and windowMode is what memory must
    // hold afterwards.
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
        // Removed so that every case starts with no file.
        fs::remove(FilePath());
        SystemData d;
        // Default text speed is 5, so reading 5 afterwards shows that memory was replaced.
        d.textSpeed = 0;  // whatever was in memory is replaced by defaults
        bool copy = false;
        StartupDisplay shown = ApplyStartupOptions(c.commandLine, &d, &copy, folder());
        EXPECT_EQ(shown.windowed, c.windowed);
        EXPECT_TRUE(shown.wroteFile);
        // copy is true because the defaults are written with 1 in byte 0.
        EXPECT_TRUE(copy);
        EXPECT_EQ(d.textSpeed, 5);
        EXPECT_EQ(d.windowMode, c.windowMode);

        Bytes file = ReadBytes(FilePath());
        ASSERT_EQ(file.size(), SystemData::kFileSize);
        // Byte 0 stays 1 even under -full, while -low_movie does reach the file through byte 109.
        EXPECT_EQ(file[0], 1);  // "-full" does not reach the file
        EXPECT_EQ(file[109], c.movieByte);
        // Restoring byte 109 leaves only the default image, so no other byte was changed.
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
    // With no switch the display is windowed although byte 0 holds 0, and nothing is written. Any
    // switch, -window included, causes a write. -window wins over -full in either order, and a
    // word that is not a switch, such as game, is passed over.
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
    // Stored with 0 in byte 0, so copy must come back false in every case.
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

        // The rewritten file keeps byte 0 as read even under -window; only -low_movie changes byte
        // 109.
        Bytes expected = original;  // byte 0 keeps the value read
        expected[109] = c.movieByte;
        EXPECT_EQ(ReadBytes(FilePath()), expected);
    }
}

}  // namespace
}  // namespace save

namespace save {
namespace {

// One setting poked out of its range in an otherwise valid file image.
struct RangeCase {
    // The log text names a setting this way, and the note must start with it.
    const char* name;  // as the log names it
    std::size_t offset;
    // Number of low bytes Poke writes, so a one-byte field takes only the lowest byte of bad.
    int size;              // 1 or 4 bytes
    // Values just outside a range or at the int32 limits; one-byte fields use small values or
    // 0xFF, which the log shows as 255.
    std::int32_t bad;      // outside the range
    std::int32_t highest;  // the top of the range, which is kept
    // Reads the setting back so the defaults and the parsed block can be compared field by field.
    std::function<std::int32_t(const SystemData&)> get;
};

const std::vector<RangeCase>& RangeCases() {
    // Built once on first call and shared by every test that iterates it.
    static const std::vector<RangeCase> cases = {
        {"window mode", 0, 1, 2, 1, [](const SystemData& d) { return d.windowMode; }},
        {"text speed", 4, 4, 8, 7, [](const SystemData& d) { return d.textSpeed; }},
        {"auto speed", 12, 4, -1, 7, [](const SystemData& d) { return d.autoSpeed; }},
        {"text style", 16, 4, 3, 2, [](const SystemData& d) { return d.textStyle; }},
        {"skip unread", 20, 1, 0xFF, 1, [](const SystemData& d) { return d.skipUnread; }},
        {"effect speed", 24, 4, 3, 2, [](const SystemData& d) { return d.effectSpeed; }},
        {"keep auto on choice", 28, 1, 2, 1,
         [](const SystemData& d) { return d.keepAutoOnChoice; }},
        {"keep skip on choice", 29, 1, 2, 1,
         [](const SystemData& d) { return d.keepSkipOnChoice; }},
        {"music enabled", 30, 1, 7, 1, [](const SystemData& d) { return d.musicEnabled; }},
        {"music volume", 32, 4, 9, 8, [](const SystemData& d) { return d.musicVolume; }},
        {"effects enabled", 36, 1, 2, 1, [](const SystemData& d) { return d.seEnabled; }},
        {"effects volume", 40, 4, INT32_MIN, 8, [](const SystemData& d) { return d.seVolume; }},
        {"voice enabled", 44, 1, 2, 1, [](const SystemData& d) { return d.voiceEnabled; }},
        {"voice volume", 48, 4, INT32_MAX, 8, [](const SystemData& d) { return d.voiceVolume; }},
        {"speaker flag 0", 52, 1, 2, 1, [](const SystemData& d) { return d.speakerFlags[0]; }},
        {"speaker flag 8", 60, 1, 2, 1, [](const SystemData& d) { return d.speakerFlags[8]; }},
        {"speaker volume 0", 64, 4, 9, 8, [](const SystemData& d) { return d.speakerVolumes[0]; }},
        {"speaker volume 8", 96, 4, -8, 8, [](const SystemData& d) { return d.speakerVolumes[8]; }},
        {"movie volume", 104, 4, 9, 8, [](const SystemData& d) { return d.movieVolume; }},
        {"movie resolution", 109, 1, 2, 1, [](const SystemData& d) { return d.movieHigh; }},
        {"confirm overwrite", 110, 1, 2, 1, [](const SystemData& d) { return d.confirmOverwrite; }},
        {"cache size", 112, 4, 4, 3, [](const SystemData& d) { return d.cacheSize; }},
        {"vsync", 116, 1, 2, 1, [](const SystemData& d) { return d.vsync; }},
    };
    return cases;
}

// Writes the low c.size bytes of value in little-endian order; for example, -8 with size 4 becomes
// F8 FF FF FF.
void Poke(Bytes& image, const RangeCase& c, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < c.size; ++i) image[c.offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// A stored block whose settings all differ from the defaults where they can.
SystemData Stored() {
    // Settings differ from the defaults and use the int32 extremes in sysVars, so a reset or a
    // clipped value shows up.
    SystemData d;
    d.textSpeed = 1;
    d.autoSpeed = 6;
    d.textStyle = 0;
    d.musicVolume = 2;
    d.sysVars[0] = INT32_MIN;
    d.sysVars[32] = -1;
    return d;
}

TEST(SystemDataRanges, SettingOutOfRangeFallsBackToItsDefaultAlone) {
    const Bytes base = ToBytes(Stored().Serialize(1));
    for (const RangeCase& c : RangeCases()) {
        SCOPED_TRACE(c.name);
        Bytes image = base;
        Poke(image, c, c.bad);
        SystemData d;
        bool copy = false;
        ParseNotes notes;
        // An out-of-range value does not make parsing fail: only that setting returns to its
        // default, exactly one note is added, and lossy is set.
        ASSERT_TRUE(ParseSystemData(image.data(), image.size(), &d, &copy, &notes));
        EXPECT_EQ(c.get(d), c.get(SystemData{}));
        ASSERT_EQ(notes.lines.size(), 1u);
        EXPECT_EQ(
            notes.lines[0].find(std::string(c.name) + " " + std::to_string(c.bad) + " is outside"),
            0u)
            << notes.lines[0];
        EXPECT_TRUE(notes.lossy);
        // Byte 0 poked to 2 falls back to windowed, and in the other cases byte 0 is 1, so copy is
        // true in every case.
        EXPECT_TRUE(copy);  // byte 0 out of range gives the windowed default too
        // Every other field is as stored.
        Bytes expected = base;
        // The expected image has the default in place of the bad value and the parsed byte 0, so
        // every other field must have survived.
        Poke(expected, c, c.get(SystemData{}));
        EXPECT_EQ(ToBytes(d.Serialize(expected[0])), expected);

        // The top of the range is a value like any other.
        Poke(image, c, c.highest);
        // Cleared so that notes left from the bad value cannot satisfy the empty check below.
        notes = {};
        ASSERT_TRUE(ParseSystemData(image.data(), image.size(), &d, &copy, &notes));
        EXPECT_EQ(c.get(d), c.highest);
        EXPECT_TRUE(notes.lines.empty());
    }
}

TEST(SystemDataRanges, AnyImageParsesIntoSettingsInRange) {
    // Every byte the same value: each setting is either in range or replaced.
    for (int fill : {0x00, 0x01, 0x07, 0x80, 0xFF}) {
        SCOPED_TRACE(fill);
        const Bytes image(SystemData::kFileSize, static_cast<std::uint8_t>(fill));
        SystemData d;
        ASSERT_TRUE(ParseSystemData(image.data(), image.size(), &d, nullptr, nullptr));
        SystemData again = d;
        ParseNotes notes;
        // ResetOutOfRange returns how many settings it replaced; 0 shows that the parse already
        // left every setting in range, and the first note is printed on failure.
        EXPECT_EQ(again.ResetOutOfRange(&notes), 0) << (notes.lines.empty() ? "" : notes.lines[0]);
        EXPECT_EQ(again, d);
    }
    SystemData d;
    // A null image, and an image one byte short, are both refused before any field is read.
    EXPECT_FALSE(ParseSystemData(nullptr, 0, &d, nullptr, nullptr));
    const Bytes shortImage(SystemData::kFileSize - 1, 0);
    EXPECT_FALSE(ParseSystemData(shortImage.data(), shortImage.size(), &d, nullptr, nullptr));
}

TEST_F(SystemDataFiles, OutOfRangeFileIsKeptAsBadAndTheCheckedSettingsTakeItsPlace) {
    // Stored with 0 in byte 0, then text speed and byte 0 are pushed out of range.
    Bytes image = ToBytes(Stored().Serialize(0));
    image[4] = 9;  // text speed
    image[0] = 2;  // window mode / copy
    testsupport::WriteFile(FilePath(), std::string(image.begin(), image.end()));
    // An owner-only mode is set so the test can show that system.dat.bad keeps the original mode.
    fs::permissions(FilePath(), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);

    SystemData d;
    bool copy = false;
    StartupDisplay shown = ApplyStartupOptions("", &d, &copy, folder());
    // The file was used after checking, so this counts as no default write, even though system.dat
    // is rewritten below.
    EXPECT_FALSE(shown.wroteFile);  // no defaults written: the file was used
    EXPECT_EQ(d.textSpeed, 5);
    EXPECT_EQ(d.autoSpeed, 6);
    EXPECT_EQ(d.sysVars[0], INT32_MIN);
    EXPECT_TRUE(copy);
    EXPECT_TRUE(LogHas("text speed 9 is outside 0..7; the default 5 is used"));
    EXPECT_TRUE(LogHas("window mode 2 is outside 0..1"));
    EXPECT_TRUE(LogHas("kept as " + (dir_ / "system.dat.bad").string()));

    EXPECT_EQ(ReadBytes(dir_ / "system.dat.bad"), image);
    EXPECT_EQ(fs::status(dir_ / "system.dat.bad").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // system.dat now holds the checked settings with 1 in byte 0, the windowed default that
    // replaced 2.
    EXPECT_EQ(ReadBytes(FilePath()), ToBytes(d.Serialize(1)));
}

// A longer file is used, yet it is still kept aside as .bad and rewritten at exactly kFileSize
// bytes, unlike a plain read of the same kind of file.
TEST_F(SystemDataFiles, LongerFileIsKeptAsBadAndItsSettingsWrittenBack) {
    Bytes image = ToBytes(Stored().Serialize(1));
    image.resize(300, 0xAB);
    testsupport::WriteFile(FilePath(), std::string(image.begin(), image.end()));
    SystemData back;
    ASSERT_TRUE(ReadSystemData(folder(), &back, nullptr));
    EXPECT_EQ(back, Stored());
    EXPECT_TRUE(LogHas("is 300 bytes, longer than 252"));
    EXPECT_EQ(ReadBytes(dir_ / "system.dat.bad"), image);
    EXPECT_EQ(ReadBytes(FilePath()), ToBytes(Stored().Serialize(1)));
}

// A system.dat that cannot be used is never destroyed: a regular file goes
// aside with its bytes and mode before the defaults are written; a folder or
// FIFO stays, and the run keeps its settings in memory, options included.
TEST_F(SystemDataFiles, UnusableFileSurvivesStartup) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        bool movedAside;
    };
    std::vector<Case> cases = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"short file", [](const fs::path& p) { testsupport::WriteFile(p, "short"); }, true},
    };
    // Root can read a file with no permissions, so that case is added only for other users.
    if (::geteuid() != 0)  // root reads any file; the folder case stands for it
        cases.push_back({"unreadable file",
                         [](const fs::path& p) {
                             testsupport::WriteFile(p, "short");
                             fs::permissions(p, fs::perms::none);
                         },
                         true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all, because an earlier case may have left a folder at either path.
        fs::remove_all(FilePath());
        fs::remove_all(dir_ / "system.dat.bad");
        // The fixture clears the log only once per test, so it is cleared for each case here.
        app::gLog.Clear();
        c.plant(FilePath());
        // Type and mode are taken before start-up and later compared at the place where the entry
        // should survive.
        const auto type = fs::symlink_status(FilePath()).type();
        const fs::perms perms = fs::symlink_status(FilePath()).permissions();

        SystemData d;
        d.textSpeed = 0;
        // Both switches must take effect in memory even when nothing can be read.
        StartupDisplay shown = ApplyStartupOptions("-low_movie -full", &d, nullptr, folder());
        EXPECT_FALSE(shown.windowed);
        EXPECT_EQ(d.textSpeed, 5);  // defaults in memory
        EXPECT_EQ(d.movieHigh, 0);
        // Defaults are written only where the bad entry could be moved aside; a folder or FIFO
        // blocks the path.
        EXPECT_EQ(shown.wroteFile, c.movedAside);

        const fs::path kept = c.movedAside ? dir_ / "system.dat.bad" : FilePath();
        EXPECT_EQ(fs::symlink_status(kept).type(), type);
        EXPECT_EQ(fs::symlink_status(kept).permissions(), perms);
        if (type == fs::file_type::regular) {
            // Read permission is added back so that the unreadable case can be checked for its
            // contents.
            fs::permissions(kept, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(testsupport::ReadFile(kept), "short");
        }
        EXPECT_TRUE(LogHas(c.movedAside ? "kept as" : "left in place"));
        if (c.movedAside) {
            // After the move, a full-size image of the defaults takes its place.
            EXPECT_EQ(ReadBytes(FilePath()).size(), SystemData::kFileSize);
        }
    }
}

// A read-only file is used for settings, but -low_movie changes only memory, and the file keeps
// its bytes and its mode.
TEST_F(SystemDataFiles, ReadOnlyFileIsReadButNeverReplaced) {
    const Bytes image = ToBytes(Stored().Serialize(1));
    testsupport::WriteFile(FilePath(), std::string(image.begin(), image.end()));
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    fs::permissions(FilePath(), readOnly, fs::perm_options::replace);

    SystemData d;
    StartupDisplay shown = ApplyStartupOptions("-low_movie", &d, nullptr, folder());
    EXPECT_FALSE(shown.wroteFile);
    EXPECT_EQ(d.textSpeed, Stored().textSpeed);
    EXPECT_EQ(d.movieHigh, 0);  // this run only
    EXPECT_TRUE(LogHas("read-only"));
    EXPECT_EQ(ReadBytes(FilePath()), image);
    EXPECT_EQ(fs::status(FilePath()).permissions(), readOnly);
}

}  // namespace
}  // namespace save
