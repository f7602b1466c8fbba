/*
 * Resets the story scene's layers to their start state. Each background channel and each character
 * slot channel gets any missing texture pages made on the device, and its tiles are pointed at
 * cells of those pages. The transition records are then emptied. InitSceneLayers resets the
 * background first, then the three slots and the scene-wide flags, and logs how many milliseconds
 * each part took.
 */
#include <string>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Clock.h"
#include "scene/LayerTiles.h"

namespace {

// Creates the pages that do not exist yet (the first set-up, or after the
// device that made them went away). True when any page was made anew: the
// channel then no longer holds its remembered picture.
bool CreatePages(CTexture* pages, int count, RenderDevice* device) {
    bool created = false;
    for (int i = 0; i < count; ++i) {
        if (pages[i].Valid()) continue;
        pages[i].Create(device, kPageSize, kPageSize, kFormatA8R8G8B8);
        // Set on the attempt, not on Create's success, so any page that was invalid counts as made
        // anew.
        created = true;
    }
    return created;
}

void ResetBackground(BgLayer& bg, RenderDevice* device) {
    for (BgChannel& channel : bg.channels) {
        // Clearing the name makes a later load of the same picture decode it again instead of
        // trusting fresh, empty pages.
        if (CreatePages(channel.pages, kBgPages, device)) channel.fileName.clear();
        // The 800 x 600 decode target is only reallocated when its size differs, so a kept picture
        // survives a reset.
        if (channel.picture.Width() != kBgWidth || channel.picture.Height() != kBgHeight)
            channel.picture.Create(kBgWidth, kBgHeight);
        scene::SetupTiles(channel.tiles, kBgColumns, channel.pages, device, 0);
    }
    bg.current = 0;
    bg.fade = {};
    bg.scroll = {};
}

void ResetSlot(ChrSlot& slot, RenderDevice* device) {
    for (ChrChannel& channel : slot.channels) {
        if (CreatePages(channel.pages, kChrPages, device)) channel.fileName.clear();
        scene::SetupTiles(channel.tiles, kChrColumns, channel.pages, device, 0);
        // Shadow tiles show the same cells with blend mode 1; SetChannelAlpha then gives them 255
        // / 2 = 127 against the tiles' 255.
        scene::SetupTiles(channel.shadowTiles, kChrColumns, channel.pages, device, 1);
        scene::SetChannelAlpha(channel, 255);
    }
    slot.current = 0;
    slot.visible = false;
    slot.shadow = true;
    slot.position = 0;
    slot.change = {};
    slot.fade = {};
    slot.slide = {};
    slot.turn = {};
}

}  // namespace

void CADV::InitSceneLayers() {
    std::uint32_t start = platform::TimeGetTime();
    ResetBackground(Scene.bg, Device());
    app::gLog.Message(1, "BG_INIT " + std::to_string(platform::TimeGetTime() - start) + " ms");

    start = platform::TimeGetTime();
    for (ChrSlot& slot : Scene.chr) ResetSlot(slot, Device());
    // The slots' transition records were just emptied, so no per-kind flag may still say one runs.
    Scene.chrChangeActive = Scene.chrFadeActive = false;
    Scene.chrSlideActive = Scene.chrTurnActive = false;
    Scene.scrollWait = false;
    Scene.quakeX = Scene.quakeY = 0;
    app::gLog.Message(1, "CHR_INIT " + std::to_string(platform::TimeGetTime() - start) + " ms");
}
