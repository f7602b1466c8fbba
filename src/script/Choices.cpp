// The choices of the story: "@select" puts up to four choices on screen,
// "@battle_select" a timed choice of up to four answers in a framed panel.
// The commands collect their block and end the turn; the story update then
// runs ChoiceHandler (AdvState 5) or BattleHandler (AdvState 50) every frame
// until the player decides, and the decision jumps to a label or opens a
// script (GoToTarget).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCommands.h"
#include "translate/Contexts.h"

namespace {

constexpr std::string_view kEof = "EOF";
constexpr int kKeyUp = 0xC8;
constexpr int kKeyDown = 0xD0;

// "@select" rows: 512 x 28 from the choice origin, spread by their count.
constexpr int kRowWidth = 512;
constexpr int kRowHeight = 28;
constexpr int kRowOffsets[script::kChoiceMax][script::kChoiceMax] = {
    {90}, {60, 120}, {30, 90, 150}, {0, 60, 120, 180}};
constexpr int kBoxOpacity = 192;
constexpr std::uint32_t kBoxBlue = 0x0040A0;

// "@battle_select" layout.
constexpr int kBattleLeft = 64, kBattleRight = 734;
constexpr int kBattleTop = 220, kBattleRowHeight = 32;
constexpr int kPanelX = 48, kPanelY = 172;
constexpr int kTimeCells = 30;
constexpr int kBeepFromCell = 21;

// Skips to the token "{", dropping whatever stands before it. False when the
// script ends first.
bool SkipToOpeningBrace(ScriptReader* reader) {
    for (std::string token = reader->ReadToken(); token != "{"; token = reader->ReadToken()) {
        if (token == kEof) return false;
    }
    return true;
}

// The time limit in milliseconds of a limit given in seconds, worked out
// wide and held within the 32-bit field: a limit of more than about 24 days
// waits that long instead of wrapping round to a negative limit that times
// out at once.
int LimitMs(int seconds) {
    const std::int64_t ms = std::int64_t{seconds} * 1000;
    return static_cast<int>(std::clamp<std::int64_t>(ms, INT_MIN, INT_MAX));
}

// The battle timer after one more frame, held at the largest value rather
// than wrapping round.
int AddFrame(int timer, int frameMs) {
    const std::int64_t sum = std::int64_t{timer} + frameMs;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

bool AltReturnHeld(CInput* input) {
    return input &&
           (input->KeyHeld(platform::key::LMenu) || input->KeyHeld(platform::key::RMenu)) &&
           input->KeyHeld(platform::key::Return);
}

bool DecideKeyPressed(CInput* input) {
    return input &&
           (input->KeyPressed(platform::key::Space) || input->KeyPressed(platform::key::Return) ||
            input->KeyPressed(platform::key::NumpadEnter));
}

// Up selects the previous row (the last from the first), Down the next.
void MoveSelection(CInput* input, int count, int* selected) {
    if (!input || count <= 0) return;
    if (input->KeyPressed(kKeyUp)) *selected = (*selected + count - 1) % count;
    if (input->KeyPressed(kKeyDown)) *selected = (*selected + 1) % count;
}

void DrawRect(RenderDevice* device, std::uint32_t rgb, int alpha, float x, float y, float w,
              float h) {
    CSprite sprite;
    sprite.SetUntextured(x, y, w, h);
    sprite.SetColor(rgb);
    sprite.SetAlpha(alpha);
    sprite.Draw(device, x, y, w, h);
}

// The 8 x 8 corner piece of the system picture at (u, v), drawn at the four
// corners of the rectangle x, y, w, h, turned a quarter further each time.
void DrawCorners(RenderDevice* device, const CTexture& texture, int u, int v, std::uint32_t rgb,
                 float x, float y, float w, float h) {
    CSprite corner;
    corner.Set(0, 0, 8, 8, u / 256.0f, v / 256.0f, (u + 8) / 256.0f, (v + 8) / 256.0f, &texture);
    corner.SetColor(rgb);
    corner.SetAlpha(kBoxOpacity);
    corner.DrawRotated(device, x - 8, y - 8, 8, 8, 0);
    corner.DrawRotated(device, x + w, y - 8, 8, 8, 90);
    corner.DrawRotated(device, x + w, y + h, 8, 8, 180);
    corner.DrawRotated(device, x - 8, y + h, 8, 8, 270);
}

// A framed box around the inner rectangle: the filled body with rounded
// corners, then the rim's corners and 3-pixel strips.
void DrawFramedBox(RenderDevice* device, const CTexture& corners, float x, float y, float w,
                   float h, std::uint32_t fill, std::uint32_t rim) {
    DrawCorners(device, corners, 240, 224, fill, x, y, w, h);
    DrawRect(device, fill, kBoxOpacity, x - 8, y, 8, h);
    DrawRect(device, fill, kBoxOpacity, x, y - 8, w, h + 16);
    DrawRect(device, fill, kBoxOpacity, x + w, y, 8, h);
    DrawCorners(device, corners, 224, 224, rim, x, y, w, h);
    DrawRect(device, rim, kBoxOpacity, x, y - 8, w, 3);
    DrawRect(device, rim, kBoxOpacity, x, y + h + 5, w, 3);
    DrawRect(device, rim, kBoxOpacity, x - 8, y, 3, h);
    DrawRect(device, rim, kBoxOpacity, x + w + 5, y, 3, h);
}

std::uint32_t TimeCellColour(int cell) {
    if (cell < 15) return 0x55CC66;
    if (cell < 21) return 0xCCCC55;
    return 0xCC3300;
}

}  // namespace

void CADV::InitChoices() {
    static const char* const kPlaceholders[script::kChoiceMax] = {"選択肢①", "選択肢②", "選択肢③",
                                                                  "選択肢④"};
    for (int i = 0; i < script::kChoiceMax; ++i) {
        CGlyphString& line = ChoiceArt.strings[static_cast<std::size_t>(i)];
        line.Init(device_);
        line.SetExternalGlyphs(TextBox.ExternalGlyphs());
        line.SetText(platform::Sjis(kPlaceholders[i]));
        line.Build();
    }
    Choice.originX = 144;
    Choice.originY = 172;

    // The battle panel's tiles are cut by the title's preparation.
}

void CADV::ReleaseChoices() {
    for (CGlyphString& line : ChoiceArt.strings) line.Release();
}

namespace {

// Shared end of both commands: the texts go to the glyph strings (with the
// message window's external glyphs of the moment: "@font_load" may have
// replaced the table since the last choice), the auto and skip buttons are
// switched off unless the player's options keep them.
// A row's context for a translation: its script and the line of the token
// just read.
std::string RowContext(const ScriptReader& reader) {
    return translate::LineContext(reader.StoredName(),
                                  reader.LineOfToken(reader.GetPosition() - 1));
}

void ShowChoiceTexts(CADV& adv, const std::array<std::string, script::kChoiceMax>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        CGlyphString& line = adv.ChoiceArt.strings[i];
        line.SetExternalGlyphs(adv.TextBox.ExternalGlyphs());
        line.SetBaseColor(CGlyphString::kDefaultBase);
        if (line.SetText(texts[i]) == 0) line.Build();
    }
    if (!adv.System.keepAutoOnChoice) adv.AutoModeOn = false;
    if (!adv.System.keepSkipOnChoice) adv.SkipModeOn = false;
}

}  // namespace

// "@select" { text,target ... }: a token without a comma is ignored, a fifth
// choice and any after it are dropped with a log line. A block without any
// choice puts nothing on screen: the script goes on after it.
void script::CmdSelect(CADV& adv, std::string_view /*command*/) {
    if (!SkipToOpeningBrace(&adv.Reader)) {
        adv.LogScriptError("not found { in @select");
        return;
    }
    script::ChoiceState found;
    for (;;) {
        const std::string token = adv.Reader.ReadToken();
        if (token == "\n") continue;
        if (token == "}") break;
        if (token == kEof) {
            adv.LogScriptError("not found } in @select");
            return;
        }
        std::string text, target;
        if (!script::SplitFirstComma(token, &text, &target)) continue;
        if (found.count == script::kChoiceMax) {
            adv.LogScriptError("@select: only four choices are shown, dropped: " + token);
            continue;
        }
        found.texts[static_cast<std::size_t>(found.count)] = text;
        found.targets[static_cast<std::size_t>(found.count)] = target;
        found.contexts[static_cast<std::size_t>(found.count)] = RowContext(adv.Reader);
        ++found.count;
    }
    if (found.count == 0) {
        adv.LogScriptError("@select: no choice in the block");
        return;
    }
    adv.Choice.texts = found.texts;
    adv.Choice.targets = found.targets;
    adv.Choice.contexts = found.contexts;
    adv.Choice.count = found.count;
    adv.Choice.selected = 0;
    ShowChoiceTexts(adv, adv.Choice.texts);
    adv.AdvState = 5;
    adv.TranslateChoices();
    adv.StreamChoices();
    adv.RecordReadPosition();
}

// "@battle_select" { text,target,value ... },seconds,timeout-target: an
// answer with fewer than three items is reported and dropped, a fifth answer
// and any after it are dropped with a log line. A block closed by a bare "}"
// has no time limit and puts nothing on screen.
void script::CmdBattleSelect(CADV& adv, std::string_view command) {
    if (!SkipToOpeningBrace(&adv.Reader)) {
        adv.LogScriptError("not found { in @battle_select");
        return;
    }
    script::ChoiceState found;
    for (;;) {
        const std::string token = adv.Reader.ReadToken();
        if (token == "\n") continue;
        if (token == kEof) {
            adv.LogScriptError("not found } in @battle_select");
            return;
        }
        const std::size_t close = token.find("},");
        if (close != std::string::npos) {
            const std::vector<std::string> items = script::SplitAtCommas(token.substr(close + 2));
            if (items.size() < 2)
                adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(),
                                                         adv.Reader.LineNumber(), command, token));
            found.battleLimitMs = LimitMs(script::ParseInt(items[0]));
            if (items.size() > 1) found.timeoutTarget = items[1];
            break;
        }
        const std::vector<std::string> items = script::SplitAtCommas(token);
        if (items.size() < 3) {
            adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                     command, token));
            if (token == "}") return;
            continue;
        }
        if (found.count == script::kChoiceMax) {
            adv.LogScriptError("@battle_select: only four answers are shown, dropped: " + token);
            continue;
        }
        const auto k = static_cast<std::size_t>(found.count++);
        found.battleTexts[k] = items[0];
        found.battleTargets[k] = items[1];
        found.battleValues[k] = script::ParseInt(items[2]);
        found.contexts[k] = RowContext(adv.Reader);
    }
    found.originX = adv.Choice.originX;
    found.originY = adv.Choice.originY;
    adv.Choice = found;
    ShowChoiceTexts(adv, adv.Choice.battleTexts);
    adv.AdvState = 50;
    adv.TranslateChoices();
    adv.StreamChoices();
    audio::PlaySystemSound(audio::SystemSound::Watch01, true);
    adv.RecordReadPosition();
}

void CADV::DrawChoiceRows() {
    const int count = std::clamp(Choice.count, 1, script::kChoiceMax);
    const int* offsets = kRowOffsets[count - 1];
    const int left = Choice.originX;
    // The story also runs without a device (tests): then nothing is drawn.
    if (device_ != nullptr) device_->SetDepthTest(false);
    for (int k = 0; k < count; ++k) {
        const bool selected = k == Choice.selected;
        const float top = static_cast<float>(Choice.originY + offsets[k]);
        DrawFramedBox(device_, SysTex[1], static_cast<float>(left), top, kRowWidth, kRowHeight,
                      selected ? kBoxBlue : 0x000000, selected ? 0xFFFFFF : kBoxBlue);
    }
    if (device_ != nullptr) device_->SetDepthTest(true);
    for (int k = 0; k < count; ++k) {
        CGlyphString& line = ChoiceArt.strings[static_cast<std::size_t>(k)];
        line.SetPosition(left + (kRowWidth - line.Width()) / 2, Choice.originY + offsets[k]);
        line.SetColor(0xFFFFFF);
        line.SetAlpha(k == Choice.selected ? 255 : 160);
        line.Draw();
    }
}

void CADV::ChoiceButtonRects(std::vector<input::ButtonRect>* out) const {
    const int count = std::clamp(Choice.count, 1, script::kChoiceMax);
    for (int k = 0; k < count; ++k)
        out->push_back(
            {Choice.originX, Choice.originY + kRowOffsets[count - 1][k], kRowWidth, kRowHeight});
}

void CADV::ChoiceHandler() {
    if (Menu.IsOpen()) return;
    const int count = std::clamp(Choice.count, 1, script::kChoiceMax);
    const int* offsets = kRowOffsets[count - 1];
    bool hovered = false;
    if (!Confirm.IsOpen() && CursorX > Choice.originX && CursorX < Choice.originX + kRowWidth) {
        for (int k = 0; k < count; ++k) {
            const int top = Choice.originY + offsets[k];
            if (CursorY > top && CursorY < top + kRowHeight) {
                Choice.selected = k;
                hovered = true;
            }
        }
    }
    DrawChoiceRows();

    if (!Confirm.IsOpen()) MoveSelection(input_, count, &Choice.selected);
    if (AltReturnHeld(input_) || !WindowActive() || Confirm.IsOpen()) return;
    const bool decided = (LeftClick && hovered && PointerInside) || DecideKeyPressed(input_);
    if (!decided) return;
    StreamChosen(Choice.selected);
    GoToTarget(Choice.targets[static_cast<std::size_t>(Choice.selected)]);
    AdvState = 0;
}

namespace {

bool AnswerOpen(const CADV& adv, int k) {
    return k < adv.Choice.count &&
           adv.Choice.battleValues[static_cast<std::size_t>(k)] >= adv.ScriptVars[99];
}

// The panel: 44 x 12 tiles of "SYSTEM\\battle_select.png" in the title's
// atlases, row by row.
void DrawBattlePanel(RenderDevice* device, std::span<CSprite> tiles) {
    for (int r = 0; r < script::kBattleTileRows; ++r)
        for (int c = 0; c < script::kBattleTileColumns; ++c)
            tiles[static_cast<std::size_t>(r * script::kBattleTileColumns + c)].Draw(
                device, static_cast<float>(kPanelX + 16 * c), static_cast<float>(kPanelY + 16 * r),
                16, 16);
}

}  // namespace

// The rows of the answers that can be chosen, as BattleHandler tests them.
void CADV::BattleButtonRects(std::vector<input::ButtonRect>* out) const {
    const int count = std::clamp(Choice.count, 0, script::kChoiceMax);
    for (int k = 0; k < count; ++k)
        if (AnswerOpen(*this, k))
            out->push_back({kBattleLeft, kBattleTop + kBattleRowHeight * k,
                            kBattleRight - kBattleLeft, kBattleRowHeight});
}

void CADV::BattleHandler() {
    if (Menu.IsOpen()) return;
    const int count = std::clamp(Choice.count, 0, script::kChoiceMax);
    bool hovered = false;
    if (!Confirm.IsOpen() && CursorX > kBattleLeft && CursorX < kBattleRight) {
        for (int k = 0; k < count; ++k) {
            const int top = kBattleTop + kBattleRowHeight * k;
            if (CursorY > top && CursorY < top + kBattleRowHeight && AnswerOpen(*this, k)) {
                Choice.selected = k;
                hovered = true;
            }
        }
    }

    DrawBattlePanel(device_, ChoiceArt.battleTiles);
    // The pulsing highlight of the selected row.
    Choice.highlightAngle = std::fmod(Choice.highlightAngle + 0.3f * FrameMs, 360.0f);
    const int s = 128 + static_cast<int>(64 * std::sin(Choice.highlightAngle * 3.14159265f / 180));
    const float y = static_cast<float>(kBattleTop - 2 + kBattleRowHeight * Choice.selected);
    DrawRect(device_, 0xFFB060, s / 2, kBattleLeft, y, kBattleRight - kBattleLeft, 30);
    const LinePoint outline[5] = {{kBattleLeft, y},
                                  {kBattleRight, y},
                                  {kBattleRight, y + 30},
                                  {kBattleLeft, y + 30},
                                  {kBattleLeft, y}};
    Line.Draw(outline, 5, static_cast<std::uint32_t>(s) << 24 | 0xFF6060, 0);
    for (int k = 0; k < count; ++k) {
        if (!AnswerOpen(*this, k)) continue;
        CGlyphString& line = ChoiceArt.strings[static_cast<std::size_t>(k)];
        line.SetPosition(384 - line.Width() / 2, kBattleTop + kBattleRowHeight * k);
        line.SetColor(0xFFFFFF);
        line.SetAlpha(255);
        line.Draw();
    }

    // The time bar; the last cells beep once each as they light.
    for (int i = 0; i < kTimeCells; ++i) {
        const bool lit =
            static_cast<std::int64_t>(i) * Choice.battleLimitMs / kTimeCells < Choice.battleTimer;
        DrawRect(device_, TimeCellColour(i), lit ? 255 : 128, static_cast<float>(186 + 10 * i), 191,
                 16, 16);
        if (lit && i >= kBeepFromCell && i > Choice.highestLitCell) {
            Choice.highestLitCell = i;
            // Restarted from its beginning: a beep still sounding is cut.
            audio::StopSystemSound(audio::SystemSound::Beep01);
            audio::PlaySystemSound(audio::SystemSound::Beep01, false);
        }
    }

    Choice.battleTimer = AddFrame(Choice.battleTimer, FrameMs);
    MoveSelection(input_, count, &Choice.selected);
    bool decided = false;
    if (!AltReturnHeld(input_) && WindowActive() && !Confirm.IsOpen())
        decided = (LeftClick && hovered && PointerInside) || DecideKeyPressed(input_);
    // The arrow keys may rest on a locked answer; deciding on it does nothing.
    if (decided && !AnswerOpen(*this, Choice.selected)) decided = false;
    const bool timedOut = Choice.battleTimer > Choice.battleLimitMs;
    if (!decided && !timedOut) return;
    audio::StopSystemSound(audio::SystemSound::Watch01);
    if (!decided) audio::PlaySystemSound(audio::SystemSound::Beep02, false);
    if (decided) StreamChosen(Choice.selected);
    GoToTarget(decided ? Choice.battleTargets[static_cast<std::size_t>(Choice.selected)]
                       : Choice.timeoutTarget);
    AdvState = 0;
}
