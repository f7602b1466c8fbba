/*
 * Tests for app::ParseOptions and app::UsageText, each case filling a fresh Options and an error
 * string. The parser takes the engine's own "--" options and their values out of the argument
 * list. It joins the words left over, in order and separated by spaces, into gameCommandLine.
 * Refused input makes ParseOptions return false with a non-empty error. The usage text's first
 * line must name every option that its description lines describe.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Options.h"

namespace {
using app::Options;

TEST(Options, EngineOptionsAreTakenOutOfTheGameCommandLine) {
    Options o;
    std::string error;
    // Each value is taken whole after its option, so "/tmp/my-full-game" and the save folder with
    // a space stay values even though they contain "-full". Only the two bare game words reach the
    // game line.
    ASSERT_TRUE(app::ParseOptions(
        {"--game", "/tmp/my-full-game", "-window", "--headless", "--frames", "60", "--frame-ms",
         "16", "--log-stderr", "-low_movie", "--save-dir", "/home/p/-full saves"},
        &o, &error))
        << error;
    EXPECT_EQ(o.gameDir, "/tmp/my-full-game");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.logStderr);
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.frameMs, 16u);
    EXPECT_EQ(o.saveDir, "/home/p/-full saves");
    // The folder names hold "-full" but are not part of the game's line.
    EXPECT_EQ(o.gameCommandLine, "-window -low_movie");
}

TEST(Options, TestHooksAreEngineOptions) {
    Options o;
    std::string error;
    // --screenshot can repeat, each adding a (frame, file) pair in argument order. --audio-dump is
    // accepted here because --frame-ms is given too.
    ASSERT_TRUE(
        app::ParseOptions({"--input", "in-full.txt", "--screenshot", "3:a:b.png", "-full",
                           "--record", "rec-window.txt", "--screenshot", "3:c.png",
                           "--integer-scale", "--frame-ms", "16", "--audio-dump", "mix-full.wav"},
                          &o, &error))
        << error;
    EXPECT_EQ(o.inputFile, "in-full.txt");
    EXPECT_EQ(o.recordFile, "rec-window.txt");
    EXPECT_TRUE(o.integerScale);
    EXPECT_EQ(o.audioDump, "mix-full.wav");
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0], std::make_pair(3, std::string("a:b.png")))
        << "split at the first colon";
    EXPECT_EQ(o.screenshots[1], std::make_pair(3, std::string("c.png")));
    EXPECT_EQ(o.gameCommandLine, "-full");
}

TEST(Options, SlotRequestsKeepTheirOrder) {
    Options o;
    std::string error;
    // Each "N:FRAME" value becomes one slot request, with save set by the option it came from.
    // Requests of both kinds share one list in argument order.
    ASSERT_TRUE(app::ParseOptions({"--save-slot", "19:40", "--load-slot", "0:7"}, &o, &error))
        << error;
    ASSERT_EQ(o.slotRequests.size(), 2u);
    EXPECT_EQ(o.slotRequests[0].slot, 19);
    EXPECT_EQ(o.slotRequests[0].frame, 40);
    EXPECT_TRUE(o.slotRequests[0].save);
    EXPECT_EQ(o.slotRequests[1].slot, 0);
    EXPECT_EQ(o.slotRequests[1].frame, 7);
    EXPECT_FALSE(o.slotRequests[1].save);
}

TEST(Options, BadValuesAreRefused) {
    // Each list must fail on its own. Refused are a missing value, a zero or non-numeric frame
    // count, and a negative or suffixed frame length. So are an unknown option, a screenshot whose
    // frame is below 1, missing, or has no file name, a slot outside 0..19, a load at frame 0 or
    // with no frame, and an empty save folder.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--frame-ms", "-5"},
        {"--frame-ms", "16x"},
        {"--game"},
        {"--no-such-option"},
        {"--input"},
        {"--record"},
        {"--screenshot", "shot.png"},
        {"--screenshot", "0:shot.png"},
        {"--screenshot", "5:"},
        {"--screenshot", "x:shot.png"},
        {"--audio-dump"},
        {"--audio-dump", "mix.wav"},  // only a run on the virtual clock has a dump
        {"--save-slot", "20:5"},      // slots are 0..19
        {"--save-slot", "-1:5"},
        {"--load-slot", "3:0"},
        {"--load-slot", "3"},
        {"--load-slot", "x:4"},
        {"--save-dir"},
        {"--save-dir", ""},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, OwnOptionNamesNeverHoldTheGameOptions) {
    std::string usage = app::UsageText();
    // For each engine option name, checks that no game word such as "-window" occurs anywhere
    // inside it.
    for (const char* own :
         {"--game", "--headless", "--frames", "--frame-ms", "--log-stderr", "--help", "--version",
          "--input", "--record", "--screenshot", "--integer-scale", "--audio-dump", "--save-dir"})
        for (const char* game : {"-window", "-full", "-low_movie"})
            EXPECT_EQ(std::string(own).find(game), std::string::npos) << own << " holds " << game;
}

// "advplay DIR": a plain argument naming a folder is the game folder while
// none is given; anything else stays on the game's command line.
TEST(Options, APlainFolderArgumentIsTheGameFolder) {
    // The temporary folder exists, which the folder cases need. The fifth case names a path under
    // it that does not exist, so that word stays on the game line.
    const testsupport::TempDir dir;
    const std::string folder = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string gameDir;
        std::string gameLine;
    };
    // With --game already set, the folder is only a game word. In the last case --start takes
    // "prologue" as its script, which leaves the folder to become gameDir.
    const Case cases[] = {
        {{folder}, folder, ""},
        {{folder, "-window"}, folder, "-window"},
        {{"-full", folder}, folder, "-full"},
        {{"--game", "/elsewhere", folder}, "/elsewhere", folder},
        {{folder + "/no-such-folder"}, "", folder + "/no-such-folder"},
        {{"--start", "prologue", folder}, folder, ""},  // after the script's name
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        ASSERT_TRUE(app::ParseOptions(c.args, &o, &error)) << error;
        EXPECT_EQ(o.gameDir, c.gameDir) << c.args.back();
        EXPECT_EQ(o.gameCommandLine, c.gameLine) << c.args.back();
    }
}

// The usage line at the top lists every option the text below describes.
TEST(Options, TheUsageLineListsEveryDescribedOption) {
    const std::string usage = app::UsageText();
    // Description lines begin with a newline and two spaces before "--". Everything before the
    // first such line counts as the usage line.
    const std::size_t descriptions = usage.find("\n  --");
    ASSERT_NE(descriptions, std::string::npos);
    const std::string line = usage.substr(0, descriptions);
    int described = 0;
    for (std::size_t at = usage.find("\n  --", descriptions); at != std::string::npos;
         at = usage.find("\n  --", at + 1)) {
        // "--save-slot N:FRAME, --load-slot N:FRAME  after ..." names two.
        const std::size_t end = usage.find('\n', at + 1);
        // at + 3 skips the newline and the two spaces, so entry starts at the option's name and
        // runs to the end of its line.
        const std::string entry = usage.substr(at + 3, end - at - 3);
        std::size_t name = 0;
        for (;;) {
            // A name ends at the first space or comma. The usage line must show it right after an
            // opening bracket, as in "[--frames".
            const std::string option = entry.substr(name, entry.find_first_of(" ,", name) - name);
            EXPECT_NE(line.find("[" + option), std::string::npos) << option;
            ++described;
            const std::size_t next = entry.find(", --", name);
            if (next == std::string::npos) break;
            // next + 2 steps over ", " and lands on the following "--" name in the same entry.
            name = next + 2;
        }
    }
    // At least 20 names must have been checked, so a usage text with few or no description lines
    // cannot pass the loop above unnoticed.
    EXPECT_GE(described, 20);
}

}  // namespace

// "--start" takes an optional script name: a following word that is not an
// option is the name, anything starting with "-" is left to the others.
TEST(Options, StartTakesAnOptionalScriptName) {
    struct Case {
        std::vector<std::string> args;
        bool start;
        std::string script;
        std::string gameLine;
    };
    // Without --start, start stays false and startScript stays "startup". A "-window" after
    // --start goes to the game line. A "--headless" after it is parsed as an engine option. Both
    // leave the default name.
    const Case cases[] = {
        {{"--headless"}, false, "startup", ""},
        {{"--start"}, true, "startup", ""},
        {{"--start", "-window"}, true, "startup", "-window"},
        {{"--start", "--headless"}, true, "startup", ""},
        {{"--start", "chapter2", "-full"}, true, "chapter2", "-full"},
        {{"--start", "sub/part"}, true, "sub/part", ""},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        ASSERT_TRUE(app::ParseOptions(c.args, &o, &error)) << error;
        EXPECT_EQ(o.start, c.start) << c.args[0];
        EXPECT_EQ(o.startScript, c.script);
        EXPECT_EQ(o.gameCommandLine, c.gameLine);
    }
    // Absolute names and names that climb out with "..", as in these three, are refused, and the
    // error mentions --start.
    for (const char* bad : {"../x", "/etc/x", "a/../../b"}) {
        Options o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions({"--start", bad}, &o, &error)) << bad;
        EXPECT_NE(error.find("--start"), std::string::npos);
    }
}
