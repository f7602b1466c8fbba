#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "render/Sprite.h"
#include "render/Texture.h"
#include "resource/Image.h"

// The story scene's picture state: the background layer and the three
// character slots with their tiles and texture pages. Every picture is cut
// into 16 x 16 tiles; a tile is one sprite showing one cell of a 256 x 256
// texture page (16 x 16 cells), so each tile carries its own alpha.

inline constexpr int kTileSize = 16;
inline constexpr int kPageCells = 16;      // cells per page row and column
inline constexpr int kTilesPerPage = 256;  // cells per page
inline constexpr int kPageSize = 256;      // page width and height in texels

inline constexpr int kBgWidth = 800;
inline constexpr int kBgHeight = 600;
inline constexpr int kBgColumns = 50;
inline constexpr int kBgRows = 38;  // the last row holds picture rows 592..599 only
inline constexpr int kBgTiles = kBgColumns * kBgRows;  // 1900
inline constexpr int kBgPages = 8;                     // page 7 holds the last 108 tiles

inline constexpr int kChrWidth = 512;
inline constexpr int kChrColumns = 32;
inline constexpr int kChrRows = 38;
inline constexpr int kChrTiles = kChrColumns * kChrRows;  // 1216
inline constexpr int kChrPages = 5;                       // page 4 holds the last 192 tiles

inline constexpr int kChrSlots = 3;  // "A", "B", "C"; C is drawn last, in front
inline constexpr int kChrPositions = 5;
// x of a slot picture's left edge for each position index; the picture
// centres lie at 170, 256, 400, 544 and 632.
inline constexpr int kChrPositionX[kChrPositions] = {-86, 0, 144, 288, 376};

// Bytes of one scene name kept for saved games (zero-terminated).
inline constexpr int kSceneNameBytes = 64;

// One of the background's two buffers.
struct BgChannel {
    std::string fileName;  // last requested name, "BG\" included
    CImage32 picture;      // 800 x 600 decode target
    CTexture pages[kBgPages];
    // Tile (c, r) has index 50r + c and shows page i / 256, cell (i % 16, (i % 256) / 16).
    std::array<CSprite, kBgTiles> tiles;
};

struct BgLayer {
    int current = 0;  // the channel on screen; a new picture goes into the other one
    BgChannel channels[2];
    struct CrossFade {
        bool active = false;
        int remaining = 0;  // ms
        float step = 0;     // 255 / duration
        float alpha = 0;
    } fade;
    struct Scroll {
        bool active = false;
        int direction = 0;   // 0 up, 1 down, 2 left, 3 right
        float progress = 0;  // pixels
        float speed = 0;     // pixels per ms
        int pageCount = 0;   // 2 while a scroll runs
        bool skippable = false;
    } scroll;
};

// One of a character slot's two buffers: a 512 x 608 picture.
struct ChrChannel {
    std::string fileName;  // last requested name, "CHR\" included
    CTexture pages[kChrPages];
    // Tile (c, r) has index 32r + c; cells as for the background.
    std::array<CSprite, kChrTiles> tiles;
    // The same cells drawn with the shadow blend (darkening by alpha) under a
    // turning slot; they always hold half the alpha the tiles were last given.
    std::array<CSprite, kChrTiles> shadowTiles;
};

struct ChrSlot {
    int current = 0;
    bool visible = false;
    bool shadow = true;  // a silhouette is drawn under the slot while it turns
    int position = 0;    // index into kChrPositionX
    ChrChannel channels[2];
    // "@chr_change": the new picture fades in over the old one (T ms), then
    // the old one fades out beneath it (T / 2 ms). step1 0 = idle.
    struct Change {
        float newAlpha = 0;
        float step1 = 0;
        int remaining1 = 0;
        float oldAlpha = 0;
        float step2 = 0;
        int remaining2 = 0;
    } change;
    // "@chr_fade_in" / "@chr_fade_out": rate > 0 in, < 0 out, 0 idle.
    struct Fade {
        float alpha = 0;
        float rate = 0;
        int remaining = 0;
        int elapsed = 0;
    } fade;
    // "@chr_slide_in", "@chr_slide_out", "@chr_move": duration 0 = not moving.
    struct Slide {
        int startX = 0, startY = 0;
        int endX = 0, endY = 0;
        std::uint32_t startTime = 0;  // system ms
        int duration = 0;             // ms
        bool clearAtEnd = false;      // slide-out: empty the slot when it arrives
    } slide;
    // "@chr_turn": duration 0 = not turning.
    struct Turn {
        float counter = 0;
        float rate = 0;  // 1000 / T
        float duration = 0;
    } turn;
};

// The character animation's record; its frame buffers are the channels of
// slots B and C (pattern p shows slot p / 2 + 1, channel p % 2).
struct ChrAnime {
    static constexpr int kSteps = 32;
    bool active = false;
    bool paused = false;
    int step = 0;
    std::uint32_t stepStart = 0;  // system ms
    struct Step {
        int pattern = 0;
        int wait = 0;  // ms
    } steps[kSteps];
};

struct SceneState {
    BgLayer bg;
    ChrSlot chr[kChrSlots];
    ChrAnime anime;

    // One character transition kind is drawn per frame; these say which run.
    bool chrChangeActive = false;
    bool chrFadeActive = false;
    bool chrSlideActive = false;
    bool chrTurnActive = false;

    // Set by "@bg_scroll" and "@bg_sync", cleared when a scroll ends; with
    // the scroll skippable it keeps the interpreter waiting.
    bool scrollWait = false;

    // Shift of the layers while the screen quakes; 0 otherwise.
    int quakeX = 0;
    int quakeY = 0;

    // Names (without the "BG\" or "CHR\" prefix) of the pictures last loaded
    // into each channel, kept for saved games.
    char bgNames[2][kSceneNameBytes] = {};
    char chrNames[kChrSlots][2][kSceneNameBytes] = {};
};
