// The mapping file of the game pads: good lines go to SDL, bad lines are
// named with their number and reason, and the rest of the file still counts.
#include <gtest/gtest.h>

#include "platform/Gamepads.h"

namespace {

TEST(PadMappings, BadLinesAreNamedGoodOnesKept) {
    const std::string good =
        "03000000de280000ff11000001000000,Test Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,";
    const std::string text = "# pads\r\n" + good + "\r\n\r\n" +
                             "garbage\n"
                             "0300zz00de280000ff11000001000000,Bad Hex,a:b0,\n"
                             "03000000de280000ff11000001000000\n"
                             "03000000de280000ff11000001000000,,a:b0\n"
                             "03000000de280000ff11000001000000,No Fields,\n"
                             "03000000de280000ff11000001000000,Broken,a:b0,b,\n"
                             "03000000de280000ff11000001000000,Empty Value,a:\n"
                             "xinput,XInput Pad,a:b0\n";
    // The second argument is the label placed before each line number in a problem.
    const platform::PadMappingLines lines = platform::CheckPadMappings(text, "db.txt");
    // Only the full mapping and the 'xinput' line survive, so the first field may also be the word
    // xinput.
    ASSERT_EQ(lines.good.size(), 2u);
    EXPECT_EQ(lines.good[0], good) << "the carriage return is trimmed";
    EXPECT_EQ(lines.good[1], "xinput,XInput Pad,a:b0");
    const char* expected[] = {
        "db.txt:4: a mapping starts with a GUID", "db.txt:5: a mapping starts with a GUID",
        "db.txt:6: a mapping starts with a GUID", "db.txt:7: the GUID needs a pad name",
        "db.txt:8: the mapping binds nothing",    "db.txt:9: 'b' is not FIELD:VALUE",
        "db.txt:10: 'a:' is not FIELD:VALUE"};
    ASSERT_EQ(lines.problems.size(), std::size(expected));
    // rfind at position 0 tests for a prefix, so a reason may carry more text after the expected
    // words.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(lines.problems[i].rfind(expected[i], 0), 0u) << lines.problems[i];
}

}  // namespace
