// Saved games on the game object: saving the record of the page on screen
// with a thumbnail, the slot listing, and restoring a scene from a slot or
// from a rollback copy. The save/load screen and the title call these.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Sjis.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "scene/CharacterAnimation.h"

namespace {

void RestorePictures(CADV& adv, const text::SceneSnapshot& record, bool fromHistory);
void RestoreAnimeFrameAlphas(CADV& adv, const text::SceneSnapshot& record);
void RestoreSound(CADV& adv, const text::SceneSnapshot& record);

constexpr const char* kSource = "CADV::SaveLoad";

void SetTileAlphas(BgChannel* channel, int alpha) {
    for (CSprite& tile : channel->tiles) tile.SetAlpha(alpha);
}

void SetTileAlphas(ChrChannel* channel, int alpha) {
    for (CSprite& tile : channel->tiles) tile.SetAlpha(alpha);
    for (CSprite& tile : channel->shadowTiles) tile.SetAlpha(alpha / 2);
}

// The record's name as the layers keep it (zero-terminated, 64 bytes).
void KeepName(char (&kept)[kSceneNameBytes], const text::SceneSnapshot::Name& name) {
    std::memcpy(kept, name.data(), kSceneNameBytes);
    kept[kSceneNameBytes - 1] = '\0';
}

}  // namespace

bool CADV::SaveSlot(int slot) {
    // The thumbnail is the logical picture last drawn; without a device (or
    // before one exists) it is black.
    std::vector<std::uint8_t> screen;
    if (device_) screen = device_->ReadPixelsRgb();
    resource::CaptureThumbnail(screen, kBgWidth, kBgHeight, &Thumbnail);
    std::string why;
    if (!save::WriteSlot(slot, SceneRecord, Thumbnail, &why)) {
        why = platform::Sjis(why);  // paths on disk are UTF-8
        app::gLog.Line(2, kSource, slot, "save failed: " + why);
        platform::ShowMessageBox(platform::Sjis("セーブできませんでした。\n") + why, "",
                                 platform::BoxIcon::Error, window_ ? window_->Handle() : nullptr);
        return false;
    }
    app::gLog.Line(1, kSource, slot, "saved to " + save::SlotLogName(slot));
    // The slot file must be there now; the save/load screen lists it again.
    if (slot >= 0 && slot < save::kSlotCount && !save::ListSlot(slot).exists)
        app::gLog.Message(2, "SYSTEM ERROR: _stat failed.->" + save::SlotLogName(slot));
    return true;
}

bool CADV::LoadSlot(int slot) {
    text::SceneSnapshot record;
    std::string why;
    if (!save::ReadSlot(slot, &record, &why)) {
        // A slot that is not there fails quietly (an empty slot); a damaged
        // one says what is wrong with it.
        if (why == "missing") return false;
        if (why.rfind("0 version", 0) == 0)
            app::gLog.Message(2, "Savedata version info is Different this version.");
        app::gLog.Line(2, kSource, slot, "cannot load " + save::SlotLogName(slot) + ": " + why);
        return false;
    }
    // A record naming a script the game does not hold would leave the player
    // on an empty story: the slot is refused before anything changes.
    const std::string script = text::FieldText(record.scriptName);
    if (!Reader.CanOpen(script)) {
        app::gLog.Line(2, kSource, slot,
                       "cannot load " + save::SlotLogName(slot) + ": 4 script name: \"" + script +
                           "\" is not a script of this game");
        return false;
    }
    RestoreScene(record, false);
    app::gLog.Line(1, kSource, slot, "loaded " + save::SlotLogName(slot));
    return true;
}

bool CADV::RestoreHistoryPage(int index) {
    if (index < 0 || index >= History.Count()) return false;
    const text::SceneSnapshot record = History.At(index).scene;
    RestoreScene(record, true);
    return true;
}

void CADV::RestoreScene(const text::SceneSnapshot& record, bool fromHistory) {
    // Every picture is decoded again and the sounds start from the record.
    for (BgChannel& channel : Scene.bg.channels) channel.fileName.clear();
    for (ChrSlot& slot : Scene.chr)
        for (ChrChannel& channel : slot.channels) channel.fileName.clear();
    audio::StopMusic();
    for (CStaticSound& effect : gEffects) effect.Stop();

    SceneRecord = record;
    RestorePictures(*this, record, fromHistory);
    RestoreSound(*this, record);

    // The script, reopened also when it is the one open, at the page command.
    const std::string script = text::FieldText(record.scriptName);
    if (!Reader.Open(script)) app::gLog.Line(2, kSource, 0, "ERROR: Load fail [" + script + "]");
    Reader.SetPosition(std::min(record.position, Reader.TokenCount()));

    TextWindowOn = true;
    WindowHiddenByPlayer = false;
    TextState.windowFade = 255;
    TextBox.SetAlpha(255);
    Speakers = record.speakers;
    History.Clear();
    RollbackEnabled = RollbackEnabledCopy = record.rollbackEnabled != 0;
    SaveComment = record.comment;
    Movie.SetName(text::FieldText(record.movieName));
    FavourVars = record.favourVars;
    ScriptVars = record.scriptVars;
    AdvState = 0;
}

namespace {

void RestorePictures(CADV& adv, const text::SceneSnapshot& record, bool fromHistory) {
    adv.Scene.bg.current = record.bgCurrent;
    for (int c = 0; c < 2; ++c) {
        const auto& name = record.bgNames[static_cast<std::size_t>(c)];
        KeepName(adv.Scene.bgNames[c], name);
        if (name[0] != '\0') adv.SubBGLoadFromPNG(c, "BG\\" + text::FieldText(name));
    }
    SetTileAlphas(&adv.Scene.bg.channels[0], 255);
    SetTileAlphas(&adv.Scene.bg.channels[1], fromHistory || record.bgCurrent == 1 ? 255 : 0);
    adv.Scene.bg.fade = {};
    adv.Scene.bg.scroll = {};
    adv.Scene.scrollWait = false;

    for (int s = 0; s < kChrSlots; ++s) {
        ChrSlot& slot = adv.Scene.chr[s];
        const auto i = static_cast<std::size_t>(s);
        slot.current = record.chrCurrent[i];
        slot.position = record.chrPosition[i];
        slot.visible = record.chrVisible[i] != 0;
        slot.change = {};
        slot.fade = {};
        slot.slide = {};
        slot.turn = {};
        for (int c = 0; c < 2; ++c) {
            const auto& name = record.chrNames[i * 2 + static_cast<std::size_t>(c)];
            KeepName(adv.Scene.chrNames[s][c], name);
            if (name[0] != '\0') adv.SubChrLoadFromPNG(s, c, "CHR\\" + text::FieldText(name));
            // The record keeps no transition: a slot shows its current
            // channel settled, the other one hidden.
            SetTileAlphas(&slot.channels[c], c == slot.current ? 255 : 0);
        }
    }
    adv.Scene.anime.active = record.animeActive != 0;
    scene::RestoreAnimeSteps(record.animeSteps, platform::TimeGetTime(), &adv.Scene.anime);
    if (adv.Scene.anime.active) RestoreAnimeFrameAlphas(adv, record);
    adv.Scene.chrChangeActive = adv.Scene.chrFadeActive = adv.Scene.chrSlideActive =
        adv.Scene.chrTurnActive = false;
    adv.Scene.quakeX = adv.Scene.quakeY = 0;
    adv.Effects.raster.background = record.bgRaster != 0;
    adv.Effects.raster.allLayers = record.allLayersRaster != 0;
    // Covers and quakes are not part of the record: a page is only reached
    // once they have ended.
    adv.Effects.cover = {};
    adv.Effects.quake = {};
    adv.Wait = {};
    adv.Busy = false;
}

// The animation draws its frames at the alpha their tiles hold (a fade of
// slot B gives all four buffers its alpha), not at their slots' settled
// channel: each of the four takes the alpha the record saw on its first
// tile, so the frames show as they did when the page was recorded.
void RestoreAnimeFrameAlphas(CADV& adv, const text::SceneSnapshot& record) {
    for (int s = 1; s < kChrSlots; ++s) {
        for (int c = 0; c < 2; ++c) {
            const std::int32_t alpha = record.chrAlpha[static_cast<std::size_t>(s * 2 + c)];
            SetTileAlphas(&adv.Scene.chr[s].channels[c], std::clamp(alpha, 0, 255));
        }
    }
}

void RestoreSound(CADV& adv, const text::SceneSnapshot& record) {
    const std::string music = text::FieldText(record.musicName);
    adv.MusicPlaying = false;
    if (record.musicPlaying != 0 && !music.empty()) {
        std::string why;
        adv.MusicPlaying = audio::PlayMusic(music, record.musicLoop != 0, &why);
        if (!adv.MusicPlaying)
            app::gLog.Line(2, kSource, 0, "music failed. SOUND\\BGM\\" + music + " (" + why + ")");
    }
    for (int c = 0; c < text::SceneSnapshot::kEffectChannels; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::string name = text::FieldText(record.effectNames[i]);
        if (name.empty()) continue;
        CStaticSound& effect = gEffects[i];
        const std::string path = text::EffectPathOfField(name);
        if (!effect.Load(path)) {
            app::gLog.Line(2, kSource, c, "SE failed. " + path + " (" + effect.LoadFailure() + ")");
            continue;
        }
        if (record.effectLoop[i] != 0 && record.effectPlaying[i] != 0) effect.Play(true);
    }
}

}  // namespace
