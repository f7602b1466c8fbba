#include "save/GalleryList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptReader.h"

namespace {

std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    for (const std::string& line : app::gLog.Lines()) {
        std::string utf8 = platform::Utf8(line);
        if (!utf8.empty() && utf8.back() == '\n') utf8.pop_back();
        lines.push_back(std::move(utf8));
    }
    return lines;
}

save::GalleryList CgList(const std::string& text) {
    ScriptReader reader;
    EXPECT_TRUE(reader.OpenBytes("CONFIG\\CGMODE.TXT", platform::Sjis(text)));
    save::GalleryList list;
    list.LoadCgList(reader);
    return list;
}

TEST(GalleryListTest, CgLinesBecomeEntriesOfPicturesInFileOrder) {
    app::gLog.Clear();
    // Blank and comment lines are skipped; "EOF" ends the list.
    const save::GalleryList list =
        CgList("cg01,cg01b,cg01c\r\n\r\n// note\r\ncg02\r\ncg03,cg03b\r\nEOF\r\ncg99\r\n");
    ASSERT_EQ(list.cgs.size(), 6u);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.cgs[4].name, "cg03");
    EXPECT_EQ(list.cgs[4].entry, 2);
    EXPECT_EQ(list.entries[2].firstCg, 4);
    EXPECT_EQ(list.entries[2].cgCount, 2);
    EXPECT_EQ(list.entries[0].cgCount, 3);
    EXPECT_EQ(Logged(), std::vector<std::string>{"[ : 0] CGモード 全CG数 6枚/サムネイル枚数 3枚"});
    app::gLog.Clear();
}

TEST(GalleryListTest, FindCgCutsTheExtensionAndIgnoresLetterCase) {
    // "表" has a backslash as second byte and "ア"/"ア" differ only there.
    const save::GalleryList list = CgList("cg01,Cg02\r\n表x\r\n");
    struct Case {
        std::string name;  // UTF-8
        int index;
    };
    const Case cases[] = {
        {"cg01", 0},    {"CG01.png", 0}, {"cg02.x.y", 1}, {"cg0", -1},  {"cg011", -1},
        {"表X.PNG", 2}, {"表", -1},      {"", -1},        {".png", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.FindCg(platform::Sjis(c.name)), c.index);
    }
    // Letters fold only where they stand alone: the second byte of a
    // double-byte character is compared exactly ("ヂ" is 0x83 0x61, "ア" 0x83 0x41).
    const save::GalleryList kana = CgList("ヂ\r\n");
    EXPECT_EQ(kana.FindCg(platform::Sjis("ア")), -1);
    EXPECT_EQ(kana.FindCg(platform::Sjis("ヂ.png")), 0);
    app::gLog.Clear();
}

TEST(GalleryListTest, EmptyNamesAreLeftOutAndLinesOfNoneAreNoEntry) {
    app::gLog.Clear();
    const save::GalleryList list = CgList(",,\r\nev01,,ev01b,\r\n,ev02\r\n");
    ASSERT_EQ(list.entries.size(), 2u);
    ASSERT_EQ(list.cgs.size(), 3u);
    EXPECT_EQ(list.entries[0].cgCount, 2);
    EXPECT_EQ(list.cgs[2].name, "ev02");
    EXPECT_EQ(list.cgs[2].entry, 1);
    // A picture named by its extension alone matches no entry.
    EXPECT_EQ(list.FindCg(".png"), -1);
    EXPECT_EQ(Logged().front(), "[CONFIG\\CGMODE.TXT : 0] line ',,' names no picture; skipped");
    app::gLog.Clear();
}

TEST(GalleryListTest, ListsTooLongForTheirFlagsAreCut) {
    std::string many;
    for (int i = 0; i < 70; ++i) many += "e" + std::to_string(i) + "\r\n";
    EXPECT_EQ(CgList(many).entries.size(), save::GalleryList::kMaxEntries);

    // 50 entries of 6 pictures: the 43rd entry would pass the 256 flags.
    std::string wide;
    for (int i = 0; i < 50; ++i) wide += "a,b,c,d,e,f\r\n";
    const save::GalleryList list = CgList(wide);
    EXPECT_EQ(list.entries.size(), 42u);
    EXPECT_LE(list.cgs.size(), save::GalleryList::kMaxCgs);
    app::gLog.Clear();
}

TEST(GalleryListTest, MemoryLinesGiveCountAndPerPage) {
    struct Case {
        std::string text;
        int count;
        int perPage;
    };
    const Case cases[] = {
        {"7,4\r\n", 7, 4},
        {"7,4\r\n12,6\r\n", 12, 6},  // the last line stands
        {"12,6\r\n7\r\n", 12, 6},    // a line without its number per page is skipped
        {"5,0\r\n", 0, 0},           // no page of no memories: skipped
        {"30,4\r\n", 20, 4},         // only 20 memories have a flag
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app::gLog.Clear();
        ScriptReader reader;
        save::GalleryList list;
        if (reader.OpenBytes("CONFIG\\OMOIDEMODE.TXT", c.text)) list.LoadMemoryList(reader);
        EXPECT_EQ(list.memoryCount, c.count);
        EXPECT_EQ(list.memoriesPerPage, c.perPage);
    }
    app::gLog.Clear();
}

}  // namespace
