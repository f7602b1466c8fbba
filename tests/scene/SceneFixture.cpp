/*
 * Builds the picture packages and the game object that the scene tests run against, and drives
 * that object one frame at a time. SetUp writes three package files of generated pictures into a
 * temporary directory, opens them through the global packs and creates a CADV attached to the
 * render device. Run feeds a single script line to the handler that the command table finds for
 * its first word. Step moves the virtual clock, sets the frame time and draws the background and
 * character layers. The other helpers build on Run and Step.
 */
#include "SceneFixture.h"

#include "app/Log.h"
#include "platform/Clock.h"
#include "resource/PackArchive.h"
#include "resource/PackWriter.h"
#include "resource/PngWriter.h"
#include "script/CommandTable.h"

// Gives back an empty vector when encoding fails, so a bad picture shows up as an empty package
// entry rather than an error here.
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height,
                                        const std::vector<std::uint8_t>& rgba) {
    return EncodePng(width, height, rgba.data(), PngSamples::Rgba)
        .value_or(std::vector<std::uint8_t>{});
}

// Alpha is always 255, red is x mod 256 and green is y mod 256. Blue is (x / 256) x 64 + (y / 256)
// x 16. For (300, 520) this gives red 44, green 8 and blue 64 + 32 = 96. At most, 3 x 64 + 2 x 16
// = 224, so blue never overflows.
std::uint32_t PatternPixel(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x & 0xFF) << 16 |
           static_cast<std::uint32_t>(y & 0xFF) << 8 |
           static_cast<std::uint32_t>((x >> 8) * 64 + (y >> 8) * 16);
}

namespace {

std::vector<std::uint8_t> Solid(int width, int height, std::uint32_t argb) {
    return EncodePng(width, height, [argb](int, int) { return argb; });
}

// The pixels outside the figure columns are 0, which is fully transparent black.
std::vector<std::uint8_t> Figure(std::uint32_t argb) {
    return EncodePng(
        512, 600, [argb](int x, int) { return x >= kFigureLeft && x < kFigureRight ? argb : 0u; });
}

void WritePack(const std::filesystem::path& path,
               std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries) {
    PackWriter writer;
    std::string error;
    // The entries are moved into the writer. A failed ASSERT returns only from this helper, with
    // the writer's error message attached.
    for (auto& [name, bytes] : entries)
        ASSERT_TRUE(writer.Add(name, std::move(bytes), &error)) << error;
    ASSERT_TRUE(writer.WriteFile(path, &error)) << error;
}

}  // namespace

void SceneFixture::SetUp() {
    RenderFixture::SetUp();
    // SetUp stops here if the render fixture's own set-up failed fatally, so nothing below runs on
    // a broken device.
    if (HasFatalFailure()) return;
    platform::UseVirtualClock(1);
    dir_ = std::make_unique<testsupport::TempDir>();
    WritePack(*dir_ / "bg.pkd", {{"BG\\red.png", Solid(800, 600, kRed)},
                                 {"BG\\blue.png", Solid(800, 600, kBlue)},
                                 {"BG\\white.png", Solid(800, 600, kWhite)},
                                 {"BG\\pattern.png", EncodePng(800, 600, PatternPixel)},
                                 {"BG\\small.png", Solid(100, 40, kRed)},
                                 {"BG\\" + std::string(70, 'x') + ".png", Solid(16, 16, kRed)}});
    WritePack(*dir_ / "system.pkd", {{"BG\\SYSTEMgreen.png", Solid(800, 600, kGreen)}});
    WritePack(*dir_ / "chr.pkd", {{"CHR\\girl.png", Figure(kGreen)},
                                  {"CHR\\boy.png", Figure(kBlue)},
                                  {"CHR\\redgirl.png", Figure(kRed)},
                                  {"CHR\\pattern.png", EncodePng(512, 600, PatternPixel)}});
    ASSERT_TRUE(gBgPack.Open((*dir_ / "bg.pkd").string()));
    ASSERT_TRUE(gSystemPack.Open((*dir_ / "system.pkd").string()));
    ASSERT_TRUE(gChrPack.Open((*dir_ / "chr.pkd").string()));

    adv_ = std::make_unique<CADV>();
    adv_->Attach(nullptr, &device_, nullptr);
    adv_->InitSceneLayers();
    adv_->ScreenMode = 2;
    // This sets the starting point, so the first Step measures its frame from the clock at the end
    // of set-up.
    adv_->FrameClock = platform::TimeGetTime();
}

void SceneFixture::TearDown() {
    adv_.reset();  // its textures go before the device
    RenderFixture::TearDown();
}

void SceneFixture::Run(std::string_view line) {
    // The reader is given the line with CRLF appended, as a script file named SCP\t.scp. The
    // handler then reads the rest of the arguments from it.
    ASSERT_TRUE(adv_->Reader.OpenBytes("SCP\\t.scp", std::string(line) + "\r\n"));
    const std::string word = adv_->Reader.ReadToken();
    // Through the interpreter's own table: the test runs the handler the
    // script would.
    const script::CommandEntry* found = script::FindCommand(word);
    ASSERT_NE(found, nullptr) << word;
    found->handler(*adv_, word);
}

void SceneFixture::Step(int ms, std::uint32_t clearArgb) {
    // The virtual clock moves one tick for each requested millisecond.
    for (int i = 0; i < ms; ++i) platform::AdvanceVirtualClock();
    adv_->FrameMs = ms;
    adv_->FrameClock = platform::TimeGetTime();
    // The picture is cleared before both layers are drawn, so anything not drawn this frame shows
    // as clearArgb.
    ClearTo(clearArgb);
    device_.BeginScene();
    adv_->DrawBackground();
    adv_->DrawCharacters();
}

void SceneFixture::StepAndCapture(int ms, std::uint32_t clearArgb) {
    Step(ms, clearArgb);
    Capture();
}

int SceneFixture::FramesUntilIdle(int ms, int max) {
    // Each frame is stepped before Busy is checked, so a command that ends at once returns 1,
    // never 0.
    for (int frame = 1; frame <= max; ++frame) {
        Step(ms);
        if (!adv_->Busy) return frame;
    }
    return -1;
}

bool SceneFixture::Logged(std::string_view text) {
    // This matches any part of any queued line, so a short text can match more lines than the one
    // intended.
    for (const std::string& line : app::gLog.Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void SceneFixture::ShowBackground(const std::string& name) {
    Run("@bg_load " + name);
    Run("@bg_change 0");
}

void SceneFixture::ShowCharacter(const std::string& slot, const std::string& name, int position) {
    Run("@chr_load " + slot + "," + name);
    Run("@chr_swap_screen " + slot);
    Run("@chr_setpos " + slot + "," + std::to_string(position));
    Run("@chr_show " + slot);
}
