/*
 * Checks that PackArchive finds, sizes and reads the entries of a "PACK" package and refuses
 * damaged ones, and that PackWriter produces the exact layout the reader expects. Packages are
 * either built by PackWriter through Written or put together by hand through RawPackage, whose
 * Store applies the byte transform from the format's rule so the two sides are checked against an
 * independent encoder. The fixture writes the bytes to test.pkd inside a fresh temporary folder it
 * makes current, then opens the package by bare name. Results are judged from returned sizes,
 * kMissing for absent entries, the pair the reader reports through Cipher, and lines in app::gLog,
 * cleared before each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Returned by Read for an absent entry, so an entry with no bytes ("") stays distinguishable from
// one not found.
constexpr char kMissing[] = "<missing>";

Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// The stored form of a plain byte, written out from the format's rule rather
// than taken from PackCipher, so that a transform turned the wrong way round
// on both sides still shows.
std::uint8_t Store(std::uint8_t b, PackCipher c) {
    // Example: byte 0x41 with key 0x11 and offset 0x22 gives 0x41 ^ 0x11 = 0x50, then 0x50 - 0x22
    // = 0x2E; subtraction below 0 wraps to 255 and down.
    return static_cast<std::uint8_t>(((b ^ c.key) - c.offset) & 0xFF);
}

// Appends v as four little-endian bytes.
void PutLe32(std::string* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct RawRecord {
    std::string name;  // the 128 name bytes are this, then zeros
    std::int32_t size = 0;
    std::int32_t offset = 0;  // from the start of the file
    bool terminated = true;   // false: the name fills all 128 bytes
};

// 8 bytes of magic and count, then 136 bytes per record (128 name bytes, 4 size, 4 offset): 2
// records put the data at 280.
std::int32_t DataStart(std::size_t records) {
    return static_cast<std::int32_t>(8 + 136 * records);
}

// A package put together by hand: header, records and data as given.
std::string RawPackage(const std::vector<RawRecord>& records, const std::string& data,
                       PackCipher cipher = kDefaultPackCipher) {
    // The magic and count stay plain; only the records and the data pass through Store.
    std::string out = "PACK";
    PutLe32(&out, static_cast<std::uint32_t>(records.size()));
    for (const RawRecord& r : records) {
        std::string plain = r.name;
        // Filling an unterminated name with 'X' leaves no zero byte in its 128-byte field.
        plain.resize(128, r.terminated ? '\0' : 'X');
        PutLe32(&plain, static_cast<std::uint32_t>(r.size));
        PutLe32(&plain, static_cast<std::uint32_t>(r.offset));
        for (char c : plain)
            out.push_back(static_cast<char>(Store(static_cast<std::uint8_t>(c), cipher)));
    }
    for (char c : data)
        out.push_back(static_cast<char>(Store(static_cast<std::uint8_t>(c), cipher)));
    return out;
}

// (P, K) and (P + 128, K ^ 128) scramble alike; compare what they do.
bool SameTransform(PackCipher a, PackCipher b) {
    for (int s = 0; s < 256; ++s)
        if (a.Unscramble(static_cast<std::uint8_t>(s)) !=
            b.Unscramble(static_cast<std::uint8_t>(s)))
            return false;
    return true;
}

// Adding or building failures are recorded as test failures, and an empty string is returned in
// their place.
std::string Written(const std::vector<std::pair<std::string, std::string>>& entries,
                    PackCipher cipher = kDefaultPackCipher) {
    PackWriter writer(cipher);
    std::string error;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.Add(name, ToBytes(bytes), &error)) << error;
    auto built = writer.Build(&error);
    EXPECT_TRUE(built) << error;
    return built ? std::string(built->begin(), built->end()) : std::string();
}

// Every test runs in a fresh game folder and opens packages by bare name, as
// the engine does.
class PackArchiveTest : public ::testing::Test {
  protected:
    // The log is shared by the whole program, so clearing it keeps lines from earlier tests out of
    // LogHas.
    void SetUp() override { app::gLog.Clear(); }

    bool OpenBytes(const std::string& bytes) {
        testsupport::WriteFile(dir_ / "test.pkd", bytes);
        return pack_.Open("test.pkd");
    }

    std::string Read(std::string_view name) const {
        auto bytes = pack_.ReadEntryBytes(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : kMissing;
    }

    static bool LogHas(std::string_view text) {
        for (const std::string& line : app::gLog.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir dir_;
    // Declared after dir_, so the folder exists before it becomes the working folder and is left
    // again before the folder is removed.
    testsupport::ScopedCwd cwd_{dir_.path()};
    PackArchive pack_;
};

TEST_F(PackArchiveTest, NamesMatchIgnoringAsciiCaseAndNothingElse) {
    // The kana is stored as two bytes whose second is a lowercase ASCII letter, placed where case
    // folding could treat it as a letter.
    const std::string dakuten = platform::Sjis("CHR\\ヂ.png");  // trail byte 0x61 ('a')
    ASSERT_TRUE(OpenBytes(Written({{"BG\\Foo.png", "foo"}, {dakuten, "chr"}})));

    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"bg\\Foo.png", "foo"},
        {"BG\\FOO.PNG", "foo"},
        {"Bg\\fOO.png", "foo"},
        {"BG/FOO.PNG", kMissing},
        {".\\BG\\FOO.PNG", kMissing},
        {"BG\\FOO.PNG ", kMissing},
        {"BG\\FOO", kMissing},
        {dakuten, "chr"},
        {platform::Sjis("chr\\ヂ.PNG"), "chr"},
    };
    // Only ASCII case is folded; a forward slash, a leading ".\\", a trailing space or a missing
    // extension each give no match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.name), c.expected);
        EXPECT_EQ(pack_.EntrySize(c.name),
                  c.expected == kMissing ? -1 : static_cast<int>(c.expected.size()));
    }
    // Lookup ignores case, while StoredName returns the spelling kept in the directory.
    EXPECT_EQ(pack_.StoredName("BG\\FOO.PNG"), "BG\\Foo.png");
}

TEST_F(PackArchiveTest, EmptyCountsOpenWithNoEntries) {
    for (std::int32_t count : {0, -5}) {
        SCOPED_TRACE(count);
        std::string bytes = "PACK";
        PutLe32(&bytes, static_cast<std::uint32_t>(count));
        ASSERT_TRUE(OpenBytes(bytes));
        // EntryCount reports the count field as stored, negative included, while the directory
        // stays empty.
        EXPECT_EQ(pack_.EntryCount(), count);
        EXPECT_TRUE(pack_.Directory().empty());
        // A negative count is damage, said once; an empty package is not.
        EXPECT_EQ(LogHas("its entry count is -5; it is read as an empty package"), count < 0);
        std::uint8_t buffer[4];
        EXPECT_EQ(pack_.EntrySize("A"), -1);
        EXPECT_EQ(pack_.ReadEntry("A", buffer), -1);
    }
}

TEST_F(PackArchiveTest, RefusesFilesThatAreNoPackage) {
    std::string pacx = "PACX";
    PutLe32(&pacx, 0);
    // A wrong magic, a header cut after 6 bytes and an empty file are all refused, as is a package
    // that does not exist.
    for (const std::string& bytes : {pacx, std::string("PACK\1\0"), std::string()}) {
        EXPECT_FALSE(OpenBytes(bytes));
    }
    EXPECT_FALSE(pack_.Open("absent.pkd"));
}

TEST_F(PackArchiveTest, LaterOfTwoNamesDifferingInCaseWins) {
    ASSERT_TRUE(OpenBytes(Written({{"bg\\a.png", "first"}, {"BG\\A.png", "second!"}})));
    // Names that differ only in case share one directory slot, and the record read later replaces
    // the earlier one, including its size of 7.
    EXPECT_EQ(pack_.Directory().size(), 1u);
    EXPECT_EQ(pack_.EntrySize("bg\\a.png"), 7);
    EXPECT_EQ(Read("bg\\a.png"), "second!");
    EXPECT_EQ(pack_.StoredName("BG\\A.PNG"), "BG\\A.png");
}

TEST_F(PackArchiveTest, EmptyEntryReadsAsZeroBytes) {
    ASSERT_TRUE(OpenBytes(Written({{"EMPTY", ""}, {"NEXT", "abc"}})));
    EXPECT_EQ(pack_.EntrySize("empty"), 0);
    std::uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Reading an empty entry returns 0 and writes nothing, so the 0xEE marker survives.
    EXPECT_EQ(pack_.ReadEntry("empty", buffer), 0);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(Read("EMPTY"), "");
}

TEST_F(PackArchiveTest, EachReadOpensTheFileAnew) {
    ASSERT_TRUE(OpenBytes(Written({{"A", "old"}, {"B", "xyz"}})));
    // Both versions have the same names and sizes, so the directory read at Open still points at
    // the right bytes of the new file.
    testsupport::WriteFile(dir_ / "test.pkd", Written({{"A", "new"}, {"B", "xyz"}}));
    EXPECT_EQ(Read("A"), "new");

    fs::remove(dir_ / "test.pkd");
    // The size still comes from the directory held since Open; only reading the data needs the
    // file.
    EXPECT_EQ(pack_.EntrySize("A"), 3);
    std::uint8_t buffer[3];
    EXPECT_EQ(pack_.ReadEntry("A", buffer), -1);
    EXPECT_TRUE(LogHas("after 10 attempts"));
}

TEST_F(PackArchiveTest, DirectoryCutShortFailsOpen) {
    std::string whole = Written({{"A", "aaaa"}, {"B", "bbbb"}});
    // The header and the first record are whole, but the cut falls 50 bytes into the second
    // record.
    EXPECT_FALSE(OpenBytes(whole.substr(0, 8 + 136 + 50)));
    EXPECT_TRUE(LogHas("is damaged"));

    // A huge count in a small file is refused before anything is allocated.
    std::string huge = "PACK";
    // 0x7FFFFFFF records would need far more than the 136 bytes present.
    PutLe32(&huge, 0x7FFFFFFF);
    EXPECT_FALSE(OpenBytes(huge + std::string(136, 'x')));
}

TEST_F(PackArchiveTest, EntriesOutsideTheFileAreNeverRead) {
    const std::int32_t start = DataStart(2);
    // "goodXXXX" is the whole data, so the file ends at 280 + 8 = 288: BAD\TAIL ends at 290,
    // BAD\BEYOND starts at 298, and BAD\SIZE needs 100 bytes where 8 remain.
    const std::int32_t fileSize = start + 8;
    const RawRecord bad[] = {
        {"BAD\\SIZE", 100, start},         {"BAD\\TAIL", 4, fileSize - 2},
        {"BAD\\BEYOND", 4, fileSize + 10}, {"BAD\\NEGSIZE", -1, start},
        {"BAD\\NEGOFFSET", 4, -8},         {"BAD\\HUGE", INT_MAX, start},
    };
    for (const RawRecord& r : bad) {
        SCOPED_TRACE(r.name);
        app::gLog.Clear();
        ASSERT_TRUE(OpenBytes(RawPackage({{"GOOD", 4, start}, r}, "goodXXXX")));
        // Each refused record is reported at Open with its name followed by its size.
        EXPECT_TRUE(LogHas(r.name + " (size"));
        // A refused record must not change which transform the reader settles on, nor keep GOOD
        // from reading.
        EXPECT_EQ(pack_.Cipher(), kDefaultPackCipher);
        EXPECT_EQ(Read("GOOD"), "good");

        app::gLog.Clear();
        std::uint8_t buffer[16];
        EXPECT_EQ(pack_.EntrySize(r.name), -1);
        EXPECT_EQ(pack_.ReadEntry(r.name, buffer), -1);
        // Refused from the directory, not after the retries of a failing read.
        EXPECT_TRUE(LogHas("cannot be read"));
        EXPECT_FALSE(LogHas("attempts"));
    }
}

// A sparse file can claim any size: a directory of more entries than any
// package holds, or an entry larger than any picture or script, inside such
// a file, is refused without allocating its size.
TEST_F(PackArchiveTest, SparseHugePackagesSizeNoAllocation) {
    std::string header = "PACK";
    PutLe32(&header, 2000000);
    testsupport::WriteFile(dir_ / "test.pkd", header);
    // The file is extended sparsely to 64 GiB, so a size check on the file alone cannot reject the
    // 2000000 records.
    std::filesystem::resize_file(dir_ / "test.pkd", std::uintmax_t{64} << 30);
    EXPECT_FALSE(pack_.Open("test.pkd"));
    EXPECT_TRUE(LogHas("its entry count is 2000000, more than the 1000000"));

    app::gLog.Clear();
    const std::int32_t start = DataStart(2);
    const std::int32_t huge = kMaxPackEntryBytes + 1;
    testsupport::WriteFile(dir_ / "test.pkd",
                           RawPackage({{"GOOD", 4, start}, {"BIG", huge, start + 4}}, "good"));
    // The file is stretched to hold BIG completely, so only the entry size limit can refuse it.
    std::filesystem::resize_file(dir_ / "test.pkd", static_cast<std::uintmax_t>(start) + 4 + huge);
    ASSERT_TRUE(pack_.Open("test.pkd"));
    EXPECT_TRUE(LogHas("BIG is " + std::to_string(huge) + " bytes, more than the"));
    EXPECT_EQ(Read("GOOD"), "good");
    EXPECT_EQ(pack_.EntrySize("BIG"), -1);
    EXPECT_EQ(Read("BIG"), kMissing);
}

TEST_F(PackArchiveTest, NameWithoutTerminatorIsSkipped) {
    const std::int32_t start = DataStart(2);
    // The record refused here is record 0; the OK record after it must still be found.
    RawRecord endless{"LONG", 1, start};
    endless.terminated = false;
    ASSERT_TRUE(OpenBytes(RawPackage({endless, {"OK", 2, start}}, "ok")));
    EXPECT_TRUE(LogHas("record 0 has a name without an end"));
    EXPECT_EQ(pack_.SkippedRecords(), 1);
    EXPECT_EQ(pack_.Directory().size(), 1u);
    EXPECT_EQ(Read("OK"), "ok");
}

TEST_F(PackArchiveTest, ControlBytesOfDamagedNamesAreLoggedEscaped) {
    const std::int32_t start = DataStart(2);
    // The second name holds an escape byte and a newline, and its size 99 runs past the data, so
    // it is refused both at Open and at lookup.
    ASSERT_TRUE(OpenBytes(RawPackage({{"OK", 2, start}, {"E\x1B[2J\n", 99, start}}, "ok")));
    EXPECT_TRUE(LogHas("entry E\\x1B[2J\\x0A (size 99"));
    EXPECT_EQ(Read("E\x1B[2J\n"), kMissing);
    EXPECT_TRUE(LogHas("entry E\\x1B[2J\\x0A of "));
    // A line may end with a newline; none may carry a raw escape byte or newline anywhere else.
    for (std::string line : app::gLog.Lines()) {
        if (line.ends_with('\n')) line.pop_back();
        EXPECT_EQ(line.find_first_of("\x1B\n"), std::string::npos) << line;
    }
}

// A control byte makes a name implausible for every pair; the default pair
// must still win over a nearby pair that turns the names into other text.
TEST_F(PackArchiveTest, ControlByteInANameKeepsTheDefaultPair) {
    const std::int32_t start = DataStart(2);
    // The 0x7F byte sits inside the second record's name, and the data after "ok" is that entry's
    // four bytes.
    ASSERT_TRUE(OpenBytes(
        RawPackage({{"SCP\\ok.scp", 2, start}, {"BG\\del\x7F.png", 4, start + 2}}, "okevil")));
    EXPECT_EQ(pack_.Cipher(), kDefaultPackCipher);
    EXPECT_EQ(Read("SCP\\ok.scp"), "ok");
    EXPECT_EQ(Read("BG\\del\x7F.png"), "evil");
}

TEST_F(PackArchiveTest, PackagesWithOtherConstantsOpen) {
    // Three other pairs beside the default, including kPackOffset with key 0.
    const PackCipher ciphers[] = {{0x00, 0x00}, {0x11, 0x22}, {0xFF, 0x01}, {kPackOffset, 0x00}};
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"SCP\\startup.scp", "@text,1\r\n"},
        {platform::Sjis("BG\\背景.png"), std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"CONFIG\\APPDATA.TXT", "APP_TITLE,x"}};
    for (PackCipher cipher : ciphers) {
        SCOPED_TRACE(std::to_string(cipher.offset) + "/" + std::to_string(cipher.key));
        app::gLog.Clear();
        ASSERT_TRUE(OpenBytes(Written(entries, cipher)));
        EXPECT_TRUE(SameTransform(pack_.Cipher(), cipher));
        for (const auto& [name, bytes] : entries) EXPECT_EQ(Read(name), bytes);
        // Each open logs which pair it chose for the package.
        EXPECT_TRUE(LogHas("test.pkd is read with offset byte"));
    }
}

// The search tries only the pairs whose terminator byte occurs in every
// record's name field, in the order of a plain count over all pairs: across
// offsets and keys, those that wrap past 255 included, the package's own
// transform is found.
TEST_F(PackArchiveTest, PackagesWithAnyPairOpen) {
    const std::vector<std::pair<std::string, std::string>> entries = {{"SCP\\a.scp", "@wait 1"},
                                                                      {"BG\\b.png", "png"}};
    // Offsets 0, 17, up to 255 and keys 0, 37, up to 222: 16 by 7, so 112 packages, each opened
    // and read.
    for (int offset = 0; offset < 256; offset += 17) {
        for (int key = 0; key < 256; key += 37) {
            const PackCipher cipher{static_cast<std::uint8_t>(offset),
                                    static_cast<std::uint8_t>(key)};
            SCOPED_TRACE(std::to_string(offset) + "/" + std::to_string(key));
            ASSERT_TRUE(OpenBytes(Written(entries, cipher)));
            EXPECT_TRUE(SameTransform(pack_.Cipher(), cipher));
            EXPECT_EQ(Read("SCP\\a.scp"), "@wait 1");
        }
    }
}

TEST_F(PackArchiveTest, WriterFollowsTheLayoutAndReaderReadsItBack) {
    std::string all;
    // Every byte value 0 to 255 goes through the transform in one entry.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string sjisName = platform::Sjis("BG\\背景.png");
    const std::string written =
        Written({{"SCP\\startup.scp", "@text,1\r\n"}, {sjisName, all}, {"EMPTY", ""}});

    // With 3 records the data starts at 416; the entries follow at 416, 425 and 681, and the empty
    // entry's offset is the end of the data.
    const std::int32_t start = DataStart(3);
    const std::string byHand = RawPackage(
        {{"SCP\\startup.scp", 9, start}, {sjisName, 256, start + 9}, {"EMPTY", 0, start + 9 + 256}},
        "@text,1\r\n" + all);
    EXPECT_EQ(written, byHand);
    // The count 3 is stored as four little-endian bytes right after the plain magic.
    EXPECT_EQ(written.substr(0, 8), std::string("PACK\3\0\0\0", 8));

    ASSERT_TRUE(OpenBytes(written));
    EXPECT_EQ(pack_.EntryCount(), 3);
    EXPECT_EQ(Read("scp\\STARTUP.SCP"), "@text,1\r\n");
    EXPECT_EQ(Read(sjisName), all);
    EXPECT_EQ(pack_.EntrySize("empty"), 0);
    // A package written with the default pair opens without a single log line.
    EXPECT_TRUE(app::gLog.Lines().empty());
}

TEST(PackWriterTest, EntryNamesMustFitTheirField) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // 127 bytes leaves the last of the 128 for the terminator, so 128 is refused; an empty name
    // and one holding a newline are refused as well.
    const Case cases[] = {
        {std::string(127, 'n'), true},
        {std::string(128, 'n'), false},
        {"", false},
        {"A\nB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        PackWriter writer;
        std::string error;
        EXPECT_EQ(writer.Add(c.name, ToBytes("x"), &error), c.accepted);
        // An error text is given exactly when the name is refused.
        EXPECT_EQ(error.empty(), c.accepted);
    }

    // The longest name leaves exactly the terminator and reads back.
    testsupport::TempDir dir;
    PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add(std::string(127, 'n'), ToBytes("x"), &error));
    ASSERT_TRUE(writer.WriteFile(dir / "long.pkd", &error)) << error;
    PackArchive pack;
    ASSERT_TRUE(pack.Open((dir / "long.pkd").string()));
    // The stored name is lowercase, so an uppercase lookup also exercises case folding over the
    // full 127 bytes.
    EXPECT_EQ(pack.EntrySize(std::string(127, 'N')), 1);
}

}  // namespace
