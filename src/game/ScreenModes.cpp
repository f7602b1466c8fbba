// The mode table: the input and update steps of each ScreenMode, the one
// place that says which screen runs in which mode. Each screen's step hands
// it the game object behind the screens' interfaces (GameScreenHost, made
// for the call).
#include "game/ScreenModes.h"

#include <string>

#include "game/Adv.h"
#include "game/ScreenHost.h"

namespace game {

namespace {

// Mode 1: the opening movie. "--start" starts a new game on the first frame
// in its place.
void OpeningInput(CADV& adv) {
    if (!adv.StartScript.empty()) {
        const std::string script = adv.StartScript;
        adv.StartScript.clear();
        adv.StartNewGame(script);
        return;
    }
    if (adv.Opening.Ended() && adv.ScreenMode == 1) adv.ScreenMode = 6;
}

void OpeningUpdate(CADV& adv) {
    GameScreenHost host(adv);
    // The opening is drawn with the scene movie's blend mode.
    adv.Opening.Update(host, adv.Device(), adv.Movie.BlendMode());
}

void SaveLoadInput(CADV& adv) {
    GameScreenHost host(adv);
    adv.SaveLoad.Input(host, host, host, host);
}

void SaveLoadUpdate(CADV& adv) {
    GameScreenHost host(adv);
    adv.SaveLoad.Update(host, host, host, adv.FrameMs);
}

void ConfigInput(CADV& adv) {
    GameScreenHost host(adv);
    adv.Config.Input(host, host, host);
}

void ConfigUpdate(CADV& adv) {
    GameScreenHost host(adv);
    adv.Config.Update(host, host, adv.FrameMs);
}

// The text history and the title read their input in their update step.
void TextHistoryUpdate(CADV& adv) {
    GameScreenHost host(adv);
    adv.HistoryScreen.Update(host, host, host, host, adv.FrameMs);
}

void TitleUpdate(CADV& adv) {
    GameScreenHost host(adv);
    adv.Title.Update(host, host, host, adv.FrameMs);
}

void GalleryInput(CADV& adv, screens::GalleryScreen& gallery) {
    GameScreenHost host(adv);
    gallery.Input(host, host);
}

void GalleryUpdate(CADV& adv, screens::GalleryScreen& gallery) {
    GameScreenHost host(adv);
    gallery.Update(host, adv.FrameMs);
}

void SoundModeInput(CADV& adv) {
    GameScreenHost host(adv);
    adv.SoundMode.Input(host, host);
}

void SoundModeUpdate(CADV& adv) {
    GameScreenHost host(adv);
    adv.SoundMode.Update(host, adv.FrameMs);
}

// By mode number:
//   1 opening movie   2 story   3 save/load   4 configuration   5 text history
//   6 title           8 CG gallery   9 memories gallery   12 sound mode
const ModeSteps kModes[] = {
    {},
    {&OpeningInput, &OpeningUpdate},
    {[](CADV& adv) { adv.StoryInput(); }, [](CADV& adv) { adv.StoryUpdate(); }},
    {&SaveLoadInput, &SaveLoadUpdate},
    {&ConfigInput, &ConfigUpdate},
    {nullptr, &TextHistoryUpdate},
    {nullptr, &TitleUpdate},
    {},  // 7
    {[](CADV& adv) { GalleryInput(adv, adv.CgGallery); },
     [](CADV& adv) { GalleryUpdate(adv, adv.CgGallery); }},
    {[](CADV& adv) { GalleryInput(adv, adv.MemoriesGallery); },
     [](CADV& adv) { GalleryUpdate(adv, adv.MemoriesGallery); }},
    {},  // 10
    {},  // 11
    {&SoundModeInput, &SoundModeUpdate},
};

}  // namespace

ModeSteps StepsOfMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(std::size(kModes))) return {};
    return kModes[mode];
}

}  // namespace game
