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
#include "screens/ScreenDraw.h"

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

// The cursor's box overlaps the button at (left, kButtonTop).
bool OnButton(int x, int y, int left) {
    return screens::Hit(x, y, left, kButtonTop, left + kButtonWidth, kButtonTop + kButtonHeight);
}

// The yes (row 0) or no (row 1) button of system picture 3, in its hovered
// form (the right half) when chosen.
void DrawButton(RenderDevice* device, const CTexture& picture, int left, int row, bool chosen) {
    screens::DrawPiece(device, picture, chosen ? kButtonWidth : 0, row * kButtonHeight,
                       kButtonWidth, kButtonHeight, static_cast<float>(left), kButtonTop);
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

void CADV::ConfirmButtonRects(std::vector<input::ButtonRect>* out) const {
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
    screens::DrawPanel(device_, SysTex[1], 240, 236, 320, 128, kPanelColour, kPanelOpacity);
    DrawButton(device_, SysTex[2], kYesLeft, 0, ConfirmChoice == 0);
    DrawButton(device_, SysTex[2], kNoLeft, 1, ConfirmChoice == 1);
    const std::string question =
        platform::Sjis(ConfirmIsTitle ? "タイトルに戻りますか？" : "本当に終了しますか？");
    Fonts.Draw(InterfaceFontId::Gothic16, question.c_str(), TextRect{240, 268, 560, 300},
               kTextCenter | kTextSingleLine, 0xFFFFFFFF);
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
