#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Log.h"
#include "game/Adv.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "scene/StoryHelpers.h"

// The character layer's loader and its drawing, one transition kind per
// frame. The command handlers are in CharacterCommands.cpp.

bool CADV::SubChrLoadFromPNG(int slot, int channel, const std::string& name) {
    constexpr char kSource[] = "CADV::SubChrLoadFromPNG";
    if (slot < 0 || slot >= kChrSlots || channel < 0 || channel > 1) {
        app::gLog.Line(2, kSource, slot, "no such character slot or channel");
        return false;
    }
    ChrChannel& target = Scene.chr[slot].channels[channel];
    if (name == target.fileName) {
        app::gLog.Line(1, kSource, 0, "@chr_load PNG load cache.");
        return true;
    }
    CImage32 picture;
    if (picture.LoadPngFromPack(name, &gChrPack) != kImageOk) {
        app::gLog.Line(2, kSource, 0, "PNG Load failed. -> " + name);
        return false;
    }
    target.fileName = name;
    scene::UploadTiles(picture, kChrColumns, kChrRows, target.pages, kChrPages);
    return true;
}

namespace {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Draws a visible slot's channel with tile (c, r) at (16c + x, 16r + y) plus
// the quake shift. An alpha of 0 keeps the tiles' present alpha. Only the
// tiles take the alpha: the shadow tiles get half of a channel's alpha when a
// command sets it, and drawing leaves them as they are. While the all-layers
// raster runs the slot is drawn wavy.
void DrawSlotAt(CADV& adv, ChrSlot& slot, int channel, int alpha, int x, int y) {
    if (!slot.visible) return;
    ChrChannel& target = slot.channels[channel];
    if (alpha != 0) scene::SetTilesAlpha(target.tiles, alpha);
    const int left = x + adv.Scene.quakeX, top = y + adv.Scene.quakeY;
    if (adv.Effects.raster.allLayers)
        scene::DrawTilesWavy(adv.Device(), target.tiles, kChrColumns, left, top, adv.Effects.raster,
                             scene::RasterPhase(adv.Effects.wipe.remaining));
    else
        scene::DrawTiles(adv.Device(), target.tiles, kChrColumns, left, top);
}

// The same at the slot's place in the position table.
void DrawSlot(CADV& adv, ChrSlot& slot, int channel, int alpha) {
    DrawSlotAt(adv, slot, channel, alpha, kChrPositionX[slot.position], 0);
}

void SwapChannel(ChrSlot& slot) {
    slot.current = 1 - slot.current;
}

// One axis of a slide: from start toward end in proportion to the elapsed
// time, truncated toward zero, never past the end.
int SlideAxis(int start, int end, std::int64_t elapsed, int duration) {
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(end) - start);
    const std::int64_t moved = elapsed * distance / duration;
    if (moved >= distance) return end;
    return end >= start ? start + static_cast<int>(moved) : start - static_cast<int>(moved);
}

Point SlidePoint(const CADV& adv, ChrSlot& slot) {
    ChrSlot::Slide& slide = slot.slide;
    if (slide.duration == 0) {
        slide.endX = kChrPositionX[slot.position];
        slide.endY = 0;
        return {slide.endX, slide.endY};
    }
    std::int64_t elapsed = static_cast<std::int32_t>(adv.FrameClock - slide.startTime);
    if (elapsed < 0) elapsed = 0;
    if (!adv.EndingMode && adv.System.effectSpeed == 1) elapsed *= 2;
    if (scene::EffectSkipped(adv)) elapsed = slide.duration;
    if (elapsed >= slide.duration) return {slide.endX, slide.endY};
    return {SlideAxis(slide.startX, slide.endX, elapsed, slide.duration),
            SlideAxis(slide.startY, slide.endY, elapsed, slide.duration)};
}

void DrawSlides(CADV& adv) {
    SceneState& state = adv.Scene;
    Point points[kChrSlots];
    for (int s = 0; s < kChrSlots; ++s) {
        ChrSlot& slot = state.chr[s];
        points[s] = SlidePoint(adv, slot);
        DrawSlotAt(adv, slot, slot.current, 0, points[s].x, points[s].y);
    }
    bool allArrived = true;
    for (int s = 0; s < kChrSlots; ++s) {
        ChrSlot& slot = state.chr[s];
        if (!(points[s] == Point{slot.slide.endX, slot.slide.endY})) {
            allArrived = false;
            continue;
        }
        slot.slide.duration = 0;
        if (!slot.slide.clearAtEnd) continue;
        // A slide-out empties the slot: it now shows a transparent channel.
        ChrChannel& back = slot.channels[1 - slot.current];
        scene::ClearPages(back.pages, kChrPages);
        // The pages no longer hold the remembered picture, so loading that
        // name again must decode it.
        back.fileName.clear();
        SwapChannel(slot);
        slot.slide.clearAtEnd = false;
    }
    if (allArrived) {
        state.chrSlideActive = false;
        adv.Busy = false;
    }
}

// The turn: the figure narrows to a vertical line at its centre and widens
// again showing the back channel, like a card turned about its axis. Returns
// true when the slot is finished or idle.
bool DrawTurn(CADV& adv, ChrSlot& slot) {
    ChrSlot::Turn& turn = slot.turn;
    if (turn.duration == 0) {
        DrawSlot(adv, slot, slot.current, 255);
        return true;
    }
    if (!slot.visible) {
        // An invisible slot would never advance; it turns at once instead,
        // so that the scene cannot wait for it for ever.
        turn = {};
        SwapChannel(slot);
        return true;
    }
    const float factor = adv.System.effectSpeed == 1 && !adv.EndingMode ? 2.0f : 1.0f;
    turn.counter += static_cast<float>(adv.FrameMs) * turn.rate * factor;
    if (scene::EffectSkipped(adv)) turn.counter = turn.duration;
    bool finished = false;
    // With a negative time the rate is negative too and the counter would
    // run away from the end for ever (for small times) or just past it: such
    // a turn ends in its first frame, drawn once at full width.
    if (turn.duration < 0 || turn.counter >= turn.duration) {
        turn.counter = turn.duration;
        finished = true;
    }
    constexpr float kPi = 3.141592f;
    const float w = std::fabs(std::cos(kPi * turn.counter / turn.duration));
    const int channel = turn.counter <= turn.duration / 2 ? slot.current : 1 - slot.current;
    ChrChannel& shown = slot.channels[channel];
    const float left = 256.0f + static_cast<float>(kChrPositionX[slot.position] + adv.Scene.quakeX);
    const float top = static_cast<float>(adv.Scene.quakeY);
    for (int pass = slot.shadow ? 0 : 1; pass < 2; ++pass) {
        auto& tiles = pass == 0 ? shown.shadowTiles : shown.tiles;
        // The shadow lies 8 pixels lower and 8 x w further right.
        const float shift = pass == 0 ? 8.0f : 0.0f;
        for (int i = 0; i < kChrTiles; ++i) {
            const int c = i % kChrColumns;
            const int r = i / kChrColumns;
            const float x = static_cast<float>((c - 16) * kTileSize) * w + left + shift * w;
            const float y = static_cast<float>(r * kTileSize) + top + shift;
            tiles[static_cast<std::size_t>(i)].Draw(adv.Device(), x, y, kTileSize * w, kTileSize);
        }
    }
    if (finished) {
        turn.duration = 0;
        SwapChannel(slot);
    }
    return finished;
}

void DrawTurns(CADV& adv) {
    bool allDone = true;
    for (ChrSlot& slot : adv.Scene.chr) allDone = DrawTurn(adv, slot) && allDone;
    if (allDone) {
        adv.Scene.chrTurnActive = false;
        adv.Busy = false;
    }
}

// Change: the new picture fades in over the fully opaque old one (T ms),
// then the old one fades out underneath it (T / 2 ms), which removes the
// parts of the old figure the new one does not cover. True when finished.
bool DrawChange(CADV& adv, ChrSlot& slot) {
    ChrSlot::Change& change = slot.change;
    if (change.step1 == 0) {
        DrawSlot(adv, slot, slot.current, 255);
        return true;
    }
    DrawSlot(adv, slot, slot.current, static_cast<int>(change.oldAlpha));
    change.newAlpha = 255.0f - static_cast<float>(change.remaining1) * change.step1;
    DrawSlot(adv, slot, 1 - slot.current, static_cast<int>(change.newAlpha));
    const bool skipped = scene::EffectSkipped(adv);
    const int time = scene::EffectFrameMs(adv);
    change.remaining1 = skipped ? 0 : change.remaining1 - time;
    if (change.remaining1 >= 1) return false;
    change.newAlpha = 0;
    change.remaining2 = skipped ? 0 : change.remaining2 - time;
    change.oldAlpha = static_cast<float>(change.remaining2) * change.step2;
    if (change.remaining2 >= 1) return false;
    change.step1 = 0;
    SwapChannel(slot);
    return true;
}

void DrawChanges(CADV& adv) {
    bool allDone = true;
    for (ChrSlot& slot : adv.Scene.chr) allDone = DrawChange(adv, slot) && allDone;
    if (allDone) {
        adv.Scene.chrChangeActive = false;
        adv.Busy = false;
    }
}

// Fade in or out; a slot with rate 0 is idle, drawn plainly and finished.
bool DrawFade(CADV& adv, ChrSlot& slot) {
    ChrSlot::Fade& fade = slot.fade;
    if (fade.rate == 0) {
        DrawSlot(adv, slot, slot.current, 255);
        return true;
    }
    const bool skipped = scene::EffectSkipped(adv);
    const int time = scene::EffectFrameMs(adv);
    fade.elapsed = skipped ? fade.remaining : fade.elapsed + time;
    const float progress = static_cast<float>(fade.elapsed) * fade.rate;
    if (fade.rate < 0) {
        fade.alpha = progress + 255.0f;
        if (fade.alpha < 1) fade.alpha = 0;
    } else {
        fade.alpha = progress;
    }
    DrawSlot(adv, slot, slot.current, static_cast<int>(fade.alpha));
    fade.remaining = skipped ? -1 : fade.remaining - time;
    if (fade.remaining >= 0) return false;
    if (fade.rate < 0) slot.visible = false;
    fade.rate = 0;
    return true;
}

void DrawFades(CADV& adv) {
    bool allDone = true;
    for (ChrSlot& slot : adv.Scene.chr) allDone = DrawFade(adv, slot) && allDone;
    if (allDone) {
        adv.Scene.chrFadeActive = false;
        adv.Busy = false;
    }
}

}  // namespace

void scene::DrawChrSlot(CADV& adv, ChrSlot& slot, int channel, int alpha) {
    DrawSlot(adv, slot, channel, alpha);
}

void CADV::DrawCharacters() {
    if (Scene.chrSlideActive) {
        DrawSlides(*this);
    } else if (Scene.chrTurnActive) {
        DrawTurns(*this);
    } else if (Scene.chrChangeActive) {
        DrawChanges(*this);
    } else if (Scene.anime.active) {
        DrawAnimation();
    } else if (Scene.chrFadeActive) {
        DrawFades(*this);
    } else {
        for (ChrSlot& slot : Scene.chr) DrawSlot(*this, slot, slot.current, 255);
    }
}
