#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The built game folder holds the English translation beside its packages,
// and the translation covers every text of the packed scripts, lists and
// engine as they are now: a script changed without its translation fails
// here.
TEST(DemoTranslation, TheGameFolderHoldsACompleteEnglishTranslation) {
    const fs::path game = ADVPLAY_DEMO_GAME;
    const fs::path po = game / "translations" / "en.po";
    ASSERT_TRUE(fs::is_regular_file(po)) << po;
    const auto r = testsupport::RunProcess(
        ADVTOOL_EXE, {"translate", "check", game.string(), po.string(), "--werror"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
