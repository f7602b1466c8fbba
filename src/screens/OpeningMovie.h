#pragma once
#include <memory>

#include "movie/MoviePlayer.h"
#include "render/Sprite.h"
#include "screens/ScreenHost.h"

namespace screens {

// The opening movie (ScreenMode 1): the file "opening" of "DATA\1" (movie
// resolution setting 1) or "DATA\2", shown full screen until it ends or the
// player skips it with a right click or Escape; then the title. It owns the
// player and the quad the picture is drawn on.
class OpeningMovie {
  public:
    // Opens the movie and runs it; a missing file or one that cannot be
    // played is logged and ends the opening at once.
    void Start(RenderDevice* device, bool highResolution, float volume);
    // Stops it: its threads end and it leaves the mixer.
    void End();
    // Drops the player (the device is going away) without ending the opening.
    void Release();
    bool Ended() const { return ended_; }

    // Draws the picture due with the scene movie's blend mode; ends the
    // opening at the movie's end or when the player skips it.
    void Update(ScreenInput& in, RenderDevice* device, int blendMode);

  private:
    std::unique_ptr<MoviePlayer> player_;  // null when no opening plays
    bool playing_ = false;
    bool ended_ = false;
    CSprite quad_;
};

}  // namespace screens
