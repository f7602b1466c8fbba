// The yes/no confirmation box, open over any screen: "本当に終了しますか？"
// (quit) or "タイトルに戻りますか？" (return to the title). The dispatcher
// runs it after the mode's update while it is open; every screen ignores its
// input meanwhile.
#include <string>

#include "app/Adv.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/TextLayout.h"
#include "save/ReadTextData.h"
#include "scene/LayerTiles.h"

namespace {

constexpr int kLeftArrow = 0xCB;
constexpr int kRightArrow = 0xCD;
constexpr int kButtonTop = 332;
constexpr int kYesLeft = 256;
constexpr int kNoLeft = 416;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 32;
constexpr int kPanelOpacity = 192;
constexpr std::uint32_t kPanelColour = 0x666666;

// The cursor's 8 x 8 box overlaps the button at (left, kButtonTop).
bool OnButton(int x, int y, int left) {
    return left - 8 < x && x < left + kButtonWidth && kButtonTop - 8 < y &&
           y < kButtonTop + kButtonHeight;
}

// The rounded panel: the 8 x 8 corner piece of system picture 2 at the four
// corners, turned a quarter each time, and an untextured fill around and
// over the inner rectangle x, y, w, h.
void DrawPanel(RenderDevice* device, const CTexture& picture, float x, float y, float w, float h) {
    CSprite corner;
    corner.Set(0, 0, 8, 8, 224 / 256.0f, 224 / 256.0f, 232 / 256.0f, 232 / 256.0f, &picture);
    corner.SetColor(kPanelColour);
    corner.SetAlpha(kPanelOpacity);
    corner.DrawRotated(device, x - 8, y - 8, 8, 8, 0);
    corner.DrawRotated(device, x + w, y - 8, 8, 8, 90);
    corner.DrawRotated(device, x + w, y + h, 8, 8, 180);
    corner.DrawRotated(device, x - 8, y + h, 8, 8, 270);
    CSprite fill;
    fill.SetUntextured(0, 0, 8, 8);
    fill.SetColor(kPanelColour);
    fill.SetAlpha(kPanelOpacity);
    fill.Draw(device, x - 8, y, 8, h);
    fill.Draw(device, x, y - 8, w, h + 16);
    fill.Draw(device, x + w, y, 8, h);
}

// The yes (row 0) or no (row 1) button of system picture 3, in its hovered
// form (the right half) when chosen.
void DrawButton(RenderDevice* device, const CTexture& picture, int left, int row, bool chosen) {
    const float u = chosen ? 0.5f : 0.0f;
    const float v = static_cast<float>(row * kButtonHeight) / 256.0f;
    CSprite button;
    button.Set(0, 0, kButtonWidth, kButtonHeight, u, v, u + 0.5f, v + kButtonHeight / 256.0f,
               &picture);
    button.Draw(device, static_cast<float>(left), kButtonTop, kButtonWidth, kButtonHeight);
}

}  // namespace

bool CADV::ScreenInputAccepted() const {
    if (!windowActive_ || ConfirmOpen) return false;
    return !(input_ &&
             (input_->KeyHeld(platform::key::LMenu) || input_->KeyHeld(platform::key::RMenu)) &&
             input_->KeyHeld(platform::key::Return));
}

bool CADV::ScreenDecideKey() {
    return input_ &&
           (input_->KeyPressed(platform::key::Space) || input_->KeyPressed(platform::key::Return) ||
            input_->KeyPressed(platform::key::NumpadEnter));
}

void CADV::RequestQuit() {
    if (ConfirmOpen) return;
    ConfirmOpen = true;
    ConfirmIsTitle = false;
    ConfirmChoice = 1;
}

void CADV::ConfirmButtonRects(std::vector<app::ButtonRect>* out) const {
    for (const int left : {kYesLeft, kNoLeft})
        out->push_back({left, kButtonTop, kButtonWidth, kButtonHeight});
}

void CADV::RunConfirmationBox() {
    // 1. The choice under the cursor or by the arrow keys.
    if (OnButton(CursorX, CursorY, kYesLeft)) ConfirmChoice = 0;
    if (OnButton(CursorX, CursorY, kNoLeft)) ConfirmChoice = 1;
    if (input_ && input_->KeyPressed(kLeftArrow)) ConfirmChoice = 0;
    if (input_ && input_->KeyPressed(kRightArrow)) ConfirmChoice = 1;
    // 2. Escape or the right button closes the box without acting.
    if (input_ && (input_->KeyPressed(platform::key::Escape) || input_->MouseButtonHeld(1))) {
        ConfirmOpen = false;
        return;
    }
    // 3. The box over whatever the screen drew.
    DrawPanel(device_, SysTex[1], 240, 236, 320, 128);
    DrawButton(device_, SysTex[2], kYesLeft, 0, ConfirmChoice == 0);
    DrawButton(device_, SysTex[2], kNoLeft, 1, ConfirmChoice == 1);
    const std::string question =
        platform::Sjis(ConfirmIsTitle ? "タイトルに戻りますか？" : "本当に終了しますか？");
    Fonts.Draw(InterfaceFontId::Gothic16, question.c_str(), TextRect{240, 268, 560, 300},
               kTextCenter | kTextVCenter | kTextSingleLine, 0xFFFFFFFF);
    // 4. A decision: a left click on a button or a decide key.
    const bool onButton =
        OnButton(CursorX, CursorY, kYesLeft) || OnButton(CursorX, CursorY, kNoLeft);
    const bool inWindow = CursorX >= 0 && CursorX < 800 && CursorY >= 0 && CursorY < 600;
    if (!((windowActive_ && LeftClick && inWindow && onButton) || ScreenDecideKey())) return;
    ConfirmOpen = false;
    if (ConfirmChoice != 0) return;
    if (ConfirmIsTitle) {
        // The story is left behind as a new game would find it: both
        // background layers opaque, no background transition, no save
        // comment, the in-game menu closed.
        for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
        Scene.bg.fade = {};
        Scene.bg.scroll = {};
        Scene.scrollWait = false;
        SaveComment.fill('\0');
        SceneRecord.comment.fill('\0');
        MenuOpen = false;
        MenuMotion = 0;
        ReturnToTitle();
        return;
    }
    ReadText.Write(save::ReadTextDataPath(platform::SaveFolder()));
    quitAsked_ = true;
}
