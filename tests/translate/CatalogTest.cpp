// Translation catalogs: PO files through gettext's parser, MO files read
// from memory, and what a lookup finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "translate/Catalog.h"
#include "translate/Translation.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"X-Font-Family: Liberation Sans\\n\"\n"
    "\n";

TEST(CatalogTest, PoEntriesAreFoundByContextAndOriginal) {
    TempDir dir;
    const std::string po =
        std::string(kHeader) +
        "msgctxt \"SCP/startup.scp:38\"\n"
        "msgid \"\xE3\x81\x82\xE3\x81\x84\\n\xE2\x96\xBD\xE3\x81\x86\"\n"
        "msgstr \"\"\n\"Line one\\n\"\n\"\xE2\x96\xBD and \\\"two\\\"\"\n\n"
        "#, fuzzy\n"
        "msgctxt \"speaker\"\nmsgid \"\xE3\x83\x9F\xE3\x82\xAB\"\nmsgstr \"Mika\"\n\n"
        "msgctxt \"speaker\"\nmsgid \"\xE3\x82\xBD\xE3\x83\xA9\"\nmsgstr \"\"\n\n"
        "msgid \"no context\"\nmsgstr \"without one\"\n\n"
        "#~ msgctxt \"engine\"\n#~ msgid \"gone\"\n#~ msgstr \"old\"\n";
    WriteFile(dir / "en.po", po);
    translate::Catalog catalog;
    std::string why;
    ASSERT_TRUE(catalog.Load(dir / "en.po", &why)) << why;

    // The key is the decoded original: the PO escape \n has become a real newline.
    const std::string* page =
        catalog.Find("SCP/startup.scp:38", "\xE3\x81\x82\xE3\x81\x84\n\xE2\x96\xBD\xE3\x81\x86");
    ASSERT_NE(page, nullptr);
    // The empty first msgstr line and the two continuation lines are joined, and the escaped
    // quotes come back as plain quotes.
    EXPECT_EQ(*page, "Line one\n\xE2\x96\xBD and \"two\"");
    // Fuzzy entries, entries with an empty msgstr and obsolete #~ entries all load but none is
    // found.
    EXPECT_EQ(catalog.Find("speaker", "\xE3\x83\x9F\xE3\x82\xAB"), nullptr) << "fuzzy";
    EXPECT_EQ(catalog.Find("speaker", "\xE3\x82\xBD\xE3\x83\xA9"), nullptr) << "empty";
    EXPECT_EQ(catalog.Find("engine", "gone"), nullptr) << "obsolete";
    // The context must match exactly; an entry with no msgctxt is found under the empty context.
    EXPECT_EQ(catalog.Find("SCP/startup.scp:39", "no context"), nullptr) << "another context";
    ASSERT_NE(catalog.Find("", "no context"), nullptr);
    // The field name is asked in lower case yet matches X-Font-Family.
    EXPECT_EQ(catalog.HeaderField("x-font-family"), "Liberation Sans");

    // Every live entry is listed with its line, fuzzy and empty ones too.
    ASSERT_EQ(catalog.Entries().size(), 4u);
    EXPECT_EQ(catalog.Entries()[0].line, 7);
    EXPECT_TRUE(catalog.Entries()[1].fuzzy);
    EXPECT_EQ(catalog.Entries()[1].line, 14);  // the msgid line
}

TEST(CatalogTest, BrokenOrUnusableFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;  // a part of why
    };
    // Each reason is a fragment that must appear in why; the .mo cases are refused as not being a
    // compiled image, even when the bytes are PO text.
    const std::vector<Case> cases = {
        {"syntax.po", std::string(kHeader) + "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\n",
         "syntax.po:9: end-of-line within string"},
        {"latin1.po",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
         "msgid \"a\"\nmsgstr \"\xE9\"\n",
         "iso-8859-1"},
        {"empty.mo", "", "not a compiled translation"},
        {"text.mo", "msgid \"a\"\nmsgstr \"b\"\n and some more bytes", "not a compiled"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile(dir / c.name, c.content);
        translate::Catalog catalog;
        std::string why;
        EXPECT_FALSE(catalog.Load(dir / c.name, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        // A refused load leaves the catalog empty.
        EXPECT_TRUE(catalog.Empty());
    }
    translate::Catalog catalog;
    std::string why;
    // A missing path and a folder are refused too.
    EXPECT_FALSE(catalog.Load(dir / "missing.po", &why));
    EXPECT_FALSE(catalog.Load(dir.path(), &why)) << "a folder";
}

// A little-endian MO image: entries (key, text) sorted as msgfmt sorts them.
std::vector<std::uint8_t> MoImage(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The header is 28 bytes: magic at 0, revision at 4 (left zero), count at 8, originals table
    // offset at 12 and translations table offset at 16. Each table has n slots of 8 bytes, a
    // length and then an offset.
    const auto n = static_cast<std::uint32_t>(entries.size());
    std::vector<std::uint8_t> out(28 + 16 * n);
    // put copies the value in the host's byte order.
    auto put = [&out](std::size_t at, std::uint32_t v) { std::memcpy(&out[at], &v, 4); };
    put(0, 0x950412DE);
    put(8, n);
    put(12, 28);
    put(16, 28 + 8 * n);
    for (std::uint32_t k = 0; k < n; ++k) {
        for (int side = 0; side < 2; ++side) {
            const std::string& s = side == 0 ? entries[k].first : entries[k].second;
            // The offset is the size before the string is appended, so the string and its NUL land
            // there; with n = 2, the tables fill 28 to 60 and the first string starts at 60.
            put(28 + 8 * n * side + 8 * k, static_cast<std::uint32_t>(s.size()));
            put(28 + 8 * n * side + 8 * k + 4, static_cast<std::uint32_t>(out.size()));
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
    }
    return out;
}

// The empty key is the header; a key holding \x04 splits into context and id; a key holding a NUL
// is a plural original.
TEST(CatalogTest, MoFilesGiveContextsAndLeavePluralsOut) {
    const auto image = MoImage({{"", "Content-Type: text/plain; charset=UTF-8\nX-Font-Family: X\n"},
                                {"speaker\x04Mika-ja", "Mika"},
                                {std::string("one\0many", 8), std::string("1\0n", 3)},
                                {"plain", "Plain"}});
    std::vector<translate::CatalogEntry> entries;
    std::string header, why;
    ASSERT_TRUE(translate::ReadMoBytes(image, &entries, &header, &why)) << why;
    // Three entries, because the header is kept apart from them.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].context, "speaker");
    EXPECT_EQ(entries[0].id, "Mika-ja");
    EXPECT_EQ(entries[0].text, "Mika");
    EXPECT_EQ(entries[1].id, "one");
    EXPECT_EQ(entries[1].text, "") << "a plural has no single text";
    EXPECT_EQ(translate::HeaderFieldOf(header, "X-Font-Family"), "X");
}

TEST(CatalogTest, DamagedMoFilesAreRefusedWithoutReadingPastThem) {
    const auto good = MoImage({{"a", "b"}, {"c", "d"}});
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case overwrites one 32-bit field of the good image: the count, the originals table
    // offset, the first original's offset, its length, or the revision.
    const std::vector<Case> cases = {
        {"a count far beyond the file", 8, 0x7FFFFFFF},
        {"an originals table past the end", 12, 0xFFFFFFF0},
        {"a string offset past the end", 28 + 4, 0xFFFFFFFF},
        {"a string length past the end", 28, 0x00100000},
        {"a revision from the future", 4, 0x00020000},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        std::memcpy(&bytes[c.at], &c.value, 4);
        std::vector<translate::CatalogEntry> entries;
        std::string header, why;
        EXPECT_FALSE(translate::ReadMoBytes(bytes, &entries, &header, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Cut anywhere, the file is refused or read whole, never read past.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        std::vector<translate::CatalogEntry> entries;
        std::string header, why;
        // The result is ignored: every prefix, from 0 bytes up to one short of the whole image,
        // only has to be handled without reading beyond it.
        translate::ReadMoBytes(cut, &entries, &header, &why);
    }
}

TEST(CatalogTest, PagesWhoseWaitMarkersDifferShowTheOriginalAndAreReportedOnce) {
    TempDir dir;
    // In a:1 the translation drops the marker that the original has; in a:2 it keeps it.
    WriteFile(dir / "en.po",
              std::string(kHeader) +
                  "msgctxt \"a:1\"\nmsgid \"x\xE2\x96\xBDy\"\nmsgstr \"X Y\"\n\n"
                  "msgctxt \"a:2\"\nmsgid \"x\xE2\x96\xBDy\"\nmsgstr \"X\xE2\x96\xBD Y\"\n");
    translate::Translation translation;
    std::string why;
    ASSERT_TRUE(translation.Load({dir / "en.po", "en"}, &why)) << why;
    bool report = false;
    // FindPage sets report only on the first lookup of a mismatched page, and it gives nullptr so
    // that the original is shown.
    EXPECT_EQ(translation.FindPage("a:1", "x\xE2\x96\xBDy", &report), nullptr);
    EXPECT_TRUE(report);
    EXPECT_EQ(translation.FindPage("a:1", "x\xE2\x96\xBDy", &report), nullptr);
    EXPECT_FALSE(report) << "said once";
    ASSERT_NE(translation.FindPage("a:2", "x\xE2\x96\xBDy", &report), nullptr);
    // With showing off, even a matching page is not given.
    translation.SetShown(false);
    EXPECT_EQ(translation.FindPage("a:2", "x\xE2\x96\xBDy", &report), nullptr) << "switched off";
    EXPECT_EQ(translation.FontFamily(), "Liberation Sans");
}

}  // namespace
