// The parts the CG gallery and the memories gallery share: the page layout,
// the hit test and arrow keys, the thumbnails cut into atlas tiles, the
// background, the drawing of a page, leaving to the title, and opening a
// gallery script and coming back from it.
#include "screens/GalleryScreen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "screens/ScreenDraw.h"
#include "screens/SharedDecode.h"

namespace gallery {
namespace {

// The back button reacts a little up and left of where it is drawn.
constexpr int kBackHitX = 720, kBackHitY = 520;

struct Target {
    int kind, thumb, page;
    int cx, cy;  // centre on the screen
};

std::vector<Target> Targets(const Layout& layout, int page) {
    std::vector<Target> targets;
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item < 0 || !layout.Unlocked(item)) continue;
        targets.push_back(
            {kThumbnail, k + 1, 0, ThumbX(k) + kThumbWidth / 2, ThumbY(k) + kThumbHeight / 2});
    }
    for (int p = 0; p < layout.pageButtons; ++p)
        targets.push_back({kPageButton, 0, p, PageButtonX(layout, p) + kPageButtonSize / 2,
                           kPageButtonY + kPageButtonSize / 2});
    targets.push_back({kBack, 0, 0, kBackX + kBackSize / 2, kBackY + kBackSize / 2});
    return targets;
}

}  // namespace

int Layout::ItemAt(int page, int k) const {
    if (page < 0 || k < 0 || k >= perPage) return -1;
    const long item = static_cast<long>(page) * perPage + k;
    return item < items ? static_cast<int>(item) : -1;
}

bool Layout::Unlocked(int item) const {
    return item >= 0 && static_cast<std::size_t>(item) < unlocked.size() &&
           unlocked[static_cast<std::size_t>(item)] != 0;
}

int ThumbX(int k) {
    return 53 + 177 * (k % kColumns);
}
int ThumbY(int k) {
    return 144 + 135 * (k / kColumns);
}

int PageButtonX(const Layout& layout, int p) {
    // The row starts at 608. More than three buttons would run under the
    // back button (from 720) and off the screen, so a longer row ends at 704
    // instead and grows to the left.
    const int start = std::min(608, 704 - kPageButtonSize * layout.pageButtons);
    return std::max(start, 0) + kPageButtonSize * p;
}

std::vector<input::ButtonRect> HitRects(const Layout& layout, int page) {
    std::vector<input::ButtonRect> rects{{kBackHitX, kBackHitY, kBackSize, kBackSize}};
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item >= 0 && layout.Unlocked(item))
            rects.push_back({ThumbX(k), ThumbY(k), kThumbWidth, kThumbHeight});
    }
    for (int p = 0; p < layout.pageButtons; ++p)
        rects.push_back({PageButtonX(layout, p), kPageButtonY, kPageButtonSize, kPageButtonSize});
    return rects;
}

Hover HitTest(const Layout& layout, int page, int x, int y) {
    Hover hover;
    if (screens::Hit(x, y, kBackHitX, kBackHitY, kBackHitX + kBackSize, kBackHitY + kBackSize))
        hover.kind = kBack;
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(page, k);
        if (item < 0 || !layout.Unlocked(item)) continue;
        if (!screens::Hit(x, y, ThumbX(k), ThumbY(k), ThumbX(k) + kThumbWidth,
                          ThumbY(k) + kThumbHeight))
            continue;
        hover.kind = kThumbnail;
        hover.thumb = k + 1;
    }
    for (int p = 0; p < layout.pageButtons; ++p) {
        const int left = PageButtonX(layout, p);
        if (!screens::Hit(x, y, left, kPageButtonY, left + kPageButtonSize,
                          kPageButtonY + kPageButtonSize))
            continue;
        hover.kind = kPageButton;
        hover.page = p;
    }
    return hover;
}

void Navigate(const Layout& layout, int page, Arrow arrow, int* kind, int* thumb, int* pageButton) {
    const std::vector<Target> targets = Targets(layout, page);
    const Target* from = nullptr;
    for (const Target& t : targets) {
        const bool same = t.kind == *kind && (t.kind != kThumbnail || t.thumb == *thumb) &&
                          (t.kind != kPageButton || t.page == *pageButton);
        if (same) from = &t;
    }
    const Target* to = nullptr;
    if (!from) {
        // Nothing valid is hovered: the first target (a thumbnail when one is
        // open, else a page button or the back button).
        to = &targets.front();
    } else {
        int best = INT_MAX;
        for (const Target& t : targets) {
            const int dx = t.cx - from->cx, dy = t.cy - from->cy;
            int along = 0, across = 0;
            switch (arrow) {
                case Arrow::Left:
                    along = -dx, across = dy;
                    break;
                case Arrow::Right:
                    along = dx, across = dy;
                    break;
                case Arrow::Up:
                    along = -dy, across = dx;
                    break;
                case Arrow::Down:
                    along = dy, across = dx;
                    break;
            }
            if (along <= 0) continue;
            // Straight on counts more than sideways.
            const int score = along + 3 * std::abs(across);
            if (score < best) best = score, to = &t;
        }
    }
    if (!to) return;
    *kind = to->kind;
    if (to->kind == kThumbnail) *thumb = to->thumb;
    if (to->kind == kPageButton) *pageButton = to->page;
}

}  // namespace gallery

namespace {

constexpr const char* kInitSource = "CADV::CGMODE_Init";
// A thumbnail is 10 columns of 8 rows of tiles (kThumbTiles), the last row
// 8 pixels high.
constexpr int kThumbColumns = 10;
// Arrow keys (keyboard scan codes), for keyboard-only play: they move the
// hover between the thumbnails, the page buttons and the back button.
constexpr int kKeyUp = 0xC8, kKeyLeft = 0xCB, kKeyRight = 0xCD, kKeyDown = 0xD0;

// Where cell c of the pictures' tiles lies: atlas c / 256, column c % 16,
// row (c % 256) / 16.
struct AtlasCell {
    int atlas, u, v;
};
AtlasCell CellOf(int cell) {
    const int inAtlas = cell % kTilesPerPage;
    return {cell / kTilesPerPage, kTileSize * (inAtlas % kPageCells),
            kTileSize * (inAtlas / kPageCells)};
}

// Cuts decoded picture p (the locked picture or a thumbnail) into its cells
// of the atlas canvases: its own cells only, so the two decoding threads can
// cut different pictures at once.
void CutThumbnail(const CImage32& picture, int p, std::vector<CImage32>& canvases) {
    for (int i = 0; i < CADV::kThumbTiles; ++i) {
        const AtlasCell cell = CellOf(p * CADV::kThumbTiles + i);
        if (cell.atlas >= static_cast<int>(canvases.size())) return;
        CImage32& canvas = canvases[static_cast<std::size_t>(cell.atlas)];
        const int x = kTileSize * (i % kThumbColumns), y = kTileSize * (i / kThumbColumns);
        const int w = std::clamp(picture.Width() - x, 0, kTileSize);
        const int h = std::clamp(std::min(picture.Height(), 120) - y, 0, kTileSize);
        if (w > 0 && h > 0 && canvas.Pixels()) canvas.CopyRect(picture, cell.u, cell.v, w, h, x, y);
    }
}

void UploadAtlas(RenderDevice* device, const CADV::GalleryPictures& source, const CImage32& canvas,
                 int atlas) {
    if (atlas >= source.atlasCount || !canvas.Pixels()) return;
    CTexture& texture = source.atlases[atlas];
    if (texture.Valid() || texture.Create(device, kPageSize, kPageSize, kFormatA8R8G8B8)) {
        texture.Upload(canvas.Pixels());
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "テクスチャーの作成に失敗しました。(tex_no=%d)", atlas);
    app::gLog.Line(2, kInitSource, 0, platform::Sjis(text));
}

// Sets the tiles of the pictures (job 0 the locked picture, job n thumbnail
// n) on their atlas cells as each is decoded and cut, and uploads an atlas
// once its last cell is in. A picture that could not be read leaves its
// cells transparent and its cut flag false.
void PlaceThumbnails(RenderDevice* device, const CADV::GalleryPictures& source,
                     screens::SharedDecode& decode, const std::vector<CImage32>& canvases,
                     bool* cut) {
    int cell = 0;
    for (int p = 0; p < source.pictures; ++p) {
        cut[p] = decode.Get(static_cast<std::size_t>(p)).read;
        for (int i = 0; i < CADV::kThumbTiles; ++i, ++cell) {
            const AtlasCell at = CellOf(cell);
            CSprite& sprite = source.tiles[static_cast<std::size_t>(p) * CADV::kThumbTiles + i];
            sprite.Reset();
            sprite.Set(0, 0, kTileSize, kTileSize, at.u / 256.0f, at.v / 256.0f,
                       (at.u + kTileSize) / 256.0f, (at.v + kTileSize) / 256.0f,
                       at.atlas < source.atlasCount ? &source.atlases[at.atlas] : nullptr);
            sprite.SetDevice(device);
            if (cell % kTilesPerPage == kTilesPerPage - 1 &&
                at.atlas < static_cast<int>(canvases.size()))
                UploadAtlas(device, source, canvases[static_cast<std::size_t>(at.atlas)], at.atlas);
        }
    }
    const int last = (cell - 1) / kTilesPerPage;
    if (cell % kTilesPerPage != 0 && last < static_cast<int>(canvases.size()))
        UploadAtlas(device, source, canvases[static_cast<std::size_t>(last)], last);
}

// Uploads the background's pages, cut by the thread that decoded it; a
// picture that could not be read is logged and the pages are cleared: the
// page is drawn over black.
void PlaceBackground(RenderDevice* device, CADV::GalleryScreen& screen,
                     const screens::PictureJob& job, const std::vector<CImage32>& pages) {
    for (CTexture& page : screen.bgPages)
        if (!page.Valid()) page.Create(device, 256, 256, kFormatA8R8G8B8);
    scene::SetupTiles(screen.bgTiles, 50, screen.bgPages, device, 0);
    if (!job.read)
        app::gLog.Line(2, kInitSource, 0, job.name + ": no such picture, a black background");
    if (!job.read || pages.empty()) {
        scene::ClearPages(screen.bgPages, CADV::kGalleryBgPages);
        return;
    }
    for (std::size_t i = 0; i < pages.size() && i < CADV::kGalleryBgPages; ++i)
        screen.bgPages[i].Upload(pages[i].Pixels());
}

}  // namespace

namespace {

// The jobs of the locked picture (job 0) and thumbnails 1..pictures - 1,
// each cut by its decoding thread into its cells of the canvases.
void SetThumbnailJobs(const CADV::GalleryPictures& source, int pictures,
                      std::vector<CImage32>& canvases, std::vector<screens::PictureJob>& jobs) {
    for (int p = 0; p < pictures; ++p) {
        // The locked picture lives with the other CONFIG pictures in the
        // system package, the thumbnails in the thumbnail package.
        char name[64];
        if (p == 0)
            std::snprintf(name, sizeof name, "CONFIG\\no_release.png");
        else
            std::snprintf(name, sizeof name, "%s%02d.png", source.folder, p);
        screens::PictureJob& job = jobs[static_cast<std::size_t>(p)];
        job.name = name;
        job.pack = p == 0 ? &gSystemPack : &gThumbPack;
        job.cut = [p, &canvases](screens::PictureJob& done) {
            CutThumbnail(done.picture, p, canvases);
            done.picture.Release();
        };
    }
}

}  // namespace

void CADV::ReadGalleryPictures(GalleryScreen& screen, const GalleryPictures& source) {
    // The background: read ahead by the title, or started now on a thread of
    // its own (first: the largest picture is best started early).
    std::shared_ptr<screens::TilePagesRead> background = std::move(screen.backgroundAhead);
    if (screen.backgroundCut)
        background.reset();
    else if (!background)
        background =
            std::make_shared<screens::TilePagesRead>(source.background, &gSystemPack, 50, 38);
    if (!screen.thumbnailsCut) {
        const int pictures = std::max(source.pictures, 0);
        // What the decoding threads cut into, made here before they start.
        std::vector<CImage32> canvases(static_cast<std::size_t>(std::min(
            source.atlasCount, (pictures * kThumbTiles + kTilesPerPage - 1) / kTilesPerPage)));
        for (CImage32& canvas : canvases) canvas.Create(kPageSize, kPageSize);
        std::vector<screens::PictureJob> jobs(static_cast<std::size_t>(pictures));
        SetThumbnailJobs(source, pictures, canvases, jobs);
        screens::SharedDecode decode(jobs);
        screen.pictureCut.fill(false);
        PlaceThumbnails(device_, source, decode, canvases, screen.pictureCut.data());
        screen.thumbnailsCut = true;
    }
    // Last, so that a read still under way had the time of the thumbnails.
    if (background) {
        PlaceBackground(device_, screen, background->Wait(), background->Pages());
        screen.backgroundCut = true;
    }
}

void CADV::ReadyGalleryBackgrounds() {
    const std::pair<GalleryScreen*, const char*> screens[] = {{&CgScreen, kCgBackground},
                                                              {&MemoryScreen, kMemoriesBackground}};
    for (const auto& [screen, name] : screens) {
        if (screen->backgroundCut) continue;
        if (!screen->backgroundAhead) {
            screen->backgroundAhead =
                std::make_shared<screens::TilePagesRead>(name, &gSystemPack, 50, 38);
            // On the virtual clock a run repeats exactly: the read's log
            // lines and its upload fall in this frame every time.
            if (platform::VirtualClockActive()) screen->backgroundAhead->Wait();
        }
        if (screen->backgroundAhead->Ready()) {
            PlaceBackground(device_, *screen, screen->backgroundAhead->Wait(),
                            screen->backgroundAhead->Pages());
            screen->backgroundCut = true;
            screen->backgroundAhead.reset();
        }
    }
}

void CADV::ReleaseGalleryTextures() {
    for (GalleryScreen* screen : {&CgScreen, &MemoryScreen}) {
        for (CTexture& page : screen->bgPages) page.Release();
        screen->backgroundCut = false;
        screen->thumbnailsCut = false;
        screen->backgroundAhead.reset();
    }
    for (CTexture& texture : CgAtlas) texture.Release();
    for (CTexture& texture : MemoryAtlas) texture.Release();
}

int CADV::GalleryInput(GalleryScreen& screen, const gallery::Layout& layout) {
    if (Confirm.IsOpen() || !input_) return -1;
    // 1. Hover.
    const gallery::Hover hover = gallery::HitTest(layout, screen.page, CursorX, CursorY);
    if (hover.kind == gallery::kThumbnail) screen.hoveredThumb = hover.thumb;
    if (hover.kind == gallery::kPageButton) screen.hoveredPage = hover.page;
    if (hover.kind >= 0) screen.hoveredKind = hover.kind;
    if (!ScreenInputAccepted()) return -1;
    // Keyboard-only play: the arrows move the hover (no meaning of their own
    // on these screens otherwise).
    static constexpr struct {
        int key;
        gallery::Arrow arrow;
    } kArrows[] = {{kKeyLeft, gallery::Arrow::Left},
                   {kKeyRight, gallery::Arrow::Right},
                   {kKeyUp, gallery::Arrow::Up},
                   {kKeyDown, gallery::Arrow::Down}};
    for (const auto& a : kArrows)
        if (input_->KeyPressed(a.key))
            gallery::Navigate(layout, screen.page, a.arrow, &screen.hoveredKind,
                              &screen.hoveredThumb, &screen.hoveredPage);
    const bool inWindow = CursorX >= 0 && CursorX < 800 && CursorY >= 0 && CursorY < 600;
    // 2. Cancel.
    if ((RightClick && inWindow) || input_->KeyPressed(platform::key::Escape)) {
        audio::PlaySystemSound(audio::SystemSound::Cancel, false);
        LeaveGallery();
        return -1;
    }
    // 3. A decision on the hovered kind.
    if (!((LeftClick && inWindow && hover.kind >= 0) || ScreenDecideKey())) return -1;
    switch (screen.hoveredKind) {
        case gallery::kThumbnail: {
            // A page change or a decide key may leave the hover on a position
            // that holds nothing, or a locked item: it cannot be opened.
            const int item = layout.ItemAt(screen.page, screen.hoveredThumb - 1);
            return layout.Unlocked(item) ? item : -1;
        }
        case gallery::kPageButton:
            if (screen.hoveredPage >= 0 && screen.hoveredPage < layout.pageButtons) {
                audio::PlaySystemSound(audio::SystemSound::Ok, false);
                screen.page = screen.hoveredPage;
            }
            return -1;
        case gallery::kBack:
            audio::PlaySystemSound(audio::SystemSound::Cancel, false);
            LeaveGallery();
            return -1;
        default:
            return -1;
    }
}

void CADV::DrawGallery(GalleryScreen& screen, const gallery::Layout& layout, CSprite* tiles,
                       int pictures, std::uint32_t boxRgb) {
    // 1. The background.
    scene::DrawTiles(device_, screen.bgTiles, 50, 0, 0);
    // 2. The positions of the page.
    for (int k = 0; k < layout.perPage; ++k) {
        const int item = layout.ItemAt(screen.page, k);
        if (item < 0) continue;
        const int x = gallery::ThumbX(k), y = gallery::ThumbY(k);
        PlainSprite.SetColor(boxRgb);
        PlainSprite.SetAlpha(255);
        PlainSprite.Draw(device_, static_cast<float>(x + 7), static_cast<float>(y + 6), 160, 120);
        const bool unlocked = layout.Unlocked(item);
        // Picture 0 is the locked picture. An unlocked item past the loaded
        // thumbnails, or whose picture could not be read, has no tiles: its
        // box shows alone.
        const int picture = unlocked ? item + 1 : 0;
        if (picture < pictures && screen.pictureCut[static_cast<std::size_t>(picture)]) {
            CSprite* first = tiles + static_cast<std::size_t>(picture) * kThumbTiles;
            for (int i = 0; i < kThumbTiles; ++i) {
                first[i].Draw(device_, static_cast<float>(x + kTileSize * (i % 10)),
                              static_cast<float>(y + kTileSize * (i / 10)), kTileSize, kTileSize);
            }
        }
        if (!layout.seen.empty()) {
            char text[32];
            std::snprintf(text, sizeof text, "%d/%d", layout.seen[static_cast<std::size_t>(item)],
                          layout.total[static_cast<std::size_t>(item)]);
            // The shadow: white at 0x88 two pixels left, up, right and down.
            static constexpr int kShift[4][2] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
            for (const auto& s : kShift)
                Fonts.Draw(InterfaceFontId::Arial12, text,
                           TextRect{x + s[0], y + s[1], x + 156 + s[0], y + 20 + s[1]},
                           kTextRight | kTextSingleLine | kTextNoClip, 0x88FFFFFF);
            Fonts.Draw(InterfaceFontId::Arial12, text, TextRect{x, y, x + 156, y + 20},
                       kTextRight | kTextSingleLine | kTextNoClip, 0xFF000000);
        }
        if (unlocked && screen.hoveredKind == gallery::kThumbnail && screen.hoveredThumb == k + 1)
            screens::DrawFrame(Line, static_cast<float>(x - 1), static_cast<float>(y - 1),
                               static_cast<float>(x + 161), static_cast<float>(y + 121), 0xFFFFB060,
                               FrameMs);
    }
    // 3. The page buttons: the pieces of system picture 2 that the save/load
    //    screen uses; a sixth page and later ones show the fifth piece.
    for (int p = 0; p < layout.pageButtons; ++p) {
        std::uint32_t tint = p == screen.page ? 0xCCFF99 : 0xFFFFFF;
        if (screen.hoveredKind == gallery::kPageButton && p == screen.hoveredPage) tint = 0xFF6060;
        screens::DrawPiece(device_, SysTex[1], 32 * std::min(p, 4), 192, 32, 32,
                           static_cast<float>(gallery::PageButtonX(layout, p)),
                           gallery::kPageButtonY, {.rgb = tint});
    }
    // 4. The back button, from the dialog picture (plain when it is missing).
    screens::DrawBackButton(device_, DialogTextureState == 1 ? &DialogTexture : nullptr,
                            PlainSprite, gallery::kBackX, gallery::kBackY,
                            screen.hoveredKind == gallery::kBack);
}

void CADV::LeaveGallery() {
    // The title's pictures come back on the background layer (channel 0
    // shown, nothing over it: a replay may have left channel 1 in front);
    // the title goes on in state 20 with its music check.
    ScreenMode = 6;
    TitleState = 20;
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

bool CADV::OpenGalleryScript(const std::string& name) {
    // The script is tried first: a missing one keeps the player on the
    // gallery rather than on an empty story.
    ScriptReader probe;
    if (!probe.Open(name)) {
        app::gLog.Line(2, kInitSource, 0, name + ": no such script, the gallery stays");
        audio::PlaySystemSound(audio::SystemSound::Beep01, false);
        return false;
    }
    audio::PlaySystemSound(audio::SystemSound::Ok, false);
    return true;
}

void CADV::ReturnToGallery(int mode) {
    // What the script leaves behind must not show on the gallery or follow
    // the player into the next script: its movie, effects, waits, voices and
    // effect sounds; the menu is whole again.
    ReleaseSceneMovie();
    Effect = {};
    Raster = {};
    Quake = {};
    Wipe.bgActive = false;
    EndingMode = false;
    EndingFade = 0;
    Wait = {};
    Busy = false;
    AdvState = 0;
    MenuOpen = false;
    for (int i = 0; i < 8; ++i) {
        CStaticSound& slot = gEffects[static_cast<std::size_t>(i)];
        if (slot.IsPlaying()) slot.FadeOut(0);
    }
    for (int i = 0; i < kPlayedVoiceChannels; ++i) gVoices[static_cast<std::size_t>(i)].FadeOut(2);
    FullMenuAllowed = true;
    if (mode == 9) {
        PrepareMemoriesGallery();
    } else {
        PrepareCgGallery();
    }
    ScreenMode = mode == 9 ? 9 : 8;
    ScriptOwnerMode = 6;
    TitleState = 20;
}
