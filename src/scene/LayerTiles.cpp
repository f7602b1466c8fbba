#include "scene/LayerTiles.h"

#include <algorithm>
#include <cstring>

#include "platform/Sjis.h"
#include "resource/Image.h"

namespace scene {

void SetupTiles(std::span<CSprite> tiles, int columns, CTexture* pages, RenderDevice* device,
                int blendMode) {
    constexpr float kCell = 1.0f / kPageCells;
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        const int cell = i % kTilesPerPage;
        const float u = static_cast<float>(cell % kPageCells) * kCell;
        const float v = static_cast<float>(cell / kPageCells) * kCell;
        CSprite& tile = tiles[static_cast<std::size_t>(i)];
        tile.Set(static_cast<float>(kTileSize * (i % columns)),
                 static_cast<float>(kTileSize * (i / columns)), kTileSize, kTileSize, u, v,
                 u + kCell, v + kCell, &pages[i / kTilesPerPage]);
        tile.SetDevice(device);
        tile.SetBlendMode(blendMode);
    }
}

namespace {

// Copies tile i of a picture with that many columns into its cell of a
// 256 x 256 page; the part of the tile outside the picture is left as is.
void CopyTile(const CImage32& picture, int columns, int i, CImage32& page) {
    const int x = kTileSize * (i % columns);
    const int y = kTileSize * (i / columns);
    const int width = std::clamp(picture.Width() - x, 0, kTileSize);
    const int height = std::clamp(picture.Height() - y, 0, kTileSize);
    const int cell = i % kTilesPerPage;
    if (width > 0 && height > 0)
        page.CopyRect(picture, kTileSize * (cell % kPageCells), kTileSize * (cell / kPageCells),
                      width, height, x, y);
}

}  // namespace

void UploadTiles(const CImage32& picture, int columns, int rows, CTexture* pages, int pageCount) {
    CImage32 staging;
    if (!staging.Create(kPageSize, kPageSize)) return;
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        CopyTile(picture, columns, i, staging);
        const int page = i / kTilesPerPage;
        const bool pageFull = i % kTilesPerPage == kTilesPerPage - 1;
        if ((pageFull || i == count - 1) && page < pageCount) {
            pages[page].Upload(staging.Pixels());
            staging.Fill(0);
        }
    }
}

bool CutTilePages(const CImage32& picture, int columns, int rows, std::vector<CImage32>* pages) {
    const int count = columns * rows;
    pages->clear();
    pages->resize(static_cast<std::size_t>((count + kTilesPerPage - 1) / kTilesPerPage));
    for (CImage32& page : *pages)
        if (!page.Create(kPageSize, kPageSize)) return false;
    for (int i = 0; i < count; ++i)
        CopyTile(picture, columns, i, (*pages)[static_cast<std::size_t>(i / kTilesPerPage)]);
    return true;
}

void ClearPages(CTexture* pages, int pageCount) {
    // Pages never made (there is no device) have nothing to clear: the blank
    // page is not worth making for them.
    if (std::none_of(pages, pages + pageCount, [](const CTexture& page) { return page.Valid(); }))
        return;
    CImage32 blank;
    if (!blank.Create(kPageSize, kPageSize)) return;
    for (int i = 0; i < pageCount; ++i) pages[i].Upload(blank.Pixels());
}

void SetTilesAlpha(std::span<CSprite> tiles, int alpha) {
    for (CSprite& tile : tiles) tile.SetAlpha(alpha);
}

void SetChannelAlpha(ChrChannel& channel, int alpha) {
    SetTilesAlpha(channel.tiles, alpha);
    SetTilesAlpha(channel.shadowTiles, alpha / 2);
}

void DrawTiles(RenderDevice* device, std::span<CSprite> tiles, int columns, int x, int y) {
    // Without a device there is nothing to queue the tiles on.
    if (device == nullptr) return;
    const int count = static_cast<int>(tiles.size());
    // A waiting page draws the same layer frame after frame, with the tiles
    // gone from the cache in between: they are fetched a few tiles ahead.
    constexpr int kAhead = 8;
    for (int i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            const char* ahead =
                reinterpret_cast<const char*>(&tiles[static_cast<std::size_t>(i + kAhead)]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        tiles[static_cast<std::size_t>(i)].QueueRect(
            device, static_cast<float>(kTileSize * (i % columns) + x),
            static_cast<float>(kTileSize * (i / columns) + y), kTileSize, kTileSize);
    }
}

void CopySceneName(char (&target)[kSceneNameBytes], std::string_view name) {
    std::size_t length = 0;
    while (length < name.size()) {
        const bool lead = platform::IsSjisLead(static_cast<unsigned char>(name[length]));
        const std::size_t step = lead && length + 1 < name.size() ? 2 : 1;
        if (length + step > kSceneNameBytes - 1) break;
        length += step;
    }
    std::memset(target, 0, sizeof target);
    std::memcpy(target, name.data(), length);
}

}  // namespace scene
