#pragma once
#include <array>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "save/SaveSlots.h"
#include "save/SystemData.h"
#include "screens/ScreenHost.h"

namespace screens {

// The save/load screen (ScreenMode 3): five pages of five slots with their
// thumbnails and dates, the page buttons, the back button, the overwrite
// question and its toggle. It owns its page, hover, question and the
// textures of its background and thumbnails; the saves themselves are the
// story's (ScreenSlots) and the overwrite setting the player's
// (ScreenSettings).
class SaveLoadScreen {
  public:
    static constexpr int kPages = 5;
    static constexpr int kCells = 5;  // a page's cells: cell k of page p is slot 5p + k

    // Opens it for saving or loading; returnMode is the ScreenMode to go
    // back to (6 title, 2 story). Reads the background of the mode when it
    // changed, the dialog picture and the slot list. The caller enters
    // ScreenMode 3.
    void Open(ScreenArt& art, int returnMode, bool saving);
    // Whether the screen saves (else it loads).
    bool Saving() const { return saving_; }
    // Releases every texture; the next opening reads the pictures again.
    void Release();

    void Input(ScreenInput& in, ScreenSettings& settings, ScreenSlots& slots, ScreenFlow& flow);
    // Runs a save the input asked for, then draws.
    void Update(ScreenArt& art, const ScreenSettings& settings, ScreenSlots& slots, int frameMs);

    // The hit rectangles of what can be clicked now, for the game pad's
    // D-pad; settings: the player's, which say whether the overwrite
    // question is asked.
    void ButtonRects(const save::SystemData& settings, std::vector<input::ButtonRect>* out) const;

    // What self-voicing says (UTF-8): the screen's name, save or load, or
    // the overwrite question while it is asked; and the hovered item: a
    // cell with its slot and listing as drawn, a page button, the back
    // button, the overwrite toggle with its state, or the question's yes or
    // no. Empty when nothing is hovered.
    std::string SpokenName(ScreenArt& art, const save::SystemData& settings) const;
    std::string SpokenFocus(ScreenArt& art, const save::SystemData& settings) const;

  private:
    static constexpr int kTileColumns = 50;
    static constexpr int kTileRows = 38;
    static constexpr int kTilePages = 8;  // 1900 tiles, 256 per page

    void LoadBackground(RenderDevice* device);
    // Lists the slots again and uploads the thumbnails of valid slots.
    void BuildSlotList(RenderDevice* device);
    bool OverwriteAsked(const save::SystemData& settings) const;
    void OverwriteInput(ScreenInput& in, FramePointer pointer, bool click);
    // Hover of the cursor; true when an item is under it.
    bool HitTest(FramePointer pointer, bool click);
    void ArrowKeys(ScreenInput& in);
    void Decide(int item, ScreenSettings& settings, ScreenSlots& slots, ScreenFlow& flow);
    void PerformSave(ScreenArt& art, ScreenSlots& slots);
    void Draw(ScreenArt& art, const ScreenSettings& settings, int frameMs);
    void DrawCells(ScreenArt& art, int frameMs);
    void DrawTooltip(ScreenArt& art, const ScreenSettings& settings, int frameMs);
    void DrawOverwrite(ScreenArt& art) const;

    int returnMode_ = 6;
    bool saving_ = false;
    bool saveRequested_ = false;
    int page_ = 0;     // kept between visits
    int hovered_ = 0;  // cell 0..4, -1 back, -2 page button, -3 toggle
    int pageHovered_ = -1;
    // An arrow key moved the hover and the cursor has not moved since.
    bool keysLead_ = false;
    int cursorSeenX_ = -1;
    int cursorSeenY_ = -1;
    bool overwriteOpen_ = false;
    int overwriteChoice_ = 1;  // 0 yes, 1 no
    float tooltipLevel_ = 0;
    bool tooltipHovered_ = false;
    int background_ = -1;  // which picture the tiles hold: 0 load, 1 save
    bool backgroundOk_ = false;
    save::SlotListings slots_;
    std::array<CTexture, save::kSlotCount> thumbnails_;
    CTexture tilePages_[kTilePages];
    std::array<CSprite, kTileColumns * kTileRows> tiles_;
};

}  // namespace screens
