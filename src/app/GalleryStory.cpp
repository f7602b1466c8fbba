// The galleries' way into the story and back: an unlocked entry's script run
// as the story, the end of that script back to its gallery, and leaving a
// gallery for the title. The galleries themselves (screens/GalleryScreen.h)
// own their pages; this is the story's side, which they reach through
// GalleryFlow.
#include <algorithm>
#include <string>

#include "app/Adv.h"
#include "app/ScreenHost.h"
#include "audio/SoundChannels.h"
#include "scene/LayerTiles.h"

void CADV::StartCgView(const std::string& script) {
    StartStory(script);
    FadeOverlay.SetAlpha(255);
    // The story is set for a look at pictures: an empty message window,
    // opaque and switched off, no menu; the first character slot emptied and
    // none shown; the background opaque and still, its names forgotten.
    TextBox.Clear();
    TextBox.SetAlpha(255);
    TextWindowOn = false;
    WindowHiddenByPlayer = false;
    WindowFade = 255;
    MenuOpen = false;
    for (ChrChannel& channel : Scene.chr[0].channels) {
        scene::ClearPages(channel.pages, kChrPages);
        channel.fileName.clear();
    }
    for (ChrSlot& slot : Scene.chr) slot.visible = false;
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Wipe.bgActive = false;
    std::fill(&Scene.bgNames[0][0], &Scene.bgNames[0][0] + sizeof Scene.bgNames, '\0');
    TextBox.ShowName(false);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    AutoModeOn = false;
    SkipModeOn = false;
    ScriptOwnerMode = 8;
    FullMenuAllowed = false;
}

void CADV::StartMemoryReplay(const std::string& script) {
    StartNewGame(script);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    ScriptOwnerMode = 9;
    FullMenuAllowed = false;
}

void CADV::LeaveGallery() {
    // The title's pictures come back on the background layer (channel 0
    // shown, nothing over it: a replay may have left channel 1 in front);
    // the title goes on in state 20 with its music check.
    ScreenMode = 6;
    TitleState = 20;
    Scene.bg.current = 0;
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    scene::SetTilesAlpha(Scene.bg.channels[1].tiles, 0);
    SubBGLoadFromPNG(1, "SYSTEM\\blank.png");
    SubBGLoadFromPNG(0, "SYSTEM\\TITLE\\title.png");
    scene::SetTilesAlpha(Scene.bg.channels[0].tiles, 255);
    FadeOverlay.SetBlendMode(0);
    FadeOverlay.SetAlpha(255);
}

void CADV::ReturnToGallery(int mode) {
    // What the script leaves behind must not show on the gallery or follow
    // the player into the next script: its movie, effects, waits, voices and
    // effect sounds; the menu is whole again.
    ReleaseSceneMovie();
    Effect = {};
    Raster = {};
    Quake = {};
    Wipe.bgActive = false;
    EndingMode = false;
    EndingFade = 0;
    Wait = {};
    Busy = false;
    AdvState = 0;
    MenuOpen = false;
    for (int i = 0; i < 8; ++i) {
        CStaticSound& slot = gEffects[static_cast<std::size_t>(i)];
        if (slot.IsPlaying()) slot.FadeOut(0);
    }
    for (int i = 0; i < kPlayedVoiceChannels; ++i) gVoices[static_cast<std::size_t>(i)].FadeOut(2);
    FullMenuAllowed = true;
    if (mode == 9) {
        PrepareMemoriesGallery();
    } else {
        PrepareCgGallery();
    }
    ScreenMode = mode == 9 ? 9 : 8;
    ScriptOwnerMode = 6;
    TitleState = 20;
}

void CADV::PrepareCgGallery() {
    GameScreenHost host(*this);
    CgGallery.Open(host, GalleryLists, Gallery);
}

void CADV::PrepareMemoriesGallery() {
    GameScreenHost host(*this);
    MemoriesGallery.Open(host, GalleryLists, Gallery);
}

void CADV::CgGalleryInput() {
    GameScreenHost host(*this);
    CgGallery.Input(host, host);
}

void CADV::CgGalleryUpdate() {
    GameScreenHost host(*this);
    CgGallery.Update(host, FrameMs);
}

void CADV::MemoriesGalleryInput() {
    GameScreenHost host(*this);
    MemoriesGallery.Input(host, host);
}

void CADV::MemoriesGalleryUpdate() {
    GameScreenHost host(*this);
    MemoriesGallery.Update(host, FrameMs);
}
