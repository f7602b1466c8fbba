// The yes/no confirmation box, open over any screen: "本当に終了しますか？"
// (quit) or "タイトルに戻りますか？" (return to the title). The dispatcher
// runs it after the mode's update while it is open; every screen ignores its
// input meanwhile.
#include <string>

#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/InterfaceFont.h"
#include "render/TextLayout.h"
#include "screens/ConfirmBox.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenSpeech.h"
#include "screens/ScreenText.h"
#include "translate/Contexts.h"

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

// The question's text (Shift-JIS), drawn and spoken.
std::string QuestionText(screens::ConfirmBox::Question question) {
    return platform::Sjis(question == screens::ConfirmBox::Question::Title
                              ? "タイトルに戻りますか？"
                              : "本当に終了しますか？");
}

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

namespace screens {

void ConfirmBox::Ask(Question question) {
    open_ = true;
    question_ = question;
    choice_ = 1;
}

void ConfirmBox::ButtonRects(std::vector<input::ButtonRect>* out) const {
    for (const int left : {kYesLeft, kNoLeft})
        out->push_back({left, kButtonTop, kButtonWidth, kButtonHeight});
}

void ConfirmBox::Run(ScreenInput& in, ScreenArt& art, ScreenFlow& flow) {
    const FramePointer pointer = in.Pointer();
    const int x = pointer.x, y = pointer.y;
    // 1. The choice under the cursor or by the arrow keys.
    if (OnButton(x, y, kYesLeft)) choice_ = 0;
    if (OnButton(x, y, kNoLeft)) choice_ = 1;
    if (in.KeyPressed(kLeftArrow)) choice_ = 0;
    if (in.KeyPressed(kRightArrow)) choice_ = 1;
    // 2. Escape or the right button closes the box without acting.
    if (in.KeyPressed(platform::key::Escape) || in.ButtonHeld(1)) {
        open_ = false;
        return;
    }
    // 3. The box over whatever the screen drew.
    RenderDevice* device = art.Device();
    DrawPanel(device, art.SystemSheet(), 240, 236, 320, 128, kPanelColour, kPanelOpacity);
    DrawButton(device, art.ButtonSheet(), kYesLeft, 0, choice_ == 0);
    DrawButton(device, art.ButtonSheet(), kNoLeft, 1, choice_ == 1);
    const bool title = question_ == Question::Title;
    DrawScreenText(art, InterfaceFontId::Gothic16, translate::kEngineContext,
                   QuestionText(question_), TextRect{240, 268, 560, 300},
                   kTextCenter | kTextSingleLine, 0xFFFFFFFF);
    // 4. A decision: a left click on a button or a decide key.
    const bool onButton = OnButton(x, y, kYesLeft) || OnButton(x, y, kNoLeft);
    const bool inWindow = x >= 0 && x < 800 && y >= 0 && y < 600;
    if (!((in.WindowActive() && pointer.leftClick && inWindow && onButton) || in.DecideKey()))
        return;
    open_ = false;
    if (choice_ != 0) return;
    if (title)
        flow.EndStoryForTitle();
    else
        flow.QuitGame();
}

std::string ConfirmBox::SpokenQuestion(ScreenArt& art) const {
    return SpokenText(art, QuestionText(question_));
}

std::string ConfirmBox::SpokenFocus(ScreenArt& art) const {
    return SpokenLabel(art, choice_ == 0 ? "はい" : "いいえ");
}

}  // namespace screens
