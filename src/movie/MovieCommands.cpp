// The scene movie of the story: the five movie commands, and the movie's
// part of the story frame (the picture due, the quad at its layer, the end
// and the skip).
#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "movie/MovieCommands.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace {

constexpr const char* kMovieFolder = "MOVIE\\";

// The movies whose loading unlocks them in the gallery, flag k for entry k.
constexpr std::array<const char*, 9> kMovieNames = {"f1add.mpg", "f2add.mpg", "f3add.mpg",
                                                    "f4add.mpg", "f5add.mpg", "f6add.mpg",
                                                    "f7add.mpg", "f8add.mpg", "f9add.mpg"};

// The movie volume of each movie volume setting 0..8.
constexpr std::array<int, 9> kMovieVolumes = {0, 30, 40, 50, 60, 70, 80, 90, 98};

bool AltReturnHeld(CInput* input) {
    return input &&
           (input->KeyHeld(platform::key::LMenu) || input->KeyHeld(platform::key::RMenu)) &&
           input->KeyHeld(platform::key::Return);
}

}  // namespace

float CADV::MovieVolume() const {
    const int step = std::clamp(System.movieVolume, 0, static_cast<int>(kMovieVolumes.size()) - 1);
    return static_cast<float>(kMovieVolumes[static_cast<std::size_t>(step)]);
}

// "@movie_load" name: marks a gallery movie as seen, opens "MOVIE\" + name
// as the scene movie (not started) and saves the gallery data. A file that is
// not there opens nothing: a movie loaded before stays. A file that is there
// replaces the movie loaded before, playing or not (one scene movie); when it
// cannot be played there is then no scene movie. The name is recorded as the
// last one loaded either way.
void movie::CmdMovieLoad(CADV& adv, std::string_view /*command*/) {
    const std::string name = adv.Reader.ReadToken();
    for (std::size_t i = 0; i < kMovieNames.size(); ++i) {
        if (name != kMovieNames[i]) continue;
        adv.Gallery.movies[i] = 1;
        adv.LogScriptInfo(name + "[" + std::to_string(i) + "]" +
                          platform::Sjis(" のムービーをオープンしました。"));
    }
    const std::string path = kMovieFolder + name;
    std::string why;
    const auto resolved = platform::ResolveGamePath(path, &why);
    std::error_code ec;
    if (!resolved || !resolved->exists || !std::filesystem::is_regular_file(resolved->path, ec)) {
        adv.LogScriptInfo(
            "@movie_load: " + path + " is not there, nothing opened (" +
            (resolved ? std::string(resolved->exists ? "not a file" : "missing") : why) + ")");
    } else {
        adv.Movie.reset();
        adv.MoviePlaying = false;
        auto player = std::make_unique<MoviePlayer>();
        if (player->Open(adv.Device(), &gSoundDevice, resolved->path.string(), true,
                         adv.MovieVolume()))
            adv.Movie = std::move(player);
        else
            adv.LogScriptError("@movie_load failed. " + path + " (" + player->Failure().step + ")");
    }
    adv.MovieName = name;
    save::WriteGalleryData(platform::SaveFolder(), adv.Gallery);
}

// "@movie_play": starts the scene movie; the story waits until it ends.
void movie::CmdMoviePlay(CADV& adv, std::string_view /*command*/) {
    if (!adv.Movie) return;
    adv.Movie->Run();
    adv.MoviePlaying = true;
    adv.MovieEnded = false;
}

// "@movie_stop": a playing scene movie is stopped and released.
void movie::CmdMovieStop(CADV& adv, std::string_view /*command*/) {
    if (adv.Movie && adv.MoviePlaying) adv.Movie.reset();
    adv.MoviePlaying = false;
}

void movie::CmdMovieLayer(CADV& adv, std::string_view /*command*/) {
    adv.MovieLayer = script::ParseInt(adv.Reader.ReadToken());
}

void movie::CmdMovieBlendMode(CADV& adv, std::string_view /*command*/) {
    adv.MovieBlendMode = script::ParseInt(adv.Reader.ReadToken());
}

void CADV::UpdateSceneMovie() {
    if (MoviePlaying && Movie) Movie->Update();
}

// The quad covers the screen; its texture coordinates are the used part of
// the texture, top row first (the textures hold the picture upright).
void CADV::DrawSceneMovie(int layer) {
    if (!MoviePlaying || !Movie || MovieLayer != layer) return;
    const YuvPlanes picture = Movie->CurrentPicture();
    if (!picture.Valid()) return;
    MovieQuad.Set(0, 0, 800, 600, 0, 0, Movie->UMax(), Movie->VMax(), nullptr);
    MovieQuad.SetBlendMode(MovieBlendMode);
    MovieQuad.DrawPlanes(device_, picture, 0, 0, 800, 600);
}

// After the layers: a movie that has completed, or that the player skips
// with a right click in the window or Escape, is released and marked ended.
// This runs whatever the movie's layer, so a movie on a layer that is not
// drawn still ends and the story does not wait for ever.
void CADV::EndSceneMovieIfOver() {
    if (!MoviePlaying) return;
    bool over = !Movie || Movie->CheckCompleted() == -1;
    if (!over && WindowActive() && !Confirm.IsOpen() && !AltReturnHeld(input_))
        over =
            (RightClick && PointerInside) || (input_ && input_->KeyPressed(platform::key::Escape));
    if (!over) return;
    Movie.reset();
    MoviePlaying = false;
    MovieEnded = true;
}

void CADV::ReleaseSceneMovie() {
    Movie.reset();
    MoviePlaying = false;
}
