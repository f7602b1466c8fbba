#pragma once
#include <memory>
#include <string>

#include "movie/MoviePlayer.h"
#include "render/Sprite.h"

class RenderDevice;
class SoundDevice;

namespace movie {

// The volume of movie volume setting 0..8 (0..98); a setting outside the
// range counts as the nearest end. The opening movie uses it too.
float VolumeOfSetting(int setting);

// The story's scene movie: at most one movie, opened by "@movie_load",
// started by "@movie_play", drawn under (layer 0) or over (layer 1) the
// characters, and ended by its own end, the player's skip or "@movie_stop".
// The story holds its input while the movie plays.
class SceneMovie {
  public:
    // Opens the file at path (on disk) as the movie, not started. The movie
    // loaded before goes first, playing or not: there is one scene movie.
    // False when it cannot be played (the failing step in *step): there is
    // no movie then.
    bool Load(RenderDevice* device, SoundDevice* sound, const std::string& path, float volume,
              std::string* step);
    // Starts a loaded movie; nothing without one.
    void Play();
    // A playing movie is stopped and released; a loaded one that has not
    // started stays.
    void Stop();
    // Drops the movie, playing or not (the story is left, the device goes).
    void Release();

    // The story frame's steps: the picture due before the layers, the quad
    // on its layer between them.
    void Update();
    void Draw(RenderDevice* device, int layer);
    // The movie has completed (or there is none) while marked playing.
    bool Completed();
    // The end or the player's skip: the movie is released and marked ended.
    void End();

    bool Playing() const { return playing_; }
    // Completed or skipped since the story last cleared it.
    bool Ended() const { return ended_; }
    void ClearEnded() { ended_ = false; }
    // Marks a movie as playing without a player: for tests of what the
    // story holds back while a movie plays.
    void SetPlayingForTest(bool playing) { playing_ = playing; }

    void SetLayer(int layer) { layer_ = layer; }
    // 0 normal, 1 shadow, 2 additive; the opening movie is drawn with it too.
    void SetBlendMode(int mode) { blendMode_ = mode; }
    int BlendMode() const { return blendMode_; }
    // The last name given to "@movie_load", kept in the scene record.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

  private:
    std::unique_ptr<MoviePlayer> player_;  // null: no movie
    bool playing_ = false;                 // drawn, and tested for its end
    bool ended_ = false;
    int layer_ = 0;
    int blendMode_ = 0;
    CSprite quad_;
    std::string name_;
};

}  // namespace movie
