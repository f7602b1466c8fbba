#include <gtest/gtest.h>

#include "app/Options.h"

namespace {
using app::Options;

TEST(Options, EngineOptionsAreTakenOutOfTheGameCommandLine) {
    Options o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions({"--game", "/tmp/my-full-game", "-window", "--headless", "--frames",
                                   "60", "--frame-ms", "16", "--log-stderr", "-low_movie"},
                                  &o, &error))
        << error;
    EXPECT_EQ(o.gameDir, "/tmp/my-full-game");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.logStderr);
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.frameMs, 16u);
    // The folder name holds "-full" but is not part of the game's line.
    EXPECT_EQ(o.gameCommandLine, "-window -low_movie");
}

TEST(Options, BadValuesAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--frame-ms", "-5"},
        {"--frame-ms", "16x"}, {"--game"}, {"--no-such-option"},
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
    for (const char* own : {"--game", "--headless", "--frames", "--frame-ms", "--log-stderr", "--help"})
        for (const char* game : {"-window", "-full", "-low_movie"})
            EXPECT_EQ(std::string(own).find(game), std::string::npos) << own << " holds " << game;
}

}  // namespace
