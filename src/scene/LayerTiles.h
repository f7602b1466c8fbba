#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "scene/SceneState.h"

class CImage32;
class RenderDevice;

// Helpers shared by the layers and the screens: tile set-up, the copy of a
// picture into texture pages, alphas and drawing.
namespace scene {

// Places tile i of a layer with that many columns at (16c, 16r), 16 x 16,
// on its cell of pages[i / 256]; alpha 255, the given blend mode.
void SetupTiles(std::span<CSprite> tiles, int columns, CTexture* pages, RenderDevice* device,
                int blendMode);

// Cuts the picture into 16 x 16 tiles, columns x rows of them, and uploads
// them into the pages through a 256 x 256 staging picture: tile i goes to
// cell (i % 16, (i % 256) / 16) of page i / 256. Parts of a tile outside the
// picture stay transparent, so a picture of another size shows what fits.
void UploadTiles(const CImage32& picture, int columns, int rows, CTexture* pages, int pageCount);
// The same cut into pictures of the pages, one per 256 tiles, without the
// device: any thread may do it, and the device's thread uploads the pages.
// False when a page cannot be allocated.
bool CutTilePages(const CImage32& picture, int columns, int rows, std::vector<CImage32>* pages);

// Makes every page transparent.
void ClearPages(CTexture* pages, int pageCount);

void SetTilesAlpha(std::span<CSprite> tiles, int alpha);
// A character channel's tiles get the alpha, its shadow tiles half of it.
void SetChannelAlpha(ChrChannel& channel, int alpha);

// Draws tile (c, r) at (16c + x, 16r + y), 16 x 16.
void DrawTiles(RenderDevice* device, std::span<CSprite> tiles, int columns, int x, int y);

// Copies a name into a 64-byte scene name, cut at a character boundary so
// that it stays zero-terminated.
void CopySceneName(char (&target)[kSceneNameBytes], std::string_view name);

}  // namespace scene
