#pragma once
#include <array>
#include <future>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "screens/ScreenHost.h"

class CImage32;

namespace screens {

// What the title asks of the rest of the game: the background layer its
// picture shows on, and where each row of its menu leads.
class TitleFlow {
  public:
    // The blank picture and then the title picture on the background layer:
    // channel 0 shown, nothing over it, no transition. title is the title
    // picture being decoded on another thread, taken once the blank picture
    // is in; without it the title is black, never the story's last picture.
    virtual void ShowTitlePictures(std::future<CImage32>& title) = 0;
    virtual void DrawBackground() = 0;
    // The galleries read their backgrounds ahead while the player chooses.
    virtual void ReadyGalleries() = 0;
    // A new game on the script: the story begins on the next frame.
    virtual void StartNewGame(const std::string& script) = 0;
    // The menu's rows: each screen comes back to the title when left.
    virtual void OpenLoad() = 0;
    virtual void OpenConfig() = 0;
    virtual void OpenCgGallery() = 0;
    virtual void OpenMemoriesGallery() = 0;
    virtual void OpenSoundMode() = 0;
    // The quit question, unless a box is open.
    virtual void AskQuit() = 0;

  protected:
    ~TitleFlow() = default;
};

// The title screen (ScreenMode 6): the title picture with its music and a
// menu of seven items (new game, load, CG gallery, memories, sound mode,
// configuration, quit), by mouse or keys; a new game fades to black for
// half a second first. It owns its state, the menu items' tiles and the
// atlases they are cut into.
class TitleScreen {
  public:
    static constexpr int kItems = 7;
    // The battle choice's panel: the story's tiles, cut by the title.
    struct PanelTiles {
        CSprite* tiles;  // row r, column c is tile columns x r + c
        int columns;
        int rows;
    };

    // Its states: 0 prepared, 20 waiting (the next frame draws the picture
    // and makes sure of the music), 21 the menu, 22 the new game's fade,
    // 30, 40 and 60 a gallery or the sound mode chosen (opened by the next
    // frame, the title waiting in 20 again).
    int State() const { return state_; }
    // The title waits in state 20: screens and the story coming back here.
    void Wait() { state_ = 20; }

    // Loads what the title needs: the menu items' tiles and, after them in
    // the same atlases, the battle choice's panel, the title pictures, the title music opened but
    // not started, the interface sounds and the black fade, opaque. The
    // sounds of the story stop. Called at start-up and on every return to
    // the title.
    void Prepare(ScreenArt& art, TitleFlow& flow, const PanelTiles& battlePanel);
    void Release();

    // The update of ScreenMode 6: reads the input and draws.
    void Update(ScreenInput& in, ScreenArt& art, TitleFlow& flow, int frameMs);
    // What choosing item 0..6 does; rows 7 and 8 hold no item.
    void Activate(int item, TitleFlow& flow);

    // The menu's rows while it takes input, for the game pad's D-pad.
    void ButtonRects(std::vector<input::ButtonRect>* out) const;
    // What self-voicing says of the lit item while the menu takes input
    // (UTF-8); empty otherwise or when the highlight is on no item.
    std::string SpokenFocus(ScreenArt& art) const;

  private:
    static constexpr int kAtlasCount = 19;
    static constexpr int kItemTiles = kItems * 3 * 16;

    void Menu(ScreenInput& in, ScreenArt& art, TitleFlow& flow);
    // The hover of the cursor; true when a row is under it.
    bool HoverRows(FramePointer pointer);
    void ArrowKeys(ScreenInput& in);
    void DrawItems(RenderDevice* device);
    void NewGameFade(ScreenArt& art, TitleFlow& flow, int frameMs);
    // Makes sure "title.ogg" plays: restarted only when another piece (or
    // nothing) is current.
    static void PlayMusic();

    int state_ = 0;
    int hovered_ = 0;  // the menu row last under the cursor (0..8)
    // An arrow key moved the highlight and the cursor has not moved since.
    bool keysLead_ = false;
    int cursorSeenX_ = -1;
    int cursorSeenY_ = -1;
    float fade_ = 0;  // the new game's fade level, 0..256
    CTexture atlases_[kAtlasCount];
    // Item i, row k, column c is tile (3i + k) x 16 + c, drawn at
    // (32 + 16c, 224 + 36i + 16k).
    std::array<CSprite, kItemTiles> itemTiles_;
};

}  // namespace screens
