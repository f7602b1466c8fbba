// The screen effects: their commands, the background wipe inside
// DrawBackground, the overlay drawn over the layers and the message window,
// the raster step and the quake of the transition state.
#include "scene/ScreenEffects.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "game/Adv.h"
#include "scene/LayerTiles.h"
#include "scene/SceneCommands.h"
#include "scene/StoryHelpers.h"
#include "script/ScriptArgs.h"

namespace {

constexpr int kWhiteIn = 0, kWhiteOut = 1, kBlackIn = 2, kBlackOut = 3;
constexpr int kWipeIn = 4, kWipeOut = 5, kPageIn = 6, kPageOut = 7;
// The three-band pattern's values fall by 755 in t ms (the largest
// incoming value is 745), the diagonal one's by 1135 (1115 + 20).
constexpr float kBandSpan = 755.0f;
constexpr float kDiagonalSpan = 1135.0f;
constexpr size_t kRasterItems = 4;
constexpr char kBlankPicture[] = "SYSTEM\\blank.png";

// Fills the grid for a wipe or page of t ms. A time of 0 or below would
// divide by zero: the grid is set to where the effect ends (clear for an
// incoming one, covered for an outgoing one) and the remaining time below
// 0, so the effect ends on its first frame.
void StartGrid(WipeGrid& grid, int t, bool diagonal, bool incoming) {
    if (t <= 0) {
        scene::FillGrid(grid, incoming ? 0.0f : 255.0f);
        grid.remaining = -1;
        grid.rate = 0;
        return;
    }
    if (diagonal)
        scene::FillDiagonal(grid, incoming);
    else
        scene::FillThreeBand(grid, incoming);
    grid.remaining = static_cast<float>(t);
    grid.rate = (diagonal ? kDiagonalSpan : kBandSpan) / static_cast<float>(t);
}

void WaitForTransition(CADV& adv) {
    adv.Busy = true;
    adv.AdvState = 4;
}

// An effect that ends returns the transition wait to the script. Only the
// wait state is ended: a page or choice that the script reached meanwhile
// (a finished fade to a colour lets it run on) keeps its own state.
void EndTransition(CADV& adv) {
    adv.Busy = false;
    if (adv.AdvState == 4) adv.AdvState = 0;
}

// The advance of counters and remaining times: doubled at the fast effect
// speed; the skip key, effects off and the ending change nothing.
int OverlayFrameMs(const CADV& adv) {
    return adv.System.effectSpeed == 1 ? adv.FrameMs * 2 : adv.FrameMs;
}

// One pass over the tiles, row by row: each tile's value moves just before
// the tile is drawn, so its right and lower neighbours, whose values give
// its other corners, have not moved yet in this pass.
void DrawTileCover(CADV& adv, float delta) {
    CSprite& cover = adv.BlackSprite;
    for (int r = 0; r < kBgRows; ++r) {
        for (int c = 0; c < kBgColumns; ++c) {
            adv.Effects.wipe.values[r][c] += delta;
            scene::CoverCorners(adv.Effects.wipe, c, r, cover.alpha);
            // Queued as the layers' tiles are: the same quad as Draw, without
            // storing the sprite's vertices 1900 times a frame.
            cover.QueueRect(adv.Device(), static_cast<float>(kTileSize * c),
                            static_cast<float>(kTileSize * r), kTileSize, kTileSize);
        }
    }
}

// The end of a wipe or page out: the scene under the black is emptied, and
// the overlay stays as a black fade-out until the next overlay command.
void EmptyTheScene(CADV& adv) {
    adv.SubBGLoadFromPNG(adv.Scene.bg.current, kBlankPicture);
    for (ChrSlot& slot : adv.Scene.chr) {
        ChrChannel& shown = slot.channels[slot.current];
        scene::ClearPages(shown.pages, kChrPages);
        // The pages no longer hold the remembered picture.
        shown.fileName.clear();
    }
    adv.BlackSprite.SetAlpha(255);
    adv.Effects.cover.kind = kBlackOut;
    adv.TextBox.SetAlpha(0);
    adv.TextWindowOn = false;
    adv.TextBox.Reveal(-1);
    adv.TextBox.ShowName(false);
    adv.TextBox.ShowWaitMark(false);
}

}  // namespace

void scene::CmdBgWipe3(CADV& adv, std::string_view /*command*/) {
    StartGrid(adv.Effects.wipe, script::ParseInt(adv.Reader.ReadToken()), false, true);
    adv.Effects.wipe.bgActive = true;
    WaitForTransition(adv);
}

// "@effect_white_in", "@effect_white_out", "@effect_black_in",
// "@effect_black_out" t.
void scene::CmdEffectColour(CADV& adv, std::string_view command) {
    const int t = script::ParseInt(adv.Reader.ReadToken());
    const bool white = command.find("white") != std::string_view::npos;
    const bool out = command.ends_with("_out");
    adv.Effects.cover.active = true;
    adv.Effects.cover.kind = (white ? kWhiteIn : kBlackIn) + (out ? 1 : 0);
    adv.Effects.cover.counter = 0;
    if (t > 0) {
        adv.Effects.cover.rate = (white ? 255.0f : 256.0f) / static_cast<float>(t);
        adv.Effects.cover.value = 0;
    } else {
        // No time to fade in (the rate would divide by zero): the fade is
        // over at once, at its target colour.
        adv.Effects.cover.rate = 0;
        adv.Effects.cover.value = 256;
    }
    WaitForTransition(adv);
}

// "@effect_wipe3_in", "@effect_wipe3_out", "@effect_page_in",
// "@effect_page_out" t. The counter, rate and value of the last colour fade
// stay as they are.
void scene::CmdEffectCover(CADV& adv, std::string_view command) {
    const int t = script::ParseInt(adv.Reader.ReadToken());
    const bool page = command.find("page") != std::string_view::npos;
    const bool incoming = command.ends_with("_in");
    StartGrid(adv.Effects.wipe, t, page, incoming);
    if (incoming) {
        // The picture loaded before comes out from under the black.
        BgLayer& bg = adv.Scene.bg;
        bg.current = 1 - bg.current;
        if (bg.current == 1)
            for (BgChannel& channel : bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    }
    adv.Effects.cover.active = true;
    adv.Effects.cover.kind = (page ? kPageIn : kWipeIn) + (incoming ? 0 : 1);
    WaitForTransition(adv);
}

// "@bg_raster", "@chr_raster", "@all_raster" f,g,d,s: at least four numbers
// in one comma-separated token; fewer is an argument error and the command
// is skipped.
void scene::CmdRaster(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    const std::vector<std::string> items = script::SplitAtCommas(argument);
    if (items.size() < kRasterItems) {
        scene::LogArgumentError(adv, command, argument);
        return;
    }
    adv.Effects.raster.frequency = static_cast<float>(script::ParseInt(items[0]));
    adv.Effects.raster.growth = static_cast<float>(script::ParseInt(items[1]));
    adv.Effects.wipe.remaining = static_cast<float>(script::ParseInt(items[2]));
    // The fourth number is kept; the wave is drawn with the frequency the
    // command gave, so it has nothing to change.
    adv.Effects.raster.fourth = static_cast<float>(script::ParseInt(items[3]));
    adv.Effects.raster.amplitude = 0;
    if (command != "@chr_raster") adv.Effects.raster.background = true;
    if (command != "@bg_raster") adv.Effects.raster.allLayers = true;
    WaitForTransition(adv);
}

// "@effect_quake" direction,t: "ver" or "hor". A missing comma or another
// direction word is an argument error and the command is skipped.
void scene::CmdEffectQuake(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    std::string direction, time;
    const bool split = script::SplitFirstComma(argument, &direction, &time);
    if (!split || (direction != "ver" && direction != "hor")) {
        scene::LogArgumentError(adv, command, argument);
        return;
    }
    adv.Effects.quake.active = true;
    adv.Effects.quake.direction = direction == "ver" ? 0 : 1;
    adv.Effects.quake.duration = script::ParseInt(time);
    adv.Effects.quake.elapsed = 0;
    adv.Effects.quake.frequency = scene::kQuakeFrequency;
    WaitForTransition(adv);
}

void CADV::DrawBackgroundWipe() {
    BgLayer& bg = Scene.bg;
    auto& incoming = bg.channels[1 - bg.current].tiles;
    auto& outgoing = bg.channels[bg.current].tiles;
    // Whole value units per frame; neither the effect speed nor the skip
    // key changes the wipe.
    const float step =
        static_cast<float>(scene::Trunc(static_cast<float>(FrameMs) * Effects.wipe.rate));
    for (int r = 0; r < kBgRows; ++r) {
        for (int c = 0; c < kBgColumns; ++c) {
            float& value = Effects.wipe.values[r][c];
            value -= step;
            outgoing[static_cast<std::size_t>(r * kBgColumns + c)].SetAlpha(scene::Trunc(value));
        }
    }
    // Tiles do not overlap, so the whole new picture first and the old one
    // over it give the same pixels as tile by tile, in two texture runs.
    scene::SetTilesAlpha(incoming, 255);
    scene::DrawTiles(Device(), incoming, kBgColumns, 0, 0);
    scene::DrawTiles(Device(), outgoing, kBgColumns, 0, 0);
    Effects.wipe.remaining -= static_cast<float>(FrameMs);
    if (Effects.wipe.remaining >= 0) return;
    Effects.wipe.bgActive = false;
    EndTransition(*this);
    bg.current = 1 - bg.current;
    for (BgChannel& channel : bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
}

void CADV::DrawBackgroundRaster() {
    BgChannel& shown = Scene.bg.channels[Scene.bg.current];
    scene::DrawTilesWavy(Device(), shown.tiles, kBgColumns, 0, 0, Effects.raster,
                         scene::RasterPhase(Effects.wipe.remaining));
}

void CADV::StepQuake() {
    Scene.quakeX = 0;
    Scene.quakeY = 0;
    if (!Effects.quake.active) return;
    if (Effects.quake.elapsed >= Effects.quake.duration) {
        Effects.quake.active = false;
        Busy = false;
        return;
    }
    const int offset = scene::QuakeOffset(Effects.quake.elapsed, Effects.quake.duration);
    (Effects.quake.direction == 0 ? Scene.quakeY : Scene.quakeX) = offset;
    // Saturating: a quake of nearly INT_MAX ms must not wrap around.
    Effects.quake.elapsed =
        FrameMs > INT_MAX - Effects.quake.elapsed ? INT_MAX : Effects.quake.elapsed + FrameMs;
}

void CADV::DrawScreenOverlay() {
    ScreenOverlay& overlay = Effects.cover;
    const int kind = overlay.kind;
    // 1. The cover.
    if (kind <= kBlackOut) {
        CSprite& colour = kind <= kWhiteOut ? WhiteSprite : BlackSprite;
        colour.SetAlpha(kind % 2 == 0 ? 255 - overlay.value : overlay.value);
        colour.Draw(device_, 0, 0, kBgWidth, kBgHeight);
    } else {
        const float delta = static_cast<float>(FrameMs) * Effects.wipe.rate;
        DrawTileCover(*this, kind == kWipeIn || kind == kPageIn ? -delta : delta);
    }
    const int time = OverlayFrameMs(*this);
    // 2. The end of a wipe or page.
    if (kind >= kWipeIn) {
        if (Effects.wipe.remaining < 0) {
            EndTransition(*this);
            if (kind == kWipeOut || kind == kPageOut)
                EmptyTheScene(*this);
            else
                overlay.active = false;
        }
        Effects.wipe.remaining -= static_cast<float>(time);
    }
    // 3. The colour fade's counter, for every kind.
    if (overlay.value > 255) {
        EndTransition(*this);
        if (kind == kWhiteIn || kind == kBlackIn) overlay.active = false;
    } else {
        overlay.counter += static_cast<float>(time);
        overlay.value = scene::Trunc(overlay.counter * overlay.rate);
    }
}

void CADV::StepRaster() {
    RasterRecord& raster = Effects.raster;
    if (std::fabs(raster.amplitude) < raster.growth * 1000.0f)
        raster.amplitude += static_cast<float>(FrameMs) * raster.growth * 0.1f;
    Effects.wipe.remaining -= static_cast<float>(FrameMs);
    if (Effects.wipe.remaining >= 0) return;
    raster.background = false;
    raster.allLayers = false;
    EndTransition(*this);
}
