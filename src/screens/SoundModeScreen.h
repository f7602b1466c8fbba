#pragma once
#include <array>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "save/TrackList.h"

class PackArchive;

namespace screens {

class ScreenArt;
class ScreenFlow;
class ScreenInput;

// The sound mode (ScreenMode 12): a player for the game's music, opened from
// the title. It owns its track list, its selection and hover, and its
// background's textures.
class SoundModeScreen {
  public:
    // Reads "CONFIG\SOUNDMODE.TXT" from the package (null: the system
    // package); called once at start-up.
    void ReadTracks(const PackArchive* pack = nullptr);
    const save::TrackList& Tracks() const { return tracks_; }

    // Selects the first track, sets the music volume and reads the
    // background; the title enters ScreenMode 12 after it.
    void Open(ScreenArt& art, int musicVolume);
    // Releases the background's textures (the device is going away).
    void Release();

    void Input(ScreenInput& in, ScreenFlow& flow);
    void Update(ScreenArt& art, int frameMs);

    // The hit rectangles of the buttons, for the game pad's D-pad.
    void ButtonRects(std::vector<input::ButtonRect>* out) const;
    // What self-voicing says (UTF-8): the selected track's title as listed
    // and the hovered player button ("海辺の夕暮れ, 再生"), or the back
    // button. A new track or button changes it.
    std::string SpokenFocus(ScreenArt& art) const;

  private:
    static constexpr int kTileColumns = 50;
    static constexpr int kTileRows = 38;
    static constexpr int kTilePages = 8;  // 1900 tiles, 256 per page

    // The arrow keys of keyboard-only play.
    void Keys(ScreenInput& in);
    void Decide(ScreenFlow& flow);
    // Previous (-1) or next (1), wrapping; a playing track is switched at once.
    void Step(int delta);
    // Plays the selected track looping; one that cannot be opened is logged.
    void Play();
    // Back to the title, which starts its own music again.
    void Leave(ScreenFlow& flow);

    save::TrackList tracks_;
    int hoveredKind_ = 0;    // 0 a player button, 3 the back button
    int hoveredButton_ = 0;  // 0 previous, 1 play, 4 stop, 5 next
    int track_ = 0;          // the selected track
    int pulse_ = 0;          // ms, 0..3599: the highlight's pulse
    // Left or Right chose the hovered button and the cursor has not moved since.
    bool keysLead_ = false;
    int cursorSeenX_ = -1;
    int cursorSeenY_ = -1;
    bool backgroundOk_ = false;
    CTexture tilePages_[kTilePages];
    std::array<CSprite, kTileColumns * kTileRows> tiles_;
};

}  // namespace screens
