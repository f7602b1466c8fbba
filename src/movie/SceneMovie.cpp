#include "movie/SceneMovie.h"

#include <algorithm>
#include <array>

namespace movie {

namespace {

// The movie volume of each movie volume setting 0..8.
constexpr std::array<int, 9> kMovieVolumes = {0, 30, 40, 50, 60, 70, 80, 90, 98};

}  // namespace

float VolumeOfSetting(int setting) {
    const int step = std::clamp(setting, 0, static_cast<int>(kMovieVolumes.size()) - 1);
    return static_cast<float>(kMovieVolumes[static_cast<std::size_t>(step)]);
}

bool SceneMovie::Load(RenderDevice* device, SoundDevice* sound, const std::string& path,
                      float volume, std::string* step) {
    Release();
    auto player = std::make_unique<MoviePlayer>();
    if (!player->Open(device, sound, path, true, volume)) {
        if (step) *step = player->Failure().step;
        return false;
    }
    player_ = std::move(player);
    return true;
}

void SceneMovie::Play() {
    if (!player_) return;
    player_->Run();
    playing_ = true;
    ended_ = false;
}

void SceneMovie::Stop() {
    if (player_ && playing_) player_.reset();
    playing_ = false;
}

void SceneMovie::Release() {
    player_.reset();
    playing_ = false;
}

void SceneMovie::Update() {
    if (playing_ && player_) player_->Update();
}

// The quad covers the screen; its texture coordinates are the used part of
// the texture, top row first (the textures hold the picture upright).
void SceneMovie::Draw(RenderDevice* device, int layer) {
    if (!playing_ || !player_ || layer_ != layer) return;
    const YuvPlanes picture = player_->CurrentPicture();
    if (!picture.Valid()) return;
    quad_.Set(0, 0, 800, 600, 0, 0, player_->UMax(), player_->VMax(), nullptr);
    quad_.SetBlendMode(blendMode_);
    quad_.DrawPlanes(device, picture, 0, 0, 800, 600);
}

bool SceneMovie::Completed() {
    return playing_ && (!player_ || player_->CheckCompleted() == -1);
}

void SceneMovie::End() {
    Release();
    ended_ = true;
}

}  // namespace movie
