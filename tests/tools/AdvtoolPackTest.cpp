/*
 * Runs the built advtool as a child process for its pack, unpack, list and cat commands, and
 * checks the exit status, the captured output streams and the package written. Packages are read
 * back through PackArchive, and damaged ones are built directly with PackWriter. The fixture
 * writes one UTF-8 source folder from files_ into a temporary directory before each of its tests;
 * the other tests make their own folders or packages. Unless --raw is given, scripts and config
 * texts come back as Shift-JIS with CR LF line ends, and other files come back byte for byte.
 * Whenever any entry of a package is bad, unpack refuses the whole package and writes nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "script/ScriptReader.h"

namespace {
namespace fs = std::filesystem;

// Runs the executable whose path the build supplies as ADVTOOL_EXE, and returns its exit code
// together with its stdout and stderr.
testsupport::ProcessResult Advtool(const std::vector<std::string>& args) {
    return testsupport::RunProcess(ADVTOOL_EXE, args);
}

// Each of the 256 byte values once, in order, so any text conversion applied to a binary file
// would change it; the packed size of this file is 256.
std::string AllBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    return all;
}

// Every regular file below dir, by '/'-separated relative path.
std::map<std::string, std::string> FilesBelow(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // Only regular files are kept, so folders left empty add no key, and keys use '/' whatever the
    // platform's separator is.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[e.path().lexically_relative(dir).generic_string()] =
                testsupport::ReadFile(e.path());
    return files;
}

// kStartup already ends its lines with CR LF, so packing changes only its encoding; kAppData ends
// with a bare LF, so its packed form gains one byte.
const std::string kStartup = "; 開始\r\n@text,1\r\nこんにちは\r\n";
const std::string kAppData = "APP_TITLE,テスト\n";

// A game folder as an author keeps it: UTF-8 names and text.
class AdvtoolPackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        longName_.clear();
        // 63 two-byte characters plus one ASCII byte gives 63 × 2 + 1 = 127 bytes, one below the
        // 128 that pack refuses.
        for (int i = 0; i < 63; ++i) longName_ += "あ";
        longName_ += "x";  // 127 bytes in Shift-JIS
        // bom.SCP loses its three leading bytes when packed, while data.bin, which starts with the
        // same three bytes, keeps them; the long name is the longest name allowed.
        files_ = {
            {"SCP/startup.scp", kStartup},    {"SCP/bom.SCP", "\xEF\xBB\xBF@end\n"},
            {"CONFIG/APPDATA.TXT", kAppData}, {"BG/背景.png", AllBytes()},
            {"data.bin", "\xEF\xBB\xBFraw"},  {longName_, "long"},
        };
        for (const auto& [rel, bytes] : files_) testsupport::WriteFile(src_ / rel, bytes);
    }

    // tmp_ is declared first so that it is constructed before src_ and pkd_, whose initialisers
    // use it.
    testsupport::TempDir tmp_;
    fs::path src_ = tmp_ / "src";
    fs::path pkd_ = tmp_ / "test.pkd";
    std::string longName_;
    std::map<std::string, std::string> files_;
};

TEST_F(AdvtoolPackTest, PackThenUnpackKeepsNamesAndBytes) {
    auto packed = Advtool({"pack", src_.string(), pkd_.string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;

    // Entry names are the Shift-JIS paths with backslashes.
    PackArchive pack;
    // The package is read with PackArchive, so names are checked as stored rather than as advtool
    // prints them.
    ASSERT_TRUE(pack.Open(pkd_.string()));
    std::vector<std::string> names;
    // The directory order is not plain byte order: data.bin sorts before SCP, as it would if
    // letter case were ignored, and the long name, whose first byte is above ASCII, sorts last.
    for (const auto& [key, entry] : pack.Directory())
        names.push_back(platform::Utf8(pack.StoredName(key)));
    EXPECT_EQ(names, (std::vector<std::string>{"BG\\背景.png", "CONFIG\\APPDATA.TXT", "data.bin",
                                               "SCP\\bom.SCP", "SCP\\startup.scp", longName_}))
        << "names as stored, in directory order";

    auto unpacked = Advtool({"unpack", pkd_.string(), (tmp_ / "out").string()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    // The scripts and the config text come back in their Shift-JIS, CR LF form, and bom.SCP comes
    // back without its leading three bytes; the picture, data.bin and the long-named file come
    // back as written.
    std::map<std::string, std::string> expected = files_;
    expected["SCP/startup.scp"] = platform::Sjis(kStartup);
    expected["CONFIG/APPDATA.TXT"] = platform::Sjis("APP_TITLE,テスト\r\n");
    expected["SCP/bom.SCP"] = "@end\r\n";
    EXPECT_EQ(FilesBelow(tmp_ / "out"), expected);
}

TEST_F(AdvtoolPackTest, ListAndCatShowWhatTheEngineSees) {
    ASSERT_EQ(Advtool({"pack", src_.string(), pkd_.string()}).exitCode, 0);

    auto list = Advtool({"list", pkd_.string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    char expected[1024];
    // Sizes are the packed ones, right-aligned in ten columns: APPDATA.TXT is its Shift-JIS size
    // plus 1 for the CR added to its one line, data.bin is 3 + 3 = 6, and bom.SCP is "@end\r\n",
    // also 6.
    std::snprintf(expected, sizeof expected,
                  "%10d  BG\\背景.png\n%10zu  CONFIG\\APPDATA.TXT\n%10d  data.bin\n"
                  "%10d  SCP\\bom.SCP\n%10zu  SCP\\startup.scp\n%10d  %s\n",
                  256, platform::Sjis(kAppData).size() + 1, 6, 6, platform::Sjis(kStartup).size(),
                  4, longName_.c_str());
    EXPECT_EQ(list.out, expected);

    struct Case {
        std::string name;
        int exitCode;
        std::string out;
    };
    // Lookup ignores letter case but not the separator, so a '/' path finds nothing. A name
    // holding the Hangul character, which pack refuses in text, also finds nothing.
    const Case cases[] = {
        {"scp\\STARTUP.SCP", 0, platform::Sjis(kStartup)},
        {"bg\\背景.PNG", 0, AllBytes()},
        {"BG/背景.png", 1, ""},
        {"SCP\\absent.scp", 1, ""},
        {"BG\\한.png", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cat = Advtool({"cat", pkd_.string(), c.name});
        EXPECT_EQ(cat.exitCode, c.exitCode);
        EXPECT_EQ(cat.out, c.out);
        // Every failure is reported on stderr with the tool's name as a prefix.
        if (c.exitCode != 0) {
            EXPECT_NE(cat.err.find("advtool: "), std::string::npos);
        }
    }
}

TEST_F(AdvtoolPackTest, SameFolderContentGivesTheSameFile) {
    ASSERT_EQ(Advtool({"pack", src_.string(), pkd_.string()}).exitCode, 0);
    // The same files created in the opposite order.
    fs::path other = tmp_ / "other";
    // The files are created in reverse key order, so output that followed creation or listing
    // order would differ from the first package.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it)
        testsupport::WriteFile(other / it->first, it->second);
    ASSERT_EQ(Advtool({"pack", other.string(), (tmp_ / "other.pkd").string()}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(pkd_), testsupport::ReadFile(tmp_ / "other.pkd"));
}

// Links are packed as what they point to while that lies inside the folder;
// a link leading outside it, or back into a folder that holds it, is left
// out with a warning naming it, the package is written without it and the
// status is 1.
TEST(AdvtoolPackLinks, LinksLeavingTheFolderAreLeftOutAndNamed) {
    testsupport::TempDir tmp;
    const fs::path src = tmp / "src";
    testsupport::WriteFile(src / "SCP" / "startup.scp", "@end\n");
    testsupport::WriteFile(src / "BG" / "a.png", "pic");
    testsupport::WriteFile(tmp / "outside" / "leak.txt", "secret");
    testsupport::WriteFile(tmp / "outside" / "dir" / "b.png", "secret picture");
    // Inside: a file, a folder, and a file named by a path that passes outside.
    fs::create_symlink("startup.scp", src / "SCP" / "alias.scp");
    // This folder link points inside the source folder, so its contents are packed again under
    // SCP/pictures, which gives SCP\pictures\a.png.
    fs::create_directory_symlink("../BG", src / "SCP" / "pictures");
    // Relative to SCP, this path climbs to tmp and then goes back down into src, so it ends inside
    // and is packed as SCP\back.png.
    fs::create_symlink("../../src/BG/a.png", src / "SCP" / "back.png");
    // Outside: relative, absolute, a folder, a file through that folder's link.
    fs::create_symlink("../../outside/leak.txt", src / "SCP" / "leak.txt");
    fs::create_symlink(tmp / "outside" / "leak.txt", src / "absolute.txt");
    fs::create_directory_symlink("../outside/dir", src / "far");
    // This names a file by way of far, whose target lies outside, so it is left out too and is
    // named by its own path.
    fs::create_symlink("far/b.png", src / "via.png");
    // Back into the folder itself: met again through SCP/pictures.
    fs::create_directory_symlink("..", src / "BG" / "loop");

    auto r = Advtool({"pack", src.string(), (tmp / "out.pkd").string()});
    // The status is 1 even though the package is still written with its 5 entries.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "5 entries written to " + (tmp / "out.pkd").string() + "\n");
    // The warnings give the canonical path of the target folder, so the expected text is built
    // with fs::canonical rather than from tmp directly.
    const std::string outside = fs::canonical(tmp / "outside").string();
    for (const fs::path& link :
         {src / "SCP" / "leak.txt", src / "absolute.txt", src / "far", src / "via.png"})
        EXPECT_NE(r.err.find(link.string() + " is a link to " + outside), std::string::npos)
            << link << "\n"
            << r.err;
    for (const fs::path& link : {src / "BG" / "loop", src / "SCP" / "pictures" / "loop"})
        EXPECT_NE(r.err.find(link.string() + " is a link back into a folder"), std::string::npos)
            << link << "\n"
            << r.err;
    EXPECT_NE(r.err.find("6 links left out of"), std::string::npos) << r.err;

    PackArchive pack;
    ASSERT_TRUE(pack.Open((tmp / "out.pkd").string()));
    std::map<std::string, std::string> entries;
    for (const auto& [key, entry] : pack.Directory()) {
        auto bytes = pack.ReadEntryBytes(key);
        ASSERT_TRUE(bytes);
        entries[platform::Utf8(pack.StoredName(key))] = std::string(bytes->begin(), bytes->end());
    }
    // Links to files come out as copies of their targets' bytes, converted like their targets:
    // alias.scp holds startup's CR LF text.
    const std::map<std::string, std::string> expected = {
        {"BG\\a.png", "pic"},
        {"SCP\\alias.scp", "@end\r\n"},
        {"SCP\\back.png", "pic"},
        {"SCP\\pictures\\a.png", "pic"},
        {"SCP\\startup.scp", "@end\r\n"},
    };
    EXPECT_EQ(entries, expected);
}

TEST(AdvtoolPackLinks, LinksInsideTheFolderPackAsUsual) {
    testsupport::TempDir tmp;
    const fs::path src = tmp / "src";
    testsupport::WriteFile(src / "SCP" / "startup.scp", "@end\n");
    fs::create_symlink("startup.scp", src / "SCP" / "alias.scp");
    auto r = Advtool({"pack", src.string(), (tmp / "out.pkd").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A link that stays inside the folder draws no warning at all.
    EXPECT_EQ(r.err, "");
    auto list = Advtool({"list", (tmp / "out.pkd").string()});
    // Both entries hold "@end\r\n", 6 bytes each.
    EXPECT_EQ(list.out, "         6  SCP\\alias.scp\n         6  SCP\\startup.scp\n");
}

TEST(AdvtoolPackErrors, PackRefusesWhatThePackageCannotHold) {
    // The name is 3 bytes for "BG" and the separator, 62 × 2 for the characters and 1 for "x",
    // which makes 128, the smallest length refused.
    std::string name128 = "BG/";  // 128 bytes as the entry name "BG\\...x" in Shift-JIS
    for (int i = 0; i < 62; ++i) name128 += "あ";
    name128 += "x";
    struct Case {
        std::map<std::string, std::string> files;
        std::string message;
    };
    // Text errors give the file, line and column, and columns count characters: in "あい한" the
    // Hangul character is the third, and in b.TXT the bytes after "ab" are not UTF-8. Two names
    // that differ only in case cannot be told apart by the case-blind lookup.
    const Case cases[] = {
        {{{"SCP/a.scp", "@text,1\nok\n한국어\n"}}, "a.scp line 3 column 1: "},
        {{{"SCP/c.scp", "\xEF\xBB\xBF@text,1\r\nあい한\r\n"}}, "c.scp line 2 column 3: "},
        {{{"CONFIG/b.TXT", "ok\r\nab\xFF\xFE\r\n"}}, "b.TXT line 2 column 3: "},
        {{{name128, "x"}}, "names must be shorter than 128 bytes"},
        {{{std::string(130, 'n'), "x"}}, "names must be shorter than 128 bytes"},
        {{{"BG/a.png", "1"}, {"BG/A.png", "2"}}, "differ only in letter case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testsupport::TempDir tmp;
        for (const auto& [rel, bytes] : c.files) testsupport::WriteFile(tmp / "src" / rel, bytes);
        auto r = Advtool({"pack", (tmp / "src").string(), (tmp / "out.pkd").string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused pack leaves no package behind, not even a partial one.
        EXPECT_FALSE(fs::exists(tmp / "out.pkd"));
    }
}

// The engine ends lines only at CR LF: whatever line ends an author's editor
// writes, the packed script must cut into the same tokens.
TEST(AdvtoolPackText, LineEndsBecomeCrLfAndTheByteOrderMarkGoes) {
    // The last line has no line end, and it gains none when packed.
    const std::string crlf = "; 開始\r\n@wait 100\r\n@text,1\r\nこんにちは\r\n*end:\r\n@end";
    struct Case {
        std::string label;
        std::string source;
    };
    const Case cases[] = {
        {"CR LF", crlf},
        {"LF", "; 開始\n@wait 100\n@text,1\nこんにちは\n*end:\n@end"},
        {"mixed", "; 開始\r\n@wait 100\n@text,1\r\nこんにちは\n*end:\n@end"},
        {"BOM and LF", "\xEF\xBB\xBF; 開始\n@wait 100\n@text,1\nこんにちは\n*end:\n@end"},
    };
    const std::string expected = platform::Sjis(crlf);
    ScriptReader want;
    // The tokens of the expected bytes, so each packed script is compared at the token level as
    // well as byte by byte.
    ASSERT_TRUE(want.OpenBytes("want", expected));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir tmp;
        testsupport::WriteFile(tmp / "src" / "SCP" / "s.scp", c.source);
        auto r = Advtool({"pack", (tmp / "src").string(), (tmp / "out.pkd").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        PackArchive pack;
        ASSERT_TRUE(pack.Open((tmp / "out.pkd").string()));
        // Entries are looked up by their stored name, which uses backslashes.
        auto bytes = pack.ReadEntryBytes("SCP\\s.scp");
        ASSERT_TRUE(bytes);
        const std::string packed(bytes->begin(), bytes->end());
        EXPECT_EQ(packed, expected);
        ScriptReader got;
        ASSERT_TRUE(got.OpenBytes("got", packed));
        EXPECT_EQ(got.Tokens(), want.Tokens());
    }
}

TEST(AdvtoolPackText, RawPacksEveryFileByteForByte) {
    testsupport::TempDir tmp;
    const std::map<std::string, std::string> files = {
        {"SCP/s.scp", "\xEF\xBB\xBF@wait 100\n\x82\xA0\n"},  // already Shift-JIS, LF
        {"CONFIG/A.TXT", "\xFF\xFE not UTF-8\r"},
        {"BG/x.png", AllBytes()},
    };
    for (const auto& [rel, bytes] : files) testsupport::WriteFile(tmp / "src" / rel, bytes);
    // --raw turns off every conversion: the leading three bytes, the LF ends, the bytes that are
    // not UTF-8 and the lone CR all survive the round trip.
    auto r = Advtool({"pack", "--raw", (tmp / "src").string(), (tmp / "out.pkd").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(Advtool({"unpack", (tmp / "out.pkd").string(), (tmp / "out").string()}).exitCode, 0);
    EXPECT_EQ(FilesBelow(tmp / "out"), files);
}

TEST(AdvtoolPackErrors, UnpackRefusesNamesThatLeaveTheFolder) {
    // Parent steps in either separator, a leading backslash and a drive letter each lead out of
    // the target folder.
    const std::string names[] = {"..\\evil.txt", "SCP\\..\\..\\evil.txt", "\\evil.txt",
                                 "a/../../evil.txt", "C:\\evil.txt"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        testsupport::TempDir tmp;
        PackWriter writer;
        std::string error;
        // PackWriter accepts these names, so the bad package can be built directly and the refusal
        // being checked is unpack's.
        ASSERT_TRUE(writer.Add("SCP\\ok.scp", {'o', 'k'}, &error));
        ASSERT_TRUE(writer.Add(name, {'e', 'v', 'i', 'l'}, &error));
        ASSERT_TRUE(writer.WriteFile(tmp / "bad.pkd", &error)) << error;

        // The extra folder level lets FilesBelow(deep) catch a file written one level above out.
        fs::create_directories(tmp / "deep" / "out");
        auto r = Advtool({"unpack", (tmp / "bad.pkd").string(), (tmp / "deep" / "out").string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
        // FilesBelow counts only regular files, so the empty out folder passes the check; even the
        // valid SCP\ok.scp must not be written.
        EXPECT_EQ(FilesBelow(tmp / "deep"), (std::map<std::string, std::string>{}));
        EXPECT_FALSE(fs::exists(tmp / "evil.txt"));
    }
}

// Writes a package of the given entries (in this order) whose names may
// hold control bytes, which the writer refuses: it is built with a stand-in
// byte in their place and the stored names are patched afterwards.
void WriteRawNamedPackage(const fs::path& file,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
    PackWriter writer;
    std::string error;
    for (const auto& [name, bytes] : entries) {
        std::string standIn = name;
        // Control bytes become 'Q' so that Add accepts the name. The length stays the same, so the
        // end of each name in its record is already where the real name needs it.
        for (char& c : standIn)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = 'Q';
        ASSERT_TRUE(
            writer.Add(standIn, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &error))
            << error;
    }
    // Build returns the image in memory, so the names can be changed before the file is written.
    auto image = writer.Build(&error);
    ASSERT_TRUE(image) << error;
    // Record i starts at kPackHeaderSize + i × kPackRecordSize with the name first, so record i
    // must hold entries[i]; each byte goes through kDefaultPackCipher.Scramble because stored
    // names are kept scrambled.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t k = 0; k < entries[i].first.size(); ++k)
            (*image)[kPackHeaderSize + i * kPackRecordSize + k] =
                kDefaultPackCipher.Scramble(static_cast<std::uint8_t>(entries[i].first[k]));
    testsupport::WriteFile(file, std::string(image->begin(), image->end()));
}

// True for any byte below 0x20 other than the line feed, which ends every output line.
bool HasControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; });
}

TEST(AdvtoolPackErrors, ControlCharactersInNamesAreShownEscapedAndNeverUnpacked) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Each control byte, DEL included, is shown as \x followed by two uppercase hex digits, while
    // the backslash separator is shown as it is.
    const Case cases[] = {
        {"SCP\\\x1B]0;title\x07.scp", "SCP\\\\x1B]0;title\\x07.scp"},
        {"a\x1B[2Jb.txt", "a\\x1B[2Jb.txt"},
        {"line\nbreak", "line\\x0Abreak"},
        {"BG\\del\x7F.png", "BG\\del\\x7F.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        testsupport::TempDir tmp;
        WriteRawNamedPackage(tmp / "bad.pkd", {{"SCP\\ok.scp", "ok"}, {c.name, "evil"}});

        auto listed = Advtool({"list", (tmp / "bad.pkd").string()});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        // list still succeeds, and prints the escaped name beside its 4-byte size.
        EXPECT_NE(listed.out.find("         4  " + c.shown + "\n"), std::string::npos)
            << listed.out;
        EXPECT_FALSE(HasControlByte(listed.out + listed.err)) << listed.out << listed.err;

        auto r = Advtool({"unpack", (tmp / "bad.pkd").string(), (tmp / "out").string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("entry " + c.shown + " refused: the name holds a control character"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(HasControlByte(r.err)) << r.err;
        // The refusal covers the whole package, so the valid first entry is not written either.
        EXPECT_FALSE(fs::exists(tmp / "out" / "SCP" / "ok.scp"));
    }
}

// Entries are checked before anything is written: a package with one
// damaged entry gives no files at all, whatever the entry's place.
TEST(AdvtoolPackErrors, UnpackWritesNothingFromADamagedPackage) {
    PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Add("A.txt", {'a'}, &error));
    // Z.bin is the last entry and is 64 bytes long, so cutting 10 bytes off the end of the file
    // leaves part of its data beyond the end.
    ASSERT_TRUE(writer.Add("Z.bin", std::vector<std::uint8_t>(64, 'z'), &error));
    auto image = writer.Build(&error);
    ASSERT_TRUE(image) << error;
    const std::string whole(image->begin(), image->end());

    std::string endless = whole;  // the first record's name fills its field
    // All kPackNameSize bytes of the first record's name field are overwritten, which leaves no
    // byte to end the name.
    for (int k = 0; k < kPackNameSize; ++k) endless[kPackHeaderSize + k] = 'X';
    struct Case {
        std::string label;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"last entry cut short", whole.substr(0, whole.size() - 10),
         "entry Z.bin refused: its data lies outside the file"},
        {"record without a name end", endless, "1 directory records have a name without an end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir tmp;
        testsupport::WriteFile(tmp / "bad.pkd", c.bytes);
        auto r = Advtool({"unpack", (tmp / "bad.pkd").string(), (tmp / "out").string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing unpacked"), std::string::npos) << r.err;
        // The checks come before the output folder is made, so not even out exists.
        EXPECT_FALSE(fs::exists(tmp / "out"));
    }
}

TEST(AdvtoolPackErrors, NegativeEntryCountIsReported) {
    testsupport::TempDir tmp;
    // "PACK" is followed by four bytes read as the entry count, which the expected message gives
    // as -2; no record follows.
    testsupport::WriteFile(tmp / "neg.pkd", std::string("PACK\xFE\xFF\xFF\xFF", 8));
    for (const char* command : {"list", "unpack"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, (tmp / "neg.pkd").string()};
        if (std::string(command) == "unpack") args.push_back((tmp / "out").string());
        auto r = Advtool(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("neg.pkd is damaged: its entry count is -2"), std::string::npos)
            << r.err;
        // stdout stays empty, so list prints no partial listing.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_FALSE(fs::exists(tmp / "out"));
}

}  // namespace
