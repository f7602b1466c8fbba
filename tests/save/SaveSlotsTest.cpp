// The save slot files: the record and thumbnail written and read back, the
// listing's date line, and damaged or misplaced files that must leave the
// slot invalid without a read past the record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "save/SaveSlots.h"

namespace {

namespace fs = std::filesystem;
using text::SceneSnapshot;

SceneSnapshot SampleRecord() {
    SceneSnapshot r;
    text::CopyField(&r.scriptName, "SCP\\day1.scp");
    r.position = 42;
    text::CopyField(&r.bgNames[0], "sea.png");
    text::CopyField(&r.comment, platform::Sjis("海辺"));
    r.scriptVars[3] = 17;
    return r;
}

CDIB SampleThumbnail() {
    CDIB dib;
    dib.CreateCanvas(160, 120);
    for (std::size_t i = 0; i < dib.ByteSize(); ++i)
        dib.Bits()[i] = static_cast<std::uint8_t>(i % 251);
    return dib;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> RecordBytes(const SceneSnapshot& r) {
    std::vector<std::uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

// Runs check in a child process under the unprivileged user 65534 and
// returns what it returned (1 true, 0 false), or -1 when the child could not
// change its user or ended otherwise.
template <typename Check>
int RunAsOrdinaryUser(Check check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    return code <= 1 ? code : -1;
}

class SaveSlotsTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
};

TEST_F(SaveSlotsTest, DateLineHasTheJapaneseWeekdayAndTheComment) {
    std::tm t{};
    t.tm_year = 107;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_wday = 0;
    t.tm_hour = 21;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(platform::Utf8(save::SlotDateText(t, platform::Sjis("海辺で\n二行目"))),
              "2007/03/04(日)\n21:05:09\n\n海辺で\n二行目");
    t.tm_wday = 6;
    EXPECT_EQ(platform::Utf8(save::SlotDateText(t, "")), "2007/03/04(土)\n21:05:09\n\n");
}

TEST_F(SaveSlotsTest, LastSlotRoundTripsRecordAndThumbnailAndThereIsNoSlot20) {
    std::string why;
    ASSERT_TRUE(save::WriteSlot(19, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_EQ(fs::file_size("SAVE/19.dat"), 6640u);
    EXPECT_EQ(fs::file_size("SAVE/19.bmp"), 76857u);

    SceneSnapshot read;
    ASSERT_TRUE(save::ReadSlot(19, &read, &why)) << why;
    EXPECT_EQ(RecordBytes(read), RecordBytes(SampleRecord()));

    const save::SlotListing listing = save::ListSlot(19);
    EXPECT_TRUE(listing.valid);
    EXPECT_NE(platform::Utf8(listing.date).find("\n\n海辺"), std::string::npos);
    ASSERT_TRUE(listing.hasThumbnail);
    const CDIB expected = SampleThumbnail();
    EXPECT_EQ(std::memcmp(listing.thumbnail.Bits(), expected.Bits(), expected.ByteSize()), 0);

    EXPECT_FALSE(save::WriteSlot(20, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_FALSE(save::ReadSlot(20, &read, &why));
    EXPECT_FALSE(save::ListSlot(0).exists);
}

TEST_F(SaveSlotsTest, DamagedSlotFilesAreInvalidAndNameTheField) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(6640);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* field;  // the start of the problem line
    };
    auto changed = [](auto change) {
        SceneSnapshot r = SampleRecord();
        change(&r);
        return RecordBytes(r);
    };
    std::vector<std::uint8_t> longer = RecordBytes(SampleRecord());
    longer.push_back(0);
    std::vector<std::uint8_t> shorter = RecordBytes(SampleRecord());
    shorter.pop_back();
    const std::vector<Case> cases = {
        {"empty", {}, "size"},
        {"one byte short", shorter, "size"},
        {"one byte long", longer, "size"},
        {"random bytes", noise, "0 version"},
        {"version 999", changed([](SceneSnapshot* r) { r->version = 999; }), "0 version"},
        {"script name without terminator",
         changed([](SceneSnapshot* r) { r->scriptName.fill('a'); }), "4 script name"},
        {"picture leaving the game folder",
         changed([](SceneSnapshot* r) { text::CopyField(&r->bgNames[1], "..\\..\\x.png"); }),
         "573 background picture"},
        {"music leaving the game folder",
         changed([](SceneSnapshot* r) { text::CopyField(&r->musicName, "..\\x.ogg"); }),
         "3168 music"},
        {"comment without terminator", changed([](SceneSnapshot* r) { r->comment.fill('c'); }),
         "6137 comment"},
        {"background channel 2", changed([](SceneSnapshot* r) { r->bgCurrent = 2; }),
         "704 background channel"},
        {"character position 5", changed([](SceneSnapshot* r) { r->chrPosition[1] = 5; }),
         "496 character position"},
        {"negative page position", changed([](SceneSnapshot* r) { r->position = -1; }),
         "68 page position"},
    };
    fs::create_directory("SAVE");
    for (const Case& c : cases) {
        WriteBytes("SAVE/5.dat", c.bytes);
        const save::SlotListing listing = save::ListSlot(5);
        EXPECT_TRUE(listing.exists) << c.name;
        EXPECT_FALSE(listing.valid) << c.name;
        EXPECT_EQ(listing.problem.rfind(c.field, 0), 0u) << c.name << ": " << listing.problem;
        SceneSnapshot read = SampleRecord();
        std::string why;
        EXPECT_FALSE(save::ReadSlot(5, &read, &why)) << c.name;
        EXPECT_EQ(why, listing.problem) << c.name;
    }
}

TEST_F(SaveSlotsTest, ASpeakerNameFillingItsSixteenBytesIsRead) {
    SceneSnapshot record = SampleRecord();
    const std::string name = platform::Sjis("ＡＢＣＤＥＦＧＨ");  // 16 bytes, no terminator
    ASSERT_EQ(name.size(), 16u);
    std::memcpy(record.speakers.entries[9].name.data(), name.data(), 16);
    fs::create_directory("SAVE");
    WriteBytes("SAVE/3.dat", RecordBytes(record));
    EXPECT_TRUE(save::ListSlot(3).valid) << save::ListSlot(3).problem;
    SceneSnapshot read;
    std::string why;
    ASSERT_TRUE(save::ReadSlot(3, &read, &why)) << why;
    EXPECT_EQ(text::FieldText(read.speakers.entries[9].name), name);
}

TEST_F(SaveSlotsTest, SavingOverADamagedSlotKeepsTheDamagedFileAside) {
    fs::create_directory("SAVE");
    WriteBytes("SAVE/6.dat", {1, 2, 3});
    std::string why;
    ASSERT_TRUE(save::WriteSlot(6, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_TRUE(save::ListSlot(6).valid);
    EXPECT_EQ(fs::file_size("SAVE/6.dat.bad"), 3u);
    // A usable slot is simply replaced.
    ASSERT_TRUE(save::WriteSlot(6, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_FALSE(fs::exists("SAVE/6.dat.bad2"));
}

TEST_F(SaveSlotsTest, FolderInASlotsPlaceFailsThatSlotOnly) {
    fs::create_directories("SAVE/3.dat");
    std::string why;
    EXPECT_FALSE(save::WriteSlot(3, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory("SAVE/3.dat"));
    const save::SlotListing listing = save::ListSlot(3);
    EXPECT_TRUE(listing.exists);
    EXPECT_FALSE(listing.valid);
    ASSERT_TRUE(save::WriteSlot(4, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_TRUE(save::ListSlot(4).valid);
}

bool Logged(const std::string& text) {
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A SAVE that is a link leads elsewhere (another game's saves): nothing is
// written, renamed or removed through it, by a save or by the start-up's
// finishing of interrupted saves.
TEST_F(SaveSlotsTest, ALinkedSaveFolderIsNeverWrittenThrough) {
    app::gLog.Clear();
    fs::create_directory("elsewhere");
    WriteBytes("elsewhere/0.dat", {9, 9, 9});
    WriteBytes("elsewhere/1.dat.new", RecordBytes(SampleRecord()));
    fs::create_directory_symlink(dir_.path() / "elsewhere", "SAVE");
    std::string why;
    EXPECT_FALSE(save::WriteSlot(0, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_NE(why.find("the folder SAVE is a link"), std::string::npos) << why;
    save::FinishInterruptedSaves();
    EXPECT_TRUE(Logged("the folder SAVE is a link to elsewhere"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("elsewhere"))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0.dat", "1.dat.new"}));
    EXPECT_EQ(fs::file_size("elsewhere/0.dat"), 3u);
}

// A thumbnail that cannot be replaced does not stand in the way of the save:
// it is kept aside, as a damaged record is.
TEST_F(SaveSlotsTest, AThumbnailThatCannotBeReplacedIsKeptAside) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"read-only",
         [](const fs::path& p) {
             WriteBytes(p, {1});
             fs::permissions(p, fs::perms::owner_read);
         }},
        {"mode 000",
         [](const fs::path& p) {
             WriteBytes(p, {1});
             fs::permissions(p, fs::perms::none);
         }},
    };
    fs::create_directory("SAVE");
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path thumbnail = save::SlotThumbnailPath(slot);
        c.make(thumbnail);
        std::string why;
        ASSERT_TRUE(save::WriteSlot(slot, SampleRecord(), SampleThumbnail(), &why)) << why;
        EXPECT_TRUE(fs::exists(fs::symlink_status(thumbnail.string() + ".bad")));
        const save::SlotListing listing = save::ListSlot(slot);
        EXPECT_TRUE(listing.valid);
        EXPECT_TRUE(listing.hasThumbnail);
        ++slot;
    }
}

// What the log says of a slot file that is not a plain file is what then
// happens: a link is replaced by the save (its target left alone), a FIFO
// stays and the save fails saying so.
TEST_F(SaveSlotsTest, ALinkedOrSpecialSlotFileIsReportedAsItIsTreated) {
    app::gLog.Clear();
    fs::create_directory("SAVE");
    WriteBytes("target.dat", {7, 7});
    fs::create_symlink(dir_.path() / "target.dat", "SAVE/1.dat");
    std::string why;
    ASSERT_TRUE(save::WriteSlot(1, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_TRUE(Logged("is a link: the save replaces the link itself"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("SAVE/1.dat")));
    EXPECT_EQ(fs::file_size("target.dat"), 2u);

    ASSERT_EQ(::mkfifo("SAVE/2.dat", 0644), 0);
    EXPECT_FALSE(save::WriteSlot(2, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
    EXPECT_FALSE(Logged("in memory only"));
}

TEST_F(SaveSlotsTest, SaveFolderThatCannotBeWrittenOrIsAFileFails) {
    std::string why;
    WriteBytes("SAVE", {1, 2, 3});
    EXPECT_FALSE(save::WriteSlot(0, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_NE(why.find("SAVE"), std::string::npos);
    fs::remove("SAVE");

    // A folder nobody may write into. Root writes anywhere, so as root the
    // save is tried in a child process that has become an ordinary user.
    fs::create_directory("SAVE");
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions("SAVE", readOnly);
    if (::geteuid() == 0) {
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::others_read |
                                         fs::perms::others_exec | fs::perms::group_read |
                                         fs::perms::group_exec);
        EXPECT_EQ(RunAsOrdinaryUser([] {
                      std::string reason;
                      // The child sees the folder; only writing into it is refused.
                      return fs::is_directory("SAVE") &&
                             !save::WriteSlot(0, SampleRecord(), SampleThumbnail(), &reason) &&
                             !reason.empty();
                  }),
                  1);
    } else {
        EXPECT_FALSE(save::WriteSlot(0, SampleRecord(), SampleThumbnail(), &why));
        EXPECT_FALSE(why.empty());
    }
    fs::permissions("SAVE", fs::perms::owner_all);
    EXPECT_FALSE(save::ListSlot(0).exists);
}

// A copy of the SAVE folder that does not keep the files' times (cp -r)
// still shows every thumbnail: whose thumbnail it is does not depend on them.
TEST_F(SaveSlotsTest, ThumbnailIsShownWhateverTheFileTimes) {
    std::string why;
    ASSERT_TRUE(save::WriteSlot(7, SampleRecord(), SampleThumbnail(), &why)) << why;
    for (int seconds : {5, -5}) {
        fs::last_write_time("SAVE/7.bmp",
                            fs::last_write_time("SAVE/7.dat") + std::chrono::seconds(seconds));
        const save::SlotListing listing = save::ListSlot(7);
        EXPECT_TRUE(listing.valid);
        EXPECT_TRUE(listing.hasThumbnail) << "thumbnail " << seconds << " s after the record";
    }
}

// A save cut off at each point between its first write and its last leaves
// either the old pair or the new one, whole: the listing never shows a
// thumbnail beside a record it does not belong to, and finishing (as the
// start-up and the next save do) puts the whole pair in place.
TEST_F(SaveSlotsTest, ASaveCutOffAnywhereLeavesTheOldOrTheNewPairWhole) {
    SceneSnapshot newRecord = SampleRecord();
    newRecord.scriptVars[3] = 18;
    CDIB newThumbnail = SampleThumbnail();
    for (std::size_t i = 0; i < newThumbnail.ByteSize(); ++i) newThumbnail.Bits()[i] ^= 0xFF;
    enum Pair { kOld, kNew, kNone };
    struct Case {
        const char* cut;
        // What was written of the new save, in order.
        bool thumbnailTmp, thumbnailStaged, recordTmp, recordStaged, thumbnailMoved, recordMoved;
        Pair shown;  // the thumbnail the listing shows before finishing
        save::SlotSettle settle;
        Pair after;  // the record and thumbnail after finishing
    } cases[] = {
        {"while staging the thumbnail", true, false, false, false, false, false, kOld,
         save::SlotSettle::Clean, kOld},
        {"after staging the thumbnail", false, true, false, false, false, false, kOld,
         save::SlotSettle::Dropped, kOld},
        {"while staging the record", false, true, true, false, false, false, kOld,
         save::SlotSettle::Dropped, kOld},
        {"after staging the record", false, true, false, true, false, false, kNone,
         save::SlotSettle::Finished, kNew},
        {"after moving the thumbnail", false, false, false, true, true, false, kNone,
         save::SlotSettle::Finished, kNew},
        {"after moving the record", false, false, false, false, true, true, kNew,
         save::SlotSettle::Clean, kNew},
    };
    const auto expectPair = [&](const save::SlotListing& listing, Pair pair, const char* when) {
        SceneSnapshot read;
        std::string why;
        ASSERT_TRUE(save::ReadSlot(8, &read, &why)) << when << ": " << why;
        EXPECT_EQ(read.scriptVars[3], pair == kNew ? 18 : 17) << when;
        EXPECT_TRUE(listing.valid) << when;
        ASSERT_EQ(listing.hasThumbnail, pair != kNone) << when;
        if (pair == kNone) return;
        const CDIB& expected = pair == kNew ? newThumbnail : SampleThumbnail();
        EXPECT_EQ(std::memcmp(listing.thumbnail.Bits(), expected.Bits(), expected.ByteSize()), 0)
            << when << ": the thumbnail of another save";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        fs::remove_all("SAVE");
        std::string why;
        ASSERT_TRUE(save::WriteSlot(8, SampleRecord(), SampleThumbnail(), &why)) << why;
        const std::string stagedThumbnail = save::SlotStagedThumbnailPath(8);
        const std::string stagedRecord = save::SlotStagedDataPath(8);
        if (c.thumbnailTmp) WriteBytes(stagedThumbnail + ".1-0-0.tmp", {'B', 'M', 1});
        if (c.thumbnailStaged || c.thumbnailMoved) {
            ASSERT_TRUE(newThumbnail.WriteBmp(stagedThumbnail, &why)) << why;
        }
        if (c.recordTmp) WriteBytes(stagedRecord + ".1-0-1.tmp", {0xE8, 0x03});
        if (c.recordStaged || c.recordMoved) WriteBytes(stagedRecord, RecordBytes(newRecord));
        if (c.thumbnailMoved) fs::rename(stagedThumbnail, save::SlotThumbnailPath(8));
        if (c.recordMoved) fs::rename(stagedRecord, save::SlotDataPath(8));

        expectPair(save::ListSlot(8), c.shown, "before finishing");
        EXPECT_EQ(save::FinishInterruptedSave(8, &why), c.settle) << why;
        expectPair(save::ListSlot(8), c.after, "after finishing");
        EXPECT_FALSE(fs::exists(stagedThumbnail));
        EXPECT_FALSE(fs::exists(stagedRecord));

        // The next save clears what the cut left and goes through.
        ASSERT_TRUE(save::WriteSlot(8, newRecord, newThumbnail, &why)) << why;
        expectPair(save::ListSlot(8), kNew, "after the next save");
        for (const auto& entry : fs::directory_iterator("SAVE"))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

// A committed save that cannot be put in place is kept, not lost: the slot
// shows no thumbnail, and the next save of the slot is refused with the
// reason until the way is clear; then it finishes the kept save first.
TEST_F(SaveSlotsTest, ACommittedSaveThatCannotBeFinishedIsKept) {
    std::string why;
    ASSERT_TRUE(save::WriteSlot(9, SampleRecord(), SampleThumbnail(), &why)) << why;
    SceneSnapshot newRecord = SampleRecord();
    newRecord.scriptVars[3] = 18;
    WriteBytes(save::SlotStagedDataPath(9), RecordBytes(newRecord));
    fs::remove(save::SlotThumbnailPath(9));
    fs::create_directories(save::SlotThumbnailPath(9) + "/inside");
    ASSERT_TRUE(SampleThumbnail().WriteBmp(save::SlotStagedThumbnailPath(9), &why)) << why;

    EXPECT_EQ(save::FinishInterruptedSave(9, &why), save::SlotSettle::Failed);
    EXPECT_NE(why.find("9.bmp"), std::string::npos) << why;
    EXPECT_FALSE(save::ListSlot(9).hasThumbnail);
    EXPECT_FALSE(save::WriteSlot(9, SampleRecord(), SampleThumbnail(), &why));
    EXPECT_NE(why.find("cannot be finished"), std::string::npos) << why;
    EXPECT_TRUE(fs::exists(save::SlotStagedDataPath(9))) << "the kept save is not lost";

    fs::remove_all(save::SlotThumbnailPath(9));
    ASSERT_TRUE(save::WriteSlot(9, SampleRecord(), SampleThumbnail(), &why)) << why;
    EXPECT_FALSE(fs::exists(save::SlotStagedDataPath(9)));
    EXPECT_TRUE(save::ListSlot(9).hasThumbnail);
}

}  // namespace
