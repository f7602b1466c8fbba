// The opening movie (ScreenMode 1): the file "opening" of "DATA\1" (movie
// resolution setting 1) or "DATA\2", shown full screen until it ends or the
// player skips it with a right click or Escape; then the title.
#include <filesystem>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundDevice.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"

void CADV::StartOpening() {
    const std::string name = System.movieHigh == 1 ? "DATA\\1\\opening" : "DATA\\2\\opening";
    Opening.reset();
    std::string why;
    const auto resolved = platform::ResolveGamePath(name, &why);
    std::error_code ec;
    if (!resolved || !resolved->exists || !std::filesystem::is_regular_file(resolved->path, ec)) {
        // No opening is no error: the title follows at once.
        app::gLog.Line(
            1, "CADV::StartOpening", 0,
            name + " is not there, the title follows (" +
                (resolved ? std::string(resolved->exists ? "not a file" : "missing") : why) + ")");
        EndOpening();
        return;
    }
    auto player = std::make_unique<MoviePlayer>();
    if (!player->Open(device_, &gSoundDevice, resolved->path.string(), true, MovieVolume())) {
        app::gLog.Line(
            2, "CADV::StartOpening", 0,
            name + " cannot be played, the title follows (" + player->Failure().step + ")");
        EndOpening();
        return;
    }
    Opening = std::move(player);
    Opening->Run();
    OpeningPlaying = true;
    OpeningEnded = false;
    app::gLog.Line(1, "CADV::StartOpening", 0, name + " plays");
}

void CADV::EndOpening() {
    Opening.reset();
    OpeningPlaying = false;
    OpeningEnded = true;
}

void CADV::OpeningInput() {
    // "--start": a new game on the first frame, in place of the opening.
    if (!StartScript.empty()) {
        const std::string script = StartScript;
        StartScript.clear();
        StartNewGame(script);
        return;
    }
    if (OpeningEnded && ScreenMode == 1) ScreenMode = 6;
}

void CADV::OpeningUpdate() {
    if (!OpeningPlaying || !Opening) return;
    Opening->Update();
    // The quad covers the screen with the used part of the texture, top row
    // first (the movie textures hold the picture upright). A frame without a
    // picture yet draws nothing and the opening goes on.
    if (const YuvPlanes picture = Opening->CurrentPicture(); picture.Valid()) {
        OpeningQuad.Set(0, 0, 800, 600, 0, 0, Opening->UMax(), Opening->VMax(), nullptr);
        OpeningQuad.SetBlendMode(MovieBlendMode);
        OpeningQuad.DrawPlanes(device_, picture, 0, 0, 800, 600);
    }
    if (Opening->CheckCompleted() == -1) {
        EndOpening();
        return;
    }
    // Only a right click in the window or Escape skips: never a left click,
    // a decide key or Alt+Return.
    if (!ScreenInputAccepted()) return;
    const bool inWindow = CursorX >= 0 && CursorX < 800 && CursorY >= 0 && CursorY < 600;
    if ((RightClick && inWindow) || (input_ && input_->KeyPressed(platform::key::Escape))) {
        app::gLog.Line(1, "CADV::OpeningUpdate", 0, "the opening was skipped");
        EndOpening();
    }
}
