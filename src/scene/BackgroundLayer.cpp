/*
 * Loads background pictures into two channels and draws them. @bg_load fills the channel that is
 * not current. @bg_change swaps to it at once or cross-fades, and @bg_scroll slides the current
 * picture out while the other slides in; @bg_sync sets how the script waits on a scroll. A change,
 * fade or scroll ends by flipping bg.current (1 - current). Commands that start an effect set Busy
 * and AdvState 4, and the draw functions clear Busy when the effect ends. DrawBackground takes one
 * branch per frame: fade, raster, scroll, or plain tiles at the quake offset.
 */
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "app/Log.h"
#include "game/Adv.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "resource/PackArchive.h"
#include "save/GalleryData.h"
#include "scene/LayerTiles.h"
#include "scene/SceneCommands.h"
#include "scene/StoryHelpers.h"
#include "script/ScriptArgs.h"

namespace {

constexpr char kBgPrefix[] = "BG\\";
constexpr int kScrollUp = 0;
constexpr int kScrollDown = 1;
constexpr int kScrollLeft = 2;

// Distance of one scroll page: the screen height or width.
int ScrollPage(int direction) {
    // Directions 0 and 1 are vertical and move by the height; 2 and every higher value move by the
    // width, matching DrawScroll's default branch.
    return direction <= kScrollDown ? kBgHeight : kBgWidth;
}

int ScrollLimit(const BgLayer::Scroll& scroll) {
    // With pageCount 2, as CmdBgScroll sets it, the limit is exactly one page.
    return ScrollPage(scroll.direction) * (scroll.pageCount - 1);
}

int Elapsed(std::uint32_t from, std::uint32_t to) {
    // Subtracting as unsigned before the cast keeps the difference right across a clock wrap: from
    // 0xFFFFFFF0 to 0x10 gives 32.
    return static_cast<int>(to - from);
}

}  // namespace

bool CADV::SubBGLoadFromPNG(int channel, const std::string& name, CImage32* decoded) {
    if (channel < 0 || channel > 1) {
        app::gLog.Line(2, "CADV::SubBGLoadFromPNG", channel, "no such background channel");
        return false;
    }
    BgChannel& target = Scene.bg.channels[channel];
    // In ScreenMode 2 a name equal to the channel's loaded name counts as already loaded; every
    // LoadTimer stamp gets the same time, so the logged durations come out 0.
    if (ScreenMode == 2 && name == target.fileName) {
        app::gLog.Message(1, "@bg_load PNG load cache.");
        const std::uint32_t now = platform::TimeGetTime();
        for (std::uint32_t& stamp : LoadTimer) stamp = now;
        return true;
    }
    LoadTimer[0] = platform::TimeGetTime();
    // The interface's own pictures live in the system package.
    const PackArchive* pack = name.find("SYSTEM") != std::string::npos ? &gSystemPack : &gBgPack;
    bool loaded = false;
    // A picture decoded beforehand is swapped in, not copied; one of width 0 counts as a failure
    // and leaves the channel as it was.
    if (decoded) {
        loaded = decoded->Width() > 0;
        if (loaded) std::swap(target.picture, *decoded);
    } else {
        loaded = target.picture.LoadPngFromPack(name, pack) == kImageOk;
    }
    if (!loaded) {
        app::gLog.Line(
            2, "CADV::SubBGLoadFromPNG", 0,
            platform::Sjis("指定されたファイル ") + name + platform::Sjis(" のロードに失敗"));
        return false;
    }
    // The name is stored only after a successful load, so a failed load never satisfies the cache
    // check above.
    target.fileName = name;
    scene::UploadTiles(target.picture, kBgColumns, kBgRows, target.pages, kBgPages);
    LoadTimer[1] = platform::TimeGetTime();
    app::gLog.Message(1,
                      "@bg_load load time. " + std::to_string(Elapsed(LoadTimer[0], LoadTimer[1])));
    return true;
}

void scene::CmdBgLoad(CADV& adv, std::string_view command) {
    (void)command;
    const std::string name = adv.Reader.ReadToken();
    // Loading goes into the hidden channel; the picture appears only after a later change or
    // scroll.
    const int channel = 1 - adv.Scene.bg.current;
    char text[64];
    if (adv.SubBGLoadFromPNG(channel, kBgPrefix + name)) {
        std::snprintf(text, sizeof text, "(DISK %dms/VRAM %dms)",
                      Elapsed(adv.LoadTimer[0], adv.LoadTimer[1]),
                      Elapsed(adv.LoadTimer[2], adv.LoadTimer[3]));
        scene::LogScript(adv, 1,
                         "@bg_load. channel" + std::to_string(channel) + " : " + name + " " + text);
        scene::CopySceneName(adv.Scene.bgNames[channel], name);
    } else {
        scene::LogScript(adv, 2,
                         "@bg_load failed. channel" + std::to_string(channel) + " : " + name);
    }
    // Whether the picture loaded or not, a picture of the CG list counts as
    // seen from now on.
    const int cg = adv.GalleryLists.FindCg(name);
    if (cg >= 0) {
        adv.Gallery.cg[static_cast<std::size_t>(cg)] = 1;
        save::WriteGalleryData(platform::SaveFolder(), adv.Gallery);
    }
}

void scene::CmdBgChange(CADV& adv, std::string_view command) {
    (void)command;
    const int duration = script::ParseInt(adv.Reader.ReadToken());
    BgLayer& bg = adv.Scene.bg;
    // A duration of 0, 1 or below swaps the channels at once, with no fade and no busy state.
    if (duration < 2) {
        bg.current = 1 - bg.current;
        return;
    }
    bg.fade.active = true;
    bg.fade.remaining = duration;
    // Example: duration 500 gives a step of 0.51, so remaining * step runs from 255 down to 0 as
    // remaining falls.
    bg.fade.step = 255.0f / static_cast<float>(duration);
    bg.fade.alpha = 0;
    adv.Busy = true;
    adv.AdvState = 4;
}

void scene::CmdBgScroll(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string word, time;
    // A token without a comma gives -1 and is handled like an unknown direction word.
    const int direction =
        script::SplitFirstComma(argument, &word, &time) ? script::ScrollDirection(word) : -1;
    if (direction < 0) {
        // Without a known direction the scroll has no speed: skip the command.
        scene::LogArgumentError(adv, command, argument);
        return;
    }
    const int duration = script::ParseInt(time);
    BgLayer::Scroll& scroll = adv.Scene.bg.scroll;
    scroll = {};
    scroll.active = true;
    scroll.direction = direction;
    // Two pages hold the old and the new picture.
    scroll.pageCount = 2;
    scroll.skippable = true;
    if (duration > 0) {
        scroll.speed = static_cast<float>(ScrollPage(direction)) / static_cast<float>(duration);
    } else {
        // A time of 0 or below has no speed: the scroll is over at once.
        scroll.progress = static_cast<float>(ScrollLimit(scroll));
    }
    adv.Scene.scrollWait = true;
    adv.Busy = true;
    adv.AdvState = 4;
    // Both channels are made opaque because the scroll draws them side by side.
    for (BgChannel& channel : adv.Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
}

void scene::CmdBgSync(CADV& adv, std::string_view command) {
    (void)command;
    // While a scroll runs, the script waits in state 4 and the scroll can be skipped; otherwise
    // the state returns to 0 and skipping is switched off.
    if (adv.Scene.bg.scroll.active) {
        adv.AdvState = 4;
        adv.Scene.bg.scroll.skippable = true;
    } else {
        adv.AdvState = 0;
        adv.Scene.scrollWait = true;
        adv.Scene.bg.scroll.skippable = false;
    }
}

namespace {

// Cross-fade: channel 1 is always drawn over channel 0 and carries the alpha,
// fading out when it was current and in when it was not.
void DrawCrossFade(CADV& adv) {
    BgLayer& bg = adv.Scene.bg;
    auto& upper = bg.channels[1].tiles;
    bool ended = false;
    if (bg.fade.remaining < 1) {
        scene::SetTilesAlpha(upper, bg.current == 1 ? 0 : 255);
        bg.fade = {};
        adv.Busy = false;
        bg.current = 1 - bg.current;
        ended = true;
    } else {
        // Example: duration 500 and remaining 250 give alpha 127.5; with current 1 channel 1 is
        // fading out, and with current 0 the alpha becomes 127.5 on its way up.
        float alpha = static_cast<float>(bg.fade.remaining) * bg.fade.step;
        if (bg.current == 0) alpha = 255.0f - alpha;
        bg.fade.alpha = alpha;
        scene::SetTilesAlpha(upper, static_cast<int>(alpha));
        if (!scene::ScenePaused(adv)) {
            bg.fade.remaining -= scene::EffectFrameMs(adv);
            // A skip zeroes the remaining time, so the next frame takes the ending branch.
            if (scene::EffectSkipped(adv)) bg.fade.remaining = 0;
        }
    }
    scene::DrawTiles(adv.Device(), bg.channels[0].tiles, kBgColumns, 0, 0);
    scene::DrawTiles(adv.Device(), upper, kBgColumns, 0, 0);
    // The fade may end with channel 1 transparent behind channel 0; make it
    // opaque again so that a later plain swap to it shows its picture.
    if (ended) scene::SetTilesAlpha(upper, 255);
}

void DrawScroll(CADV& adv) {
    BgLayer& bg = adv.Scene.bg;
    BgLayer::Scroll& scroll = bg.scroll;
    // The progress is truncated to whole pixels for drawing.
    const int p = static_cast<int>(scroll.progress);
    int oldX = 0, oldY = 0, newX = 0, newY = 0;
    switch (scroll.direction) {
        case kScrollUp:
            // Scrolling up, the old picture rises by p and the new one starts one page below; at p
            // = kBgHeight the new one stands at 0.
            oldY = -p;
            newY = kBgHeight - p;
            break;
        case kScrollDown:
            oldY = p;
            newY = p - kBgHeight;
            break;
        case kScrollLeft:
            oldX = -p;
            newX = kBgWidth - p;
            break;
        default:
            oldX = p;
            newX = p - kBgWidth;
            break;
    }
    for (int channel = 0; channel < 2; ++channel) {
        const bool old = channel == bg.current;
        scene::DrawTiles(adv.Device(), bg.channels[channel].tiles, kBgColumns, old ? oldX : newX,
                         old ? oldY : newY);
    }
    const float limit = static_cast<float>(ScrollLimit(scroll));
    if (scroll.progress >= limit) {
        scroll = {};
        adv.Scene.scrollWait = false;
        adv.Busy = false;
        bg.current = 1 - bg.current;
        return;
    }
    if (scene::ScenePaused(adv)) return;
    // The scroll follows the effect speed even in ending mode.
    const int speedFactor = adv.System.effectSpeed == 1 ? 2 : 1;
    // Example: FrameMs 16 at effect speed 1 adds 32 * speed per frame, twice the normal advance.
    scroll.progress += static_cast<float>(adv.FrameMs * speedFactor) * scroll.speed;
    if (scroll.skippable && (adv.SkipKeyHeld || adv.System.effectSpeed == 2))
        scroll.progress = limit;
    // The clamp makes the last frame draw exactly one page along; the next frame then ends the
    // scroll.
    if (scroll.progress > limit) scroll.progress = limit;
}

}  // namespace

void CADV::DrawBackground() {
    BgLayer& bg = Scene.bg;
    if (bg.fade.active) {
        DrawCrossFade(*this);
        return;
    }
    // The background wipe goes on with the branches below in the same
    // frame, so the current channel is drawn once more with its tiles'
    // present alphas; the raster draws it wavy, without the quake.
    if (Effects.wipe.bgActive) DrawBackgroundWipe();
    if (Effects.raster.background) {
        DrawBackgroundRaster();
        return;
    }
    if (bg.scroll.active) {
        DrawScroll(*this);
        return;
    }
    scene::DrawTiles(Device(), bg.channels[bg.current].tiles, kBgColumns, Scene.quakeX,
                     Scene.quakeY);
}
