/*
 * Tests how save::TrackList reads title-and-file lines from Shift-JIS script text and what it
 * writes to the shared app::gLog. Each text test goes through Tracks, which clears the log, seeds
 * the list with a left-over entry and loads from an in-memory reader. A result without that entry
 * therefore shows that Load replaced the list. Joined and Logged flatten the list and the log to
 * UTF-8 strings for comparison. Tests clear the log at their end because it is global and later
 * tests read it.
 */
#include "save/TrackList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "script/ScriptReader.h"

namespace {

// Converts each logged line from Shift-JIS to UTF-8 and drops one trailing newline, so
// expectations can be written as plain UTF-8 literals without the line end.
std::vector<std::string> Logged() {
    std::vector<std::string> lines;
    for (const std::string& line : app::gLog.Lines()) {
        std::string utf8 = platform::Utf8(line);
        if (!utf8.empty() && utf8.back() == '\n') utf8.pop_back();
        lines.push_back(std::move(utf8));
    }
    return lines;
}

// The list read from UTF-8 text stored as Shift-JIS; the log holds only
// what the reading said.
save::TrackList Tracks(const std::string& text) {
    app::gLog.Clear();
    save::TrackList list;
    // A track that must disappear: a Load that appended instead of replacing would leave it at the
    // front of every result.
    list.tracks.push_back({"left over", "old.ogg"});
    ScriptReader reader;
    // If the bytes cannot be opened, Load is never called and the seeded entry stays, so the
    // result reads "left over=old.ogg;".
    if (reader.OpenBytes("CONFIG\\SOUNDMODE.TXT", platform::Sjis(text))) list.Load(reader);
    return list;
}

// Flattens the list to "title=file;" pairs with UTF-8 titles, so order and empty fields all show
// in one string; an empty title gives "=file;".
std::string Joined(const save::TrackList& list) {
    std::string text;
    for (const save::TrackList::Track& t : list.tracks)
        text += platform::Utf8(t.title) + "=" + t.file + ";";
    return text;
}

TEST(TrackListTest, LinesOfTitleAndFileInFileOrder) {
    // Blank and comment lines are skipped; "EOF" ends the list; a full-width
    // blank stays inside the title.
    const save::TrackList list = Tracks(
        "// the sound mode's music\r\n\r\n街の午後,town.ogg\r\n海辺　夕暮れ,seaside.ogg\r\n"
        "EOF\r\nafter,end.ogg\r\n");
    EXPECT_EQ(Joined(list), "街の午後=town.ogg;海辺　夕暮れ=seaside.ogg;");
    // Only the count line is logged, and it counts two: the line after EOF is neither read nor
    // counted.
    EXPECT_EQ(Logged(), std::vector<std::string>{"[ : 0] サウンドモード 全BGM数 2曲"});
}

TEST(TrackListTest, LinesOfAnotherShapeAreLoggedAndSkipped) {
    struct Case {
        std::string line;
        std::string tracks;  // with the line "last,last.ogg" after it
        int skipped;
    };
    const Case cases[] = {
        {"title,track.ogg", "title=track.ogg;last=last.ogg;", 0},
        {"title", "last=last.ogg;", 1},                  // no file
        {"title,", "last=last.ogg;", 1},                 // an empty file name
        {",track.ogg", "=track.ogg;last=last.ogg;", 0},  // an empty title still plays
        {"a,b.ogg,c.ogg", "last=last.ogg;", 1},          // three parts
        // A blank ends a token: "two" alone, then "words,x.ogg".
        {"two words,x.ogg", "words=x.ogg;last=last.ogg;", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const save::TrackList list = Tracks(c.line + "\r\nlast,last.ogg\r\n");
        EXPECT_EQ(Joined(list), c.tracks);
        const std::vector<std::string> log = Logged();
        // Each skipped line adds one log line ahead of the count line, so a skip message, when
        // present, is log[0].
        ASSERT_EQ(log.size(), static_cast<std::size_t>(c.skipped) + 1);
        if (c.skipped > 0) {
            EXPECT_NE(log[0].find("is not a title and a file name; skipped"), std::string::npos)
                << log[0];
        }
    }
    app::gLog.Clear();
}

TEST(TrackListTest, TwentyTracksAreKeptAndTheRestNamedOnce) {
    std::string text;
    // Builds 25 lines, t0,f0 through t24,f24; keeping only the first kMaxTracks makes f19 the last
    // file.
    for (int i = 0; i < 25; ++i)
        text += "t" + std::to_string(i) + ",f" + std::to_string(i) + "\r\n";
    const save::TrackList list = Tracks(text);
    ASSERT_EQ(list.tracks.size(), save::TrackList::kMaxTracks);
    EXPECT_EQ(list.tracks.back().file, "f19");
    const std::vector<std::string> log = Logged();
    // The overflow is logged once rather than once per dropped line, followed by the count line
    // showing 20.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("more than 20 tracks; the rest are left out"), std::string::npos);
    EXPECT_EQ(log[1], "[ : 0] サウンドモード 全BGM数 20曲");
    app::gLog.Clear();
}

TEST(TrackListTest, MissingFileIsLoggedAndLeavesTheListEmpty) {
    app::gLog.Clear();
    PackArchive empty;
    save::TrackList list;
    list.tracks.push_back({"left over", "old.ogg"});
    // An archive holding nothing cannot supply CONFIG\SOUNDMODE.TXT; the seeded track must still
    // be gone afterwards, so a failed read leaves an empty list rather than the old one.
    list.Read(&empty);
    EXPECT_TRUE(list.tracks.empty());
    EXPECT_EQ(Logged(),
              std::vector<std::string>{
                  "[ : 0] コンフィグファイル CONFIG\\SOUNDMODE.TXT の読み込みに失敗しました"});
    app::gLog.Clear();
}

}  // namespace
