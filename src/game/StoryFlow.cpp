// The ways into the story and out of it, on the game object: a new game, a
// gallery's script run as the story and its end back to the gallery, the
// return to the title from the story or a gallery. The screens that lead
// here (screens/TitleScreen.h, screens/GalleryScreen.h) own their own state
// and reach these through GameScreenHost; the title's preparation and the
// opening, which start-up runs, are entered here too.
#include <algorithm>
#include <string>

#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "platform/GameFiles.h"
#include "scene/LayerTiles.h"

namespace {

void DropStoryLeftovers(CADV& adv);

// The script effect slots the title silences.
constexpr int kScriptSlots = 8;

}  // namespace

void CADV::PrepareTitle() {
    GameScreenHost host(*this);
    Title.Prepare(
        host, host,
        {ChoiceArt.battleTiles.data(), script::kBattleTileColumns, script::kBattleTileRows});
}

void CADV::StartOpening() {
    Opening.Start(device_, System.movieHigh == 1, movie::VolumeOfSetting(System.movieVolume));
}

void CADV::StartNewGame(const std::string& scriptName) {
    StartStory(scriptName);
    FadeOverlay.SetAlpha(255);
    // The message window: empty, opaque, switched off, not hidden or faded
    // by the player, no name plate.
    TextBox.Clear();
    TextBox.SetAlpha(255);
    TextBox.ShowName(false);
    TextWindowOn = false;
    WindowHiddenByPlayer = false;
    TextState.windowFade = 255;
    Menu.Close();
    AutoModeOn = false;
    SkipModeOn = false;
    // The character slots: empty pictures, nothing shown, no transition.
    for (ChrSlot& slot : Scene.chr) {
        for (ChrChannel& channel : slot.channels) {
            scene::ClearPages(channel.pages, kChrPages);
            channel.fileName.clear();
            scene::SetChannelAlpha(channel, 255);
        }
        slot.current = 0;
        slot.visible = false;
        slot.position = 0;
        slot.change = {};
        slot.fade = {};
        slot.slide = {};
        slot.turn = {};
    }
    Scene.chrChangeActive = Scene.chrFadeActive = false;
    Scene.chrSlideActive = Scene.chrTurnActive = false;
    Scene.anime.active = false;
    // The background: both channels opaque, no transition; no remembered
    // picture names.
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Scene.scrollWait = false;
    Effects.wipe.bgActive = false;
    std::fill(&Scene.bgNames[0][0], &Scene.bgNames[0][0] + sizeof Scene.bgNames, '\0');
    std::fill(&Scene.chrNames[0][0][0], &Scene.chrNames[0][0][0] + sizeof Scene.chrNames, '\0');
    ScriptOwnerMode = 6;
    // A new game has the whole in-game menu, even after a gallery script
    // that left by the menu's return to the title.
    Menu.SetFullMenu(true);
}

void CADV::FadeOutScriptSounds() {
    for (int i = 0; i < kScriptSlots; ++i) {
        CStaticSound& slot = gEffects[static_cast<std::size_t>(i)];
        if (slot.IsPlaying()) slot.FadeOut(0);
    }
    for (int i = 0; i < kPlayedVoiceChannels; ++i) gVoices[static_cast<std::size_t>(i)].FadeOut(2);
}

namespace {

void DropStoryLeftovers(CADV& adv) {
    adv.Movie.Release();
    adv.Effects.cover = {};
    adv.Effects.raster = {};
    adv.Effects.quake = {};
    adv.Effects.wipe.bgActive = false;
    adv.EndingMode = false;
    adv.EndingFade = 0;
    adv.Wait = {};
    adv.Busy = false;
    adv.AdvState = 0;
}

}  // namespace

void CADV::ReturnToTitle() {
    // 1. The sounds of the story fade out.
    gMusic.FadeOut(0);
    FadeOutScriptSounds();
    // 2. The read-text marks.
    ReadText.Write(save::ReadTextDataPath(platform::SaveFolder()));
    DropStoryLeftovers(*this);
    // 3. to 7.
    PrepareTitle();
    ScreenMode = 6;
    Title.Wait();
    Confirm.Close();
    gMusic.Stop();
}

void CADV::LeaveStoryForTitle() {
    // The story is left behind as a new game would find it: both background
    // layers opaque, no background transition, no save comment, the in-game
    // menu closed.
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Scene.scrollWait = false;
    SaveComment.fill('\0');
    SceneRecord.comment.fill('\0');
    Menu.Reset();
    ReturnToTitle();
}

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
    TextState.windowFade = 255;
    Menu.Close();
    for (ChrChannel& channel : Scene.chr[0].channels) {
        scene::ClearPages(channel.pages, kChrPages);
        channel.fileName.clear();
    }
    for (ChrSlot& slot : Scene.chr) slot.visible = false;
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Effects.wipe.bgActive = false;
    std::fill(&Scene.bgNames[0][0], &Scene.bgNames[0][0] + sizeof Scene.bgNames, '\0');
    TextBox.ShowName(false);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    AutoModeOn = false;
    SkipModeOn = false;
    ScriptOwnerMode = 8;
    Menu.SetFullMenu(false);
}

void CADV::StartMemoryReplay(const std::string& script) {
    StartNewGame(script);
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    ScriptOwnerMode = 9;
    Menu.SetFullMenu(false);
}

void CADV::LeaveGallery() {
    // The title's pictures come back on the background layer (channel 0
    // shown, nothing over it: a replay may have left channel 1 in front);
    // the title goes on in state 20 with its music check.
    ScreenMode = 6;
    Title.Wait();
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
    DropStoryLeftovers(*this);
    Menu.Close();
    FadeOutScriptSounds();
    Menu.SetFullMenu(true);
    if (mode == 9) {
        PrepareMemoriesGallery();
    } else {
        PrepareCgGallery();
    }
    ScreenMode = mode == 9 ? 9 : 8;
    ScriptOwnerMode = 6;
    Title.Wait();
}

void CADV::PrepareCgGallery() {
    GameScreenHost host(*this);
    CgGallery.Open(host, GalleryLists, Gallery);
}

void CADV::PrepareMemoriesGallery() {
    GameScreenHost host(*this);
    MemoriesGallery.Open(host, GalleryLists, Gallery);
}
