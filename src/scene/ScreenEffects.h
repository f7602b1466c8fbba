#pragma once
#include <cstdint>
#include <span>

#include "scene/SceneState.h"

// The scene-wide effects the script starts: the background's three-band
// wipe, the colour fades and the black wipe and page covers drawn over the
// whole scene, the raster wave and the quake. Their records live in
// CADV::Effects (scene::ScreenEffectState); the commands, the frame steps and the
// drawing are in ScreenEffects.cpp. The pure rules the drawing rests on are
// declared at the bottom so that they can be checked without a device.

// The cover over the whole scene. Kinds: 0 white in, 1 white out, 2 black
// in, 3 black out (a colour sprite whose alpha follows value), 4 wipe in,
// 5 wipe out, 6 page in, 7 page out (black 16 x 16 tiles whose corner
// alphas follow the WipeGrid). Kinds 0, 2 and 4 hold the interpreter until
// they switch themselves off.
struct ScreenOverlay {
    bool active = false;
    int kind = 0;
    float rate = 0;     // value units per ms, set by the colour commands only
    float counter = 0;  // ms the colour fade has run
    int value = 0;      // trunc(counter x rate); above 255 the fade is over
};

// One value per background tile, shared by the background wipe and the
// wipe and page covers, with their clock. The raster counts down the same
// remaining time.
struct WipeGrid {
    float values[kBgRows][kBgColumns] = {};
    float remaining = 0;    // ms
    float rate = 0;         // value units per ms
    bool bgActive = false;  // "@bg_wipe3" runs
};

// The wave of "@bg_raster", "@chr_raster", "@all_raster".
struct RasterRecord {
    bool background = false;  // the background is drawn wavy
    bool allLayers = false;   // the character slots are drawn wavy
    float frequency = 0;      // degrees per tile row
    float growth = 0;         // the amplitude grows by growth x 0.1 per ms up to growth x 1000
    float amplitude = 0;      // thousandths of a pixel
    float fourth = 0;         // the fourth argument: kept, changes nothing on screen
};

// "@effect_quake": the layers shake while the scene waits in state 4. Its
// offsets of the frame go to SceneState::quakeX / quakeY.
struct QuakeRecord {
    bool active = false;
    int direction = 0;  // 0 vertical ("ver"), 1 horizontal ("hor")
    int duration = 0;   // ms
    int elapsed = 0;    // ms
    int frequency = 0;  // always 20
};

namespace scene {

// The screen effects' records: one field of the game object.
struct ScreenEffectState {
    ScreenOverlay cover;  // the cover of the "@effect_" commands
    WipeGrid wipe;        // background wipe, wipe and page covers; the raster's time
    RasterRecord raster;  // "@bg_raster", "@chr_raster", "@all_raster"
    QuakeRecord quake;    // "@effect_quake"
};

inline constexpr int kQuakeFrequency = 20;
inline constexpr int kQuakeAmplitude = 8;  // pixels at the start of a quake

// Fills the grid with the three-band pattern: upper and lower bands (rows
// 0..11, 26..37) go from right to left, the middle band from left to right.
// Incoming values start at 255 + 10 steps per column (a covered tile clears
// as its value falls); outgoing values start at 0 - 10 steps (a clear tile
// covers as its value rises).
void FillThreeBand(WipeGrid& grid, bool incoming);
// The diagonal page pattern: the top-left tile goes first, the bottom-right
// last.
void FillDiagonal(WipeGrid& grid, bool incoming);
// Sets every grid value.
void FillGrid(WipeGrid& grid, float value);

// A float value used as an alpha or offset: truncated toward zero, kept
// within the int range so that no value can overflow the conversion.
int Trunc(float value);

// The corner alphas of the cover tile (column c, row r), written into
// alpha (top-left, top-right, bottom-left, bottom-right), each truncated
// and clamped to 0..255: its own value, the value of the tile to its right,
// below, and diagonally below-right. A corner without such a tile (the
// last column or row) keeps the alpha it has, i.e. the one set for the tile
// drawn before.
void CoverCorners(const WipeGrid& grid, int c, int r, int (&alpha)[4]);

// The quake's offset after elapsed of duration ms: the angle moves in whole
// radians (20 x 360 x elapsed / duration degrees, integer division by 180),
// the size shrinks linearly from 8 pixels to 0. duration must be > elapsed.
int QuakeOffset(int elapsed, int duration);

// The raster's phase in degrees: the remaining time modulo 360.
float RasterPhase(float remaining);
// The horizontal shift of the top edge of tile row r.
float RasterRowOffset(int row, float frequency, float phase, float amplitude);

// Draws the tiles like DrawTiles, each row's top corners shifted by the
// raster offset of the row and its bottom corners by that of the next.
void DrawTilesWavy(RenderDevice* device, std::span<CSprite> tiles, int columns, int x, int y,
                   const RasterRecord& raster, float phase);

}  // namespace scene
