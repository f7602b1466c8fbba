// The five commands of the story's scene movie (movie::SceneMovie).
#include <array>
#include <filesystem>
#include <string>

#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "game/Adv.h"
#include "movie/MovieCommands.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"

namespace {

constexpr const char* kMovieFolder = "MOVIE\\";

// The movies whose loading unlocks them in the gallery, flag k for entry k.
constexpr std::array<const char*, 9> kMovieNames = {"f1add.mpg", "f2add.mpg", "f3add.mpg",
                                                    "f4add.mpg", "f5add.mpg", "f6add.mpg",
                                                    "f7add.mpg", "f8add.mpg", "f9add.mpg"};

}  // namespace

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
        std::string step;
        if (!adv.Movie.Load(adv.Device(), &gSoundDevice, resolved->path.string(),
                            VolumeOfSetting(adv.System.movieVolume), &step))
            adv.LogScriptError("@movie_load failed. " + path + " (" + step + ")");
    }
    adv.Movie.SetName(name);
    save::WriteGalleryData(platform::SaveFolder(), adv.Gallery);
}

// "@movie_play": starts the scene movie; the story waits until it ends.
void movie::CmdMoviePlay(CADV& adv, std::string_view /*command*/) {
    adv.Movie.Play();
}

// "@movie_stop": a playing scene movie is stopped and released.
void movie::CmdMovieStop(CADV& adv, std::string_view /*command*/) {
    adv.Movie.Stop();
}

void movie::CmdMovieLayer(CADV& adv, std::string_view /*command*/) {
    adv.Movie.SetLayer(script::ParseInt(adv.Reader.ReadToken()));
}

void movie::CmdMovieBlendMode(CADV& adv, std::string_view /*command*/) {
    adv.Movie.SetBlendMode(script::ParseInt(adv.Reader.ReadToken()));
}
