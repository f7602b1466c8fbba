// The story as text lines (--text-out) from the real engine: each page, the
// choice's rows, the row chosen and each screen change, in order, as the
// player sees them; a FIFO nobody reads never holds the game up.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"

namespace {

// Frame 1 starts the story, frame 2 runs the first page; clicks beside the
// choice rows pass its two sections, then the keys pick the second row.
const std::string kScript =
    "@text,0 { 一ページ目。▽続き。 }\r\n"                                 // 1
    "@select {\r\n"                                                       // 2
    "一つ目,*a\r\n"                                                       // 3
    "二つ目,*b\r\n"                                                       // 4
    "}\r\n"                                                               // 5
    "a:\r\n@wait 100000\r\n"                                              // 6, 7
    "b:\r\n@def_text { 1 ミカ 0FFF on }\r\n@text,1 { 二ページ目。 }\r\n"  // 8, 9, 10
    "@wait 100000\r\n";

TEST(TextOutE2E, PagesChoicesTheRowChosenAndScreensGoOutInOrder) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kScript);
    game.Build();
    // The first row has a translation: the stream says what the player sees.
    game.WriteFile("translations/en.po",
                   "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                   "msgctxt \"SCP/startup.scp:3\"\nmsgid \"一つ目\"\nmsgstr \"The first way\"\n");
    const std::string out = (game.dir() / "lines.txt").string();
    const std::string input =
        "6 click 10 10\n10 click 10 10\n14 click 10 10\n18 click 10 10\n"
        "26 key Down\n28 key Return\n";
    const auto r = game.Run({"--frame-ms", "16", "--frames", "50", "--lang", "en", "--text-out",
                             out, "--input", game.WriteFile("input.txt", input).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::ReadFile(out),
              "screen\tstory\n"
              "page\t\t一ページ目。▽続き。\n"
              "choices\tThe first way\t二つ目\n"
              "chosen\t1\t二つ目\n"
              "page\tミカ\t二ページ目。\n");
}

TEST(TextOutE2E, AFifoThatNobodyReadsNeverHoldsTheGameUp) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kScript);
    game.Build();
    const std::string fifo = (game.dir() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto r = game.Run({"--frame-ms", "16", "--frames", "30", "--text-out", fifo}, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int said = 0;
    for (const std::string& line : LogLines(r.err))
        said += line.find("nobody reads it; lines are dropped") != std::string::npos;
    EXPECT_EQ(said, 1) << r.err;
}

TEST(TextOutE2E, AStreamThatCannotBeWrittenStopsTheRunAtOnce) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kScript);
    game.Build();
    const auto r = game.Run({"--frames", "5", "--text-out", game.dir().string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot write the text stream"), std::string::npos) << r.err;
}

}  // namespace

TEST(TextOutE2E, TheCKeySwitchesClipboardVoicingAndPagesGoToTheClipboard) {
    GameFixture game;
    game.AddText("system", "SCP\\startup.scp", kScript);
    game.Build();
    const std::string input = "4 key C\n6 click 10 10\n10 click 10 10\n30 key C\n";
    const auto r = game.Run({"--frame-ms", "16", "--frames", "34", "--input",
                             game.WriteFile("input.txt", input).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> said;
    for (const std::string& line : LogLines(r.err)) {
        if (line.find("clipboard voicing") != std::string::npos ||
            line.find("clipboard cannot") != std::string::npos)
            said.push_back(line.substr(line.find("clipboard")));
    }
    // The page on show, the choice and each page after it go to SDL's
    // clipboard without a failure to report (what it then holds is the
    // clipboard test's).
    EXPECT_EQ(said, (std::vector<std::string>{"clipboard voicing on", "clipboard voicing off"}));
}
