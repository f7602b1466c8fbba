// The scene record a page takes: every field lands at its offset of the
// saved record's bytes, the runs that must stay zero stay zero, and each
// history page keeps the scene as it stood at that page.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "script/TextRecords.h"

#include "ScriptLogHelpers.h"

namespace {

using namespace scripttest;
using Bytes = std::array<std::uint8_t, sizeof(text::SceneSnapshot)>;

// The snapshot's memory layout is the saved record's layout, so its raw bytes can be checked at
// fixed offsets.
Bytes BytesOf(const text::SceneSnapshot& record) {
    Bytes bytes;
    std::memcpy(bytes.data(), &record, bytes.size());
    return bytes;
}

// Reads four bytes as a little-endian signed value; the top byte is shifted as unsigned so that
// the shift into bit 31 is defined.
std::int32_t Int32At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 |
                                     bytes[offset + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

// Stops at the first zero byte or after size bytes, then converts the Shift-JIS bytes to UTF-8.
std::string TextAt(const Bytes& bytes, std::size_t offset, std::size_t size) {
    std::string text;
    for (std::size_t i = offset; i < offset + size && bytes[i] != 0; ++i)
        text += static_cast<char>(bytes[i]);
    return platform::Utf8(text);
}

class SceneRecordTest : public ::testing::Test {
  protected:
    void SetUp() override { app::gLog.Clear(); }
    void TearDown() override { app::gLog.Clear(); }

    void Load(const std::string& utf8Script) {
        // Each Load starts a new game object, so the scene fields set afterwards are the only ones
        // not at their defaults.
        adv_ = std::make_unique<CADV>();
        ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\rec.scp", platform::Sjis(utf8Script)));
    }
    void NextPage() {
        // Setting the state to 0 first lets a call that follows a page go on, as when the player
        // advances.
        adv_->AdvState = 0;
        adv_->RunScript();
    }

    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::unique_ptr<CADV> adv_;
};

TEST_F(SceneRecordTest, EveryFieldLandsAtItsOffset) {
    Load(Lines({
        "@def_text {",
        "  2 ミカ F00F on",
        "}",
        "@rollback_on",
        "@SET_COMMENT 海辺の夕方",
        "@text,2 { あ }",
    }));
    SceneState& scene = adv_->Scene;
    std::strcpy(scene.bgNames[1], "sea.png");
    std::strcpy(scene.chrNames[2][1], "mika_b1.png");  // slot C, channel 1
    scene.bg.current = 1;
    scene.chr[2].current = 1;
    scene.chr[2].position = 4;
    scene.chr[2].visible = true;
    scene.chr[1].channels[0].tiles[0].alpha[0] = 77;  // slot B, channel 0
    scene.anime.active = true;
    scene.anime.step = 3;
    scene.anime.paused = true;
    scene.anime.steps[3] = {2, 90};
    scene.anime.steps[4] = {-1, 0};
    adv_->Effects.raster.background = true;
    adv_->Effects.raster.allLayers = true;
    adv_->TextWindowOn = true;
    adv_->Movie.SetName("f1add.mpg");
    adv_->FavourVars[5] = -3;
    adv_->ScriptVars[100] = 123456;
    // The first call stops at "@SET_COMMENT". The second reaches the page, which takes the
    // snapshot and leaves state 1.
    NextPage();  // "@SET_COMMENT" ends its turn
    NextPage();
    ASSERT_EQ(adv_->AdvState, 1);

    const Bytes b = BytesOf(adv_->SceneRecord);
    EXPECT_EQ(Int32At(b, 0), 1000);
    EXPECT_EQ(TextAt(b, 4, 64), "SCP\\rec.scp");
    EXPECT_EQ(Int32At(b, 68), adv_->History.At(0).scene.position);
    // The character names are 64 bytes each, two channels per slot, starting at 72. Slot C channel
    // 1 is index 2 * 2 + 1 = 5, at offset 72 + 320 = 392.
    EXPECT_EQ(TextAt(b, 72 + 5 * 64, 64), "mika_b1.png");
    EXPECT_EQ(Int32At(b, 456 + 8), 1);
    // The same slot-and-channel index applies: slot B channel 0 is index 2. Index 0, slot A, keeps
    // its default value of 255.
    EXPECT_EQ(Int32At(b, 468 + 2 * 4), 77);
    EXPECT_EQ(Int32At(b, 468), 255);
    EXPECT_EQ(Int32At(b, 492 + 8), 4);
    EXPECT_EQ(b[504 + 2], 1);
    EXPECT_EQ(b[504], 0);
    EXPECT_EQ(b[507], 1);
    EXPECT_EQ(b[508], 1);
    // Background names are 64 bytes each from 509, so bgNames[1] starts at 573.
    EXPECT_EQ(TextAt(b, 509 + 64, 64), "sea.png");
    EXPECT_EQ(Int32At(b, 704), 1);
    EXPECT_EQ(b[709], 1);
    // The "@def_text" entries are 22 bytes each from 3240: a 16-byte name and, at +18, the
    // little-endian colour F00F.
    EXPECT_EQ(TextAt(b, 3240 + 2 * 22, 16), "ミカ");
    EXPECT_EQ(b[3240 + 2 * 22 + 18] | b[3240 + 2 * 22 + 19] << 8, 0xF00F);
    EXPECT_EQ(b[6056], 1);
    EXPECT_EQ(TextAt(b, 6058, 78), "f1add.mpg");
    EXPECT_EQ(b[6136], 1);
    EXPECT_EQ(TextAt(b, 6137, 63), "海辺の夕方");
    // FavourVars[5] is at 6200 + 5 * 4, and ScriptVars[100] is at 6236 + 100 * 4.
    EXPECT_EQ(Int32At(b, 6200 + 20), -3);
    EXPECT_EQ(Int32At(b, 6236 + 400), 123456);
    // The animation's steps at the start of the reserved run, after their tag.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[712]), 4), "ANI1");
    EXPECT_EQ(Int32At(b, 716), 3);
    EXPECT_EQ(b[720], 1);
    EXPECT_EQ(Int32At(b, 724 + 3 * 4), 2);
    EXPECT_EQ(Int32At(b, 724 + 4 * 4), -1);
    EXPECT_EQ(Int32At(b, 852 + 3 * 4), 90);

    // The runs the layout keeps zero, and the bytes after each text's
    // terminator.
    const std::vector<std::pair<std::size_t, std::size_t>> zeroRuns = {
        {637, 67}, {708, 1},  {710, 2},   {721, 3},           {980, 1625},    {3133, 35},
        {3234, 6}, {6057, 1}, {6224, 12}, {509 + 64 + 8, 56}, {6058 + 10, 68}};
    for (const auto& [offset, size] : zeroRuns)
        for (std::size_t i = offset; i < offset + size; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST_F(SceneRecordTest, EachHistoryPageKeepsTheSceneOfItsOwnPage) {
    Load(Lines({"@text,0 { 一 }", "@text,0 { 二 }"}));
    NextPage();
    // These changes fall between the two pages, so only the second snapshot may show them.
    std::strcpy(adv_->Scene.bgNames[0], "later.png");
    adv_->Effects.raster.background = true;
    adv_->ScriptVars[0] = 9;
    NextPage();
    ASSERT_EQ(adv_->History.Count(), 2);
    const text::SceneSnapshot& first = adv_->History.At(0).scene;
    const text::SceneSnapshot& second = adv_->History.At(1).scene;
    EXPECT_EQ(text::FieldText(first.bgNames[0]), "");
    EXPECT_EQ(first.bgRaster, 0);
    EXPECT_EQ(first.scriptVars[0], 0);
    EXPECT_EQ(text::FieldText(second.bgNames[0]), "later.png");
    EXPECT_EQ(second.bgRaster, 1);
    EXPECT_EQ(second.scriptVars[0], 9);
    EXPECT_LT(first.position, second.position);
    // SceneRecord is byte-identical to the newest page's snapshot.
    EXPECT_EQ(BytesOf(second), BytesOf(adv_->SceneRecord));
}

// Rolling back to a page (the same restore as a load) puts the scene, the
// variables and the flags of that page back, reopens the script and sets it
// onto the page's command; the history starts again.
TEST_F(SceneRecordTest, RestoreReturnsToThePageAndItsScene) {
    const std::string script = Lines(
        {"@rollback_on", "@text,0 { 一 }", "@rollback_off", "@text,0 { 二 }", "@text,0 { 三 }"});
    PackWriter writer;
    std::string error;
    const std::string bytes = platform::Sjis(script);
    ASSERT_TRUE(writer.Add("SCP\\rec.scp", {bytes.begin(), bytes.end()}, &error)) << error;
    ASSERT_TRUE(writer.WriteFile(dir_ / "system.pkd", &error)) << error;
    // The restore reopens the script from the global package, so it must hold the same bytes that
    // Load used.
    ASSERT_TRUE(gSystemPack.Open((dir_ / "system.pkd").string()));
    Load(script);
    adv_->Scene.chr[1].position = 4;
    adv_->Scene.chr[1].visible = true;
    NextPage();
    adv_->ScriptVars[3] = 8;
    adv_->FavourVars[0] = 2;
    adv_->Effects.raster.allLayers = true;
    adv_->Scene.chr[1].position = 0;
    adv_->Scene.chr[1].visible = false;
    // A running slide and the busy flag must both be cleared by the restore.
    adv_->Scene.chr[1].slide.duration = 500;
    adv_->Busy = true;
    NextPage();
    ASSERT_EQ(adv_->History.Count(), 2);
    // "@rollback_off" ran between the pages, and the restore puts back page 0's true value.
    EXPECT_FALSE(adv_->RollbackEnabled);

    ASSERT_TRUE(adv_->RestoreHistoryPage(0));
    EXPECT_EQ(adv_->ScriptVars[3], 0);
    EXPECT_EQ(adv_->FavourVars[0], 0);
    EXPECT_FALSE(adv_->Effects.raster.allLayers);
    EXPECT_EQ(adv_->Scene.chr[1].position, 4);
    EXPECT_TRUE(adv_->Scene.chr[1].visible);
    EXPECT_EQ(adv_->Scene.chr[1].slide.duration, 0);
    EXPECT_FALSE(adv_->Busy);
    EXPECT_TRUE(adv_->RollbackEnabled);
    EXPECT_EQ(adv_->History.Count(), 0);
    EXPECT_EQ(adv_->AdvState, 0);
    // The next turn shows the first page again from its first character.
    NextPage();
    EXPECT_EQ(platform::Utf8(adv_->TextBox.Line(0)), "一");
    EXPECT_FALSE(adv_->RestoreHistoryPage(1));  // the history was cleared
    // The global package is reset so that later tests do not find this script.
    gSystemPack = PackArchive();
}

}  // namespace
