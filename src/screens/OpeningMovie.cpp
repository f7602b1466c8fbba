// The opening movie: opened at start-up unless "--start" names a script,
// skipped only by a right click in the window or Escape.
#include "screens/OpeningMovie.h"

#include <filesystem>
#include <string>

#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"

namespace screens {

void OpeningMovie::Start(RenderDevice* device, bool highResolution, float volume) {
    const std::string name = highResolution ? "DATA\\1\\opening" : "DATA\\2\\opening";
    player_.reset();
    std::string why;
    const auto resolved = platform::ResolveGamePath(name, &why);
    std::error_code ec;
    if (!resolved || !resolved->exists || !std::filesystem::is_regular_file(resolved->path, ec)) {
        // No opening is no error: the title follows at once.
        app::gLog.Line(
            1, "CADV::StartOpening", 0,
            name + " is not there, the title follows (" +
                (resolved ? std::string(resolved->exists ? "not a file" : "missing") : why) + ")");
        End();
        return;
    }
    auto player = std::make_unique<MoviePlayer>();
    if (!player->Open(device, &gSoundDevice, resolved->path.string(), true, volume)) {
        app::gLog.Line(
            2, "CADV::StartOpening", 0,
            name + " cannot be played, the title follows (" + player->Failure().step + ")");
        End();
        return;
    }
    player_ = std::move(player);
    player_->Run();
    playing_ = true;
    ended_ = false;
    app::gLog.Line(1, "CADV::StartOpening", 0, name + " plays");
}

void OpeningMovie::End() {
    player_.reset();
    playing_ = false;
    ended_ = true;
}

void OpeningMovie::Release() {
    player_.reset();
    playing_ = false;
}

void OpeningMovie::Update(ScreenInput& in, RenderDevice* device, int blendMode) {
    if (!playing_ || !player_) return;
    player_->Update();
    // The quad covers the screen with the used part of the texture, top row
    // first (the movie textures hold the picture upright). A frame without a
    // picture yet draws nothing and the opening goes on.
    if (const YuvPlanes picture = player_->CurrentPicture(); picture.Valid()) {
        quad_.Set(0, 0, 800, 600, 0, 0, player_->UMax(), player_->VMax(), nullptr);
        quad_.SetBlendMode(blendMode);
        quad_.DrawPlanes(device, picture, 0, 0, 800, 600);
    }
    if (player_->CheckCompleted() == -1) {
        End();
        return;
    }
    // Only a right click in the window or Escape skips: never a left click,
    // a decide key or Alt+Return.
    if (!in.Accepted()) return;
    const FramePointer p = in.Pointer();
    const bool inWindow = p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600;
    if ((p.rightClick && inWindow) || in.KeyPressed(platform::key::Escape)) {
        app::gLog.Line(1, "CADV::OpeningUpdate", 0, "the opening was skipped");
        End();
    }
}

}  // namespace screens
