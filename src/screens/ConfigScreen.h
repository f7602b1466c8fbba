#pragma once
#include <array>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "screens/ScreenHost.h"

namespace screens {

// The configuration screen (ScreenMode 4): the player's settings on two
// tabs, applied at once. It owns its tab, hover and keyboard focus and its
// background's textures; the settings themselves are the game's
// (ScreenSettings).
class ConfigScreen {
  public:
    // Opens it over the pointer's position; returnMode is 6 (title) or 2
    // (story), any other is logged and taken as the title. The caller
    // enters ScreenMode 4.
    void Open(ScreenArt& art, int returnMode, FramePointer pointer);
    // Releases the background's textures; the next opening reads it again.
    void Release();

    void Input(ScreenInput& in, ScreenSettings& settings, ScreenFlow& flow);
    void Update(ScreenArt& art, ScreenSettings& settings, int frameMs);

    // The hit rectangles of the shown tab's buttons, the tabs and the back
    // button, for the game pad's D-pad.
    void ButtonRects(std::vector<input::ButtonRect>* out) const;

    // What self-voicing says of the hovered or focused item (UTF-8): a
    // button with its row's label and whether it holds the stored value
    // ("テキスト表示スピード, 6, 選択中"), a tab with whether it is shown, or
    // the back button; empty when nothing is.
    std::string SpokenFocus(ScreenArt& art, const ScreenSettings& settings) const;

  private:
    static constexpr int kTilePages = 8;  // 50 x 38 tiles, 256 per page

    void LoadBackground(RenderDevice* device);
    // The hit test of the cursor box: true when anything was hit; *tabHit
    // when a tab was.
    bool HitTest(FramePointer pointer, bool* tabHit);
    // The arrow keys and Tab of keyboard-only play.
    void Keyboard(ScreenInput& in, const ScreenSettings& settings);
    // The keyboard focus, while it lasts, stands in for the cursor.
    void FocusAsHover();
    void Decide(bool tabHit, ScreenSettings& settings, ScreenFlow& flow);
    // Stores the value of button `button` of row `row` of the shown tab and
    // applies it at once.
    void Store(int row, int button, ScreenSettings& settings);
    // Leaves to the return mode, writing system.dat.
    void Leave(ScreenSettings& settings, ScreenFlow& flow);
    void DrawDialogFrame(ScreenArt& art) const;
    void DrawTabs(ScreenArt& art) const;
    void DrawRow(ScreenArt& art, const ScreenSettings& settings, int row) const;

    int returnMode_ = 6;
    int tab_ = 0;                       // shown tab, kept between visits
    int hoveredTab_ = 0;                // tab under the cursor at the last hit
    int hoveredRow_ = -1;               // row under the cursor this frame, -1 none
    int hoveredButton_ = 0;             // -1 after the back button, 0 after a tab
    std::array<int, 4> hoveredRect_{};  // left, top, right, bottom
    bool tabPointed_ = false;           // the cursor is on a tab this frame
    // Keyboard-only play: a focus moved by the arrow keys stands in for the
    // cursor until the pointer moves or a mouse button is pressed. Row
    // focusRow_ == row count of the tab is the back button.
    bool keyFocus_ = false;
    int focusRow_ = 0;
    int focusButton_ = 0;
    int lastCursorX_ = -1;
    int lastCursorY_ = -1;
    int backgroundState_ = 0;  // 0 not read, 1 read, -1 missing (nothing drawn)
    CTexture tilePages_[kTilePages];
    std::array<CSprite, 50 * 38> tiles_;
};

}  // namespace screens
