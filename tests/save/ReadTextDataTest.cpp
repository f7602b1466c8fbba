/*
 * Tests the store of read marks: for each script name, the furthest line reached, kept in memory
 * by Record and saved to text.dat as 36-byte records. FileRecord builds the expected bytes by
 * hand, so the file format is checked byte for byte and not only by a round trip. Other cases
 * cover a cut-off or damaged file, which is read as far as it goes and kept as text.dat.bad before
 * being rewritten. They also cover names too long for a record, open failures with their exact
 * logged message, and a path that is a folder, a FIFO or read-only, which is never replaced.
 */
#include "save/ReadTextData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"

namespace save {
namespace {

namespace fs = std::filesystem;
using Marks = std::map<std::string, std::int32_t>;

// One record as it lies in the file: name padded with zeros to 32 bytes,
// line little-endian, every byte XOR-ed with the key.
std::string FileRecord(const std::string& name32, std::int32_t line) {
    // A name of up to 31 bytes leaves at least one zero byte as its end; a 32-byte name fills the
    // field with no end, which the reader treats as damage.
    std::string rec = name32;
    rec.resize(32, '\0');
    const auto u = static_cast<std::uint32_t>(line);
    // The low byte comes first: 70000 is 0x00011170, giving the bytes 0x70, 0x11, 0x01, 0x00.
    for (int i = 0; i < 4; ++i) rec.push_back(static_cast<char>(u >> (8 * i)));
    // The key is applied to all 36 bytes, the name's zero padding included.
    for (char& c : rec) c = static_cast<char>(c ^ kReadTextKey);
    return rec;
}

bool LogHas(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The exact text that both a failed Read and a failed Write log, converted with platform::Sjis to
// match the log's contents.
const std::string kOpenFailed =
    platform::Sjis("text.datのopenに失敗しました。既読データーが失われます。");

class ReadTextFiles : public ::testing::Test {
  protected:
    // Clearing the global log first lets each test check only the lines its own calls produced.
    void SetUp() override { app::gLog.Clear(); }
    std::string path() const { return (dir_ / "text.dat").string(); }

    testsupport::TempDir dir_;
};

TEST(ReadTextMarks, RecordKeepsTheFurthestLine) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> lines;  // recorded in this order for one script
        std::int32_t expected;
    };
    // An absent script counts as 0 in the max, so a negative line never replaces it: -5 leaves 0.
    const Case cases[] = {
        {"rising", {3, 10}, 10},
        {"falling", {10, 3}, 10},
        {"single", {42}, 42},
        {"below zero against absent", {-5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadTextData data;
        for (std::int32_t line : c.lines) data.Record("SCP\\a.scp", line);
        EXPECT_EQ(data.FurthestLine("SCP\\a.scp"), c.expected);
        // A mark recorded for one script never shows up under another name.
        EXPECT_EQ(data.FurthestLine("SCP\\other.scp"), 0);
    }
}

TEST_F(ReadTextFiles, WriteScramblesRecordsInNameOrderAndReadRestoresThem) {
    ReadTextData data;
    const std::string longest(31, 'x');
    data.Record("SCP\\b.scp", 70000);
    data.Record("SCP\\a.scp", 12);
    data.Record(longest, -1);  // stored as 0 by the max rule
    ASSERT_TRUE(data.Write(path()));

    // Records are sorted by name: 'S' sorts before 'x', so the 31-byte name comes last, and its -1
    // was stored as 0.
    const std::string expected =
        FileRecord("SCP\\a.scp", 12) + FileRecord("SCP\\b.scp", 70000) + FileRecord(longest, 0);
    EXPECT_EQ(testsupport::ReadFile(path()), expected);

    ReadTextData back;
    back.Record("SCP\\stale.scp", 5);  // a read replaces what was in memory
    // The stale mark must be gone, since the marks compare equal to exactly what was written.
    ASSERT_TRUE(back.Read(path()));
    EXPECT_EQ(back.Marks(), data.Marks());
}

TEST_F(ReadTextFiles, ReadStopsAtTheLastWholeRecord) {
    // 2 × 36 + 20 = 92 bytes: the two whole records are read, and the trailing 20 bytes are
    // ignored with a warning.
    testsupport::WriteFile(path(), FileRecord("SCP\\a.scp", 4) + FileRecord("SCP\\b.scp", 9) +
                                       std::string(20, '\x11'));
    ReadTextData data;
    ASSERT_TRUE(data.Read(path()));
    EXPECT_EQ(data.Marks(), (Marks{{"SCP\\a.scp", 4}, {"SCP\\b.scp", 9}}));
    EXPECT_TRUE(LogHas("not a multiple of 36"));
}

TEST_F(ReadTextFiles, RecordWithoutNameEndIsSkipped) {
    // The middle record's name fills all 32 bytes with no end, so it is skipped while the record
    // after it is still read; the log counts records from 0.
    testsupport::WriteFile(path(), FileRecord("SCP\\a.scp", 4) +
                                       FileRecord(std::string(32, 'z'), 8) +
                                       FileRecord("SCP\\c.scp", 6));
    ReadTextData data;
    ASSERT_TRUE(data.Read(path()));
    EXPECT_EQ(data.Marks(), (Marks{{"SCP\\a.scp", 4}, {"SCP\\c.scp", 6}}));
    EXPECT_TRUE(LogHas("record 1 is damaged"));
}

TEST_F(ReadTextFiles, NameTooLongForARecordIsLeftOutOfTheFile) {
    ReadTextData data;
    const std::string tooLong(32, 'y');
    data.Record(tooLong, 20);
    data.Record("SCP\\a.scp", 3);
    ASSERT_TRUE(data.Write(path()));
    EXPECT_EQ(testsupport::ReadFile(path()), FileRecord("SCP\\a.scp", 3));
    EXPECT_TRUE(LogHas("its read mark is not kept"));
    EXPECT_EQ(data.FurthestLine(tooLong), 20);  // still known for this run
}

TEST_F(ReadTextFiles, OpenFailuresLogTheReadTextMessage) {
    ReadTextData data;
    data.Record("SCP\\a.scp", 3);
    EXPECT_FALSE(data.Read(path()));
    // A failed read leaves the marks already in memory untouched.
    EXPECT_EQ(data.FurthestLine("SCP\\a.scp"), 3);
    ASSERT_EQ(app::gLog.Lines().size(), 1u);
    EXPECT_EQ(app::gLog.Lines()[0], "[ : 0] " + kOpenFailed + "\n");

    app::gLog.Clear();
    EXPECT_FALSE(data.Write((dir_ / "absent" / "text.dat").string()));
    ASSERT_EQ(app::gLog.Lines().size(), 1u);
    EXPECT_EQ(app::gLog.Lines()[0], "[ : 0] " + kOpenFailed + "\n");
}

TEST_F(ReadTextFiles, EmptyMarksWriteAnEmptyFile) {
    testsupport::WriteFile(path(), FileRecord("SCP\\old.scp", 1));
    // Writing no marks truncates the existing file to zero bytes instead of leaving the old
    // record, and an empty file reads back as success with no marks.
    ASSERT_TRUE(ReadTextData{}.Write(path()));
    EXPECT_EQ(fs::file_size(path()), 0u);
    ReadTextData back;
    ASSERT_TRUE(back.Read(path()));
    EXPECT_TRUE(back.Marks().empty());
}

}  // namespace
}  // namespace save

namespace save {
namespace {

// A damaged text.dat is read as far as it can be, then kept whole as
// text.dat.bad before the marks read from it take its place.
TEST_F(ReadTextFiles, DamagedFileIsKeptAsBadBeforeItIsRewritten) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"record without name end",
         FileRecord("SCP\\a.scp", 4) + FileRecord(std::string(32, 'z'), 8), "record 1 is damaged"},
        {"cut-off last record", FileRecord("SCP\\a.scp", 4) + std::string(20, '\x11'),
         "not a multiple of 36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the previous case's .bad first means the copy checked below was made by this
        // case's own read.
        fs::remove(dir_ / "text.dat.bad");
        app::gLog.Clear();
        testsupport::WriteFile(path(), c.bytes);
        ReadTextData data;
        ASSERT_TRUE(data.Read(path()));
        EXPECT_EQ(data.Marks(), (Marks{{"SCP\\a.scp", 4}}));
        EXPECT_TRUE(LogHas(c.logged));
        EXPECT_TRUE(LogHas("kept as " + (dir_ / "text.dat.bad").string()));
        EXPECT_EQ(testsupport::ReadFile(dir_ / "text.dat.bad"), c.bytes);
        // After the read, text.dat holds only the one good record, written back in full.
        EXPECT_EQ(testsupport::ReadFile(path()), FileRecord("SCP\\a.scp", 4));
    }
}

TEST_F(ReadTextFiles, FileThatCannotBeReadOrWrittenIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears the folder or FIFO the previous case left before the next one is
        // planted.
        fs::remove_all(path());
        app::gLog.Clear();
        c.plant(path());
        const auto type = fs::symlink_status(path()).type();
        ReadTextData data;
        data.Record("SCP\\a.scp", 3);
        EXPECT_FALSE(data.Read(path()));
        EXPECT_EQ(data.FurthestLine("SCP\\a.scp"), 3);
        EXPECT_TRUE(LogHas(kOpenFailed));
        EXPECT_TRUE(LogHas("left in place"));
        // The write refuses as well, and the folder or FIFO is still there with the same type.
        EXPECT_FALSE(data.Write(path()));
        EXPECT_EQ(fs::symlink_status(path()).type(), type);
    }

    // A read-only text.dat is read, and kept as it is at the next write.
    fs::remove_all(path());
    const std::string bytes = FileRecord("SCP\\b.scp", 9);
    testsupport::WriteFile(path(), bytes);
    fs::permissions(path(), fs::perms::owner_read, fs::perm_options::replace);
    ReadTextData data;
    ASSERT_TRUE(data.Read(path()));
    data.Record("SCP\\b.scp", 20);
    // The read-only file was readable, yet the write fails instead of replacing it, leaving its
    // bytes and mode as they were.
    EXPECT_FALSE(data.Write(path()));
    EXPECT_EQ(testsupport::ReadFile(path()), bytes);
    EXPECT_EQ(fs::status(path()).permissions(), fs::perms::owner_read);
}

}  // namespace
}  // namespace save
