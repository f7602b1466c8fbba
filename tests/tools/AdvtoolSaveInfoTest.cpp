// "advtool save-info": a saved game's fields as text, and the wrong fields
// of a damaged one named by offset.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "script/TextRecords.h"

namespace {

// The save file is the struct's memory image, padding included, so its size is
// sizeof(text::SceneSnapshot).
std::string Bytes(const text::SceneSnapshot& r) {
    std::string bytes(sizeof r, '\0');
    std::memcpy(bytes.data(), &r, sizeof r);
    return bytes;
}

// Sets one value in each kind of field that save-info prints; the printed version of 1000 comes
// from the struct's defaults, since it is not set here.
text::SceneSnapshot Sample() {
    text::SceneSnapshot r;
    text::CopyField(&r.scriptName, "SCP\\day1.scp");
    r.position = 42;
    text::CopyField(&r.bgNames[1], "sea.png");
    r.bgCurrent = 1;
    text::CopyField(&r.musicName, "bgm01.ogg");
    r.musicPlaying = 1;
    text::CopyField(&r.comment, "\x8A\x43\x95\xD3");  // "海辺" in Shift-JIS
    r.scriptVars[7] = 5;
    r.animeSteps.tag = text::AnimeStepsRecord::kTag;
    r.animeSteps.step = 1;
    // The printed list stops at -1, so the 3 after it never shows, and the wait paired with -1,
    // never set, prints as 0ms.
    r.animeSteps.patterns = {0, 1, -1, 3};
    r.animeSteps.waits = {2000, 60};
    return r;
}

TEST(AdvtoolSaveInfoTest, PrintsTheFieldsOfASavedGame) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "0.dat", Bytes(Sample()));
    const auto r = testsupport::RunProcess(ADVTOOL_EXE, {"save-info", (dir / "0.dat").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"version: 1000\n", "script: SCP\\day1.scp\n", "position: 42\n", "background 1: sea.png\n",
          "background channel: 1\n", "music: bgm01.ogg (playing 1, loop 0)\n",
          "comment: \xE6\xB5\xB7\xE8\xBE\xBA\n", "variables: $[7]=5\n",
          "animation steps: step 1, paused 0: 0/2000ms 1/60ms -1/0ms\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // A sound file gives no "wrong:" line at all.
    EXPECT_EQ(r.out.find("wrong:"), std::string::npos) << r.out;
}

TEST(AdvtoolSaveInfoTest, NamesTheWrongFieldsOfADamagedFile) {
    text::SceneSnapshot damaged = Sample();
    // 3 lies outside the two background channels 0..1, and the comment is filled to its end with
    // 'x'. Each fault is reported by its byte offset in the file, 704 and 6137.
    damaged.bgCurrent = 3;
    damaged.comment.fill('x');
    text::SceneSnapshot oldVersion = Sample();
    oldVersion.version = 999;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> wrong;
    } cases[] = {
        {"two wrong fields",
         Bytes(damaged),
         {"wrong: 704 background channel: 3 is outside 0..1", "wrong: 6137 comment"}},
        {"another version", Bytes(oldVersion), {"wrong: 0 version: 999, not 1000"}},
        {"cut short", Bytes(Sample()).substr(0, 100), {"wrong: size: 100 bytes, not 6640"}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(dir / "5.dat", c.bytes);
        const auto r =
            testsupport::RunProcess(ADVTOOL_EXE, {"save-info", (dir / "5.dat").string()});
        EXPECT_EQ(r.exitCode, 1);
        for (const std::string& line : c.wrong)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        EXPECT_NE(r.err.find("is not a usable saved game"), std::string::npos) << r.err;
    }
    const auto missing =
        testsupport::RunProcess(ADVTOOL_EXE, {"save-info", (dir / "none.dat").string()});
    EXPECT_EQ(missing.exitCode, 1);
    // A sparse file of 64 GB is refused by its size, unread.
    std::filesystem::resize_file(dir / "5.dat", std::uintmax_t{64} << 30);
    const auto huge = testsupport::RunProcess(ADVTOOL_EXE, {"save-info", (dir / "5.dat").string()});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.err.find("size: 68719476736 bytes, not 6640"), std::string::npos) << huge.err;
}

}  // namespace
