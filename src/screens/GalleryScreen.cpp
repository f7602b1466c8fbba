// The parts the CG gallery and the memories gallery share: the thumbnails
// cut into atlas tiles, the background, the input and drawing of a page,
// leaving to the title, and opening a gallery script.
#include "screens/GalleryScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "render/InterfaceFont.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "scene/SceneState.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenSpeech.h"
#include "screens/SharedDecode.h"
#include "script/ScriptReader.h"

namespace {

constexpr const char* kInitSource = "CADV::CGMODE_Init";
// A thumbnail is 10 columns of 8 rows of tiles (kThumbTiles), the last row
// 8 pixels high.
constexpr int kThumbColumns = 10;
constexpr int kThumbTiles = screens::GalleryScreen::kThumbTiles;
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
    for (int i = 0; i < kThumbTiles; ++i) {
        const AtlasCell cell = CellOf(p * kThumbTiles + i);
        if (cell.atlas >= static_cast<int>(canvases.size())) return;
        CImage32& canvas = canvases[static_cast<std::size_t>(cell.atlas)];
        const int x = kTileSize * (i % kThumbColumns), y = kTileSize * (i / kThumbColumns);
        const int w = std::clamp(picture.Width() - x, 0, kTileSize);
        const int h = std::clamp(std::min(picture.Height(), 120) - y, 0, kTileSize);
        if (w > 0 && h > 0 && canvas.Pixels()) canvas.CopyRect(picture, cell.u, cell.v, w, h, x, y);
    }
}

// The jobs of the locked picture (job 0) and thumbnails 1..pictures - 1,
// each cut by its decoding thread into its cells of the canvases.
void SetThumbnailJobs(const char* folder, int pictures, std::vector<CImage32>& canvases,
                      std::vector<screens::PictureJob>& jobs) {
    for (int p = 0; p < pictures; ++p) {
        // The locked picture lives with the other CONFIG pictures in the
        // system package, the thumbnails in the thumbnail package.
        char name[64];
        if (p == 0)
            std::snprintf(name, sizeof name, "CONFIG\\no_release.png");
        else
            std::snprintf(name, sizeof name, "%s%02d.png", folder, p);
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

namespace screens {

const GalleryScreen::Source& GalleryScreen::SourceOf(Kind kind) {
    static constexpr Source kCg{
        10, 31, "THUMB\\CGMODE\\", "CONFIG\\CGMODE.png", "SCP\\CG\\%02d.scp", 0x944FEF};
    static constexpr Source kMemories{
        7, 21, "THUMB\\OMOIDEMODE\\", "CONFIG\\OMOIDEMODE.png", "SCP\\OMOIDE\\%02d.scp", 0xEF4141};
    return kind == Kind::Cg ? kCg : kMemories;
}

// The atlases and the thumbnails' tiles are made with the first thumbnails,
// not here: a screen that is never opened allocates nothing, and the game
// object that holds it stays free of the heap until it is used.
GalleryScreen::GalleryScreen(Kind kind) : kind_(kind), source_(SourceOf(kind)) {}

GalleryScreen::~GalleryScreen() = default;

void GalleryScreen::Open(ScreenArt& art, const save::GalleryList& lists,
                         const save::GalleryData& flags) {
    page_ = hoveredThumb_ = hoveredPage_ = lockedThumb_ = 0;
    hoveredKind_ = gallery::kThumbnail;
    layout_ =
        kind_ == Kind::Cg ? gallery::CgLayout(lists, flags) : gallery::MemoriesLayout(lists, flags);
    // The locked picture and the thumbnails of the items there are (a
    // thumbnail without an item is never shown, so it is not read and not
    // logged missing), and the background.
    const int items =
        kind_ == Kind::Cg ? static_cast<int>(lists.entries.size()) : lists.memoryCount;
    ReadPictures(art.Device(), std::clamp(items, 0, source_.maxPictures - 1) + 1);
    // The page buttons are the save/load screen's pieces of system picture
    // 2; the back button needs the dialog picture.
    art.LoadDialogSheet(kDialogSheetSource, kDialogSheetStandIn);
}

void GalleryScreen::ReadPictures(RenderDevice* device, int pictures) {
    // The background: read ahead by the title, or started now on a thread of
    // its own (first: the largest picture is best started early).
    std::shared_ptr<TilePagesRead> background = std::move(backgroundAhead_);
    if (backgroundCut_)
        background.reset();
    else if (!background)
        background = std::make_shared<TilePagesRead>(source_.background, &gSystemPack, 50, 38);
    if (!thumbnailsCut_) {
        // What the decoding threads cut into, made here before they start.
        std::vector<CImage32> canvases(static_cast<std::size_t>(std::min(
            source_.atlasCount, (pictures * kThumbTiles + kTilesPerPage - 1) / kTilesPerPage)));
        for (CImage32& canvas : canvases) canvas.Create(kPageSize, kPageSize);
        std::vector<PictureJob> jobs(static_cast<std::size_t>(pictures));
        SetThumbnailJobs(source_.folder, pictures, canvases, jobs);
        SharedDecode decode(jobs);
        pictureCut_.fill(false);
        PlaceThumbnails(device, decode, canvases, pictures);
        thumbnailsCut_ = true;
    }
    // Last, so that a read still under way had the time of the thumbnails.
    if (background) {
        PlaceBackground(device, background->Wait(), background->Pages());
        backgroundCut_ = true;
    }
}

void GalleryScreen::UploadAtlas(RenderDevice* device, const CImage32& canvas, int atlas) {
    if (atlas >= static_cast<int>(atlases_.size()) || !canvas.Pixels()) return;
    CTexture& texture = atlases_[static_cast<std::size_t>(atlas)];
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
void GalleryScreen::PlaceThumbnails(RenderDevice* device, SharedDecode& decode,
                                    const std::vector<CImage32>& canvases, int pictures) {
    // Made once and never resized: the tiles point at the atlases.
    if (tiles_.empty()) {
        atlases_ = std::vector<CTexture>(static_cast<std::size_t>(source_.atlasCount));
        tiles_ = std::vector<CSprite>(static_cast<std::size_t>(source_.maxPictures) * kThumbTiles);
    }
    int cell = 0;
    for (int p = 0; p < pictures; ++p) {
        pictureCut_[static_cast<std::size_t>(p)] = decode.Get(static_cast<std::size_t>(p)).read;
        for (int i = 0; i < kThumbTiles; ++i, ++cell) {
            const AtlasCell at = CellOf(cell);
            CSprite& sprite = tiles_[static_cast<std::size_t>(p) * kThumbTiles + i];
            sprite.Reset();
            sprite.Set(0, 0, kTileSize, kTileSize, at.u / 256.0f, at.v / 256.0f,
                       (at.u + kTileSize) / 256.0f, (at.v + kTileSize) / 256.0f,
                       at.atlas < static_cast<int>(atlases_.size())
                           ? &atlases_[static_cast<std::size_t>(at.atlas)]
                           : nullptr);
            sprite.SetDevice(device);
            if (cell % kTilesPerPage == kTilesPerPage - 1 &&
                at.atlas < static_cast<int>(canvases.size()))
                UploadAtlas(device, canvases[static_cast<std::size_t>(at.atlas)], at.atlas);
        }
    }
    const int last = (cell - 1) / kTilesPerPage;
    if (cell % kTilesPerPage != 0 && last < static_cast<int>(canvases.size()))
        UploadAtlas(device, canvases[static_cast<std::size_t>(last)], last);
}

// Uploads the background's pages, cut by the thread that decoded it; a
// picture that could not be read is logged and the pages are cleared: the
// page is drawn over black.
void GalleryScreen::PlaceBackground(RenderDevice* device, const PictureJob& job,
                                    const std::vector<CImage32>& pages) {
    for (CTexture& page : bgPages_)
        if (!page.Valid()) page.Create(device, 256, 256, kFormatA8R8G8B8);
    scene::SetupTiles(bgTiles_, 50, bgPages_, device, 0);
    if (!job.read)
        app::gLog.Line(2, kInitSource, 0, job.name + ": no such picture, a black background");
    if (!job.read || pages.empty()) {
        scene::ClearPages(bgPages_, kBgPages);
        return;
    }
    for (std::size_t i = 0; i < pages.size() && i < kBgPages; ++i)
        bgPages_[i].Upload(pages[i].Pixels());
}

void GalleryScreen::ReadAhead(RenderDevice* device) {
    if (backgroundCut_) return;
    if (!backgroundAhead_) {
        backgroundAhead_ =
            std::make_shared<TilePagesRead>(source_.background, &gSystemPack, 50, 38);
        // On the virtual clock a run repeats exactly: the read's log lines
        // and its upload fall in this frame every time.
        if (platform::VirtualClockActive()) backgroundAhead_->Wait();
    }
    if (backgroundAhead_->Ready()) {
        PlaceBackground(device, backgroundAhead_->Wait(), backgroundAhead_->Pages());
        backgroundCut_ = true;
        backgroundAhead_.reset();
    }
}

void GalleryScreen::Release() {
    for (CTexture& page : bgPages_) page.Release();
    backgroundCut_ = false;
    thumbnailsCut_ = false;
    backgroundAhead_.reset();
    for (CTexture& texture : atlases_) texture.Release();
}

void GalleryScreen::ButtonRects(std::vector<input::ButtonRect>* out) const {
    *out = gallery::HitRects(layout_, page_);
}

void GalleryScreen::Input(ScreenInput& in, GalleryFlow& flow) {
    const int item = Choose(in, flow);
    if (item >= 0) OpenItem(item, flow);
}

int GalleryScreen::Choose(ScreenInput& in, GalleryFlow& flow) {
    if (in.Held()) return -1;
    const FramePointer pointer = in.Pointer();
    // 1. Hover.
    const gallery::Hover hover = gallery::HitTest(layout_, page_, pointer.x, pointer.y);
    if (hover.kind == gallery::kThumbnail) hoveredThumb_ = hover.thumb;
    if (hover.kind == gallery::kPageButton) hoveredPage_ = hover.page;
    if (hover.kind >= 0) hoveredKind_ = hover.kind;
    if (hover.kind >= 0 || pointer.x != cursorSeenX_ || pointer.y != cursorSeenY_)
        lockedThumb_ =
            hover.kind >= 0 ? 0 : gallery::LockedThumbAt(layout_, page_, pointer.x, pointer.y);
    cursorSeenX_ = pointer.x;
    cursorSeenY_ = pointer.y;
    if (!in.Accepted()) return -1;
    // Keyboard-only play: the arrows move the hover (no meaning of their own
    // on these screens otherwise).
    static constexpr struct {
        int key;
        gallery::Arrow arrow;
    } kArrows[] = {{kKeyLeft, gallery::Arrow::Left},
                   {kKeyRight, gallery::Arrow::Right},
                   {kKeyUp, gallery::Arrow::Up},
                   {kKeyDown, gallery::Arrow::Down}};
    for (const auto& a : kArrows) {
        if (!in.KeyPressed(a.key)) continue;
        gallery::Navigate(layout_, page_, a.arrow, &hoveredKind_, &hoveredThumb_, &hoveredPage_);
        lockedThumb_ = 0;
    }
    const bool inWindow = pointer.x >= 0 && pointer.x < 800 && pointer.y >= 0 && pointer.y < 600;
    // 2. Cancel.
    if ((pointer.rightClick && inWindow) || in.KeyPressed(platform::key::Escape)) {
        audio::PlaySystemSound(audio::SystemSound::Cancel, false);
        flow.LeaveGallery();
        return -1;
    }
    // 3. A decision on the hovered kind.
    if (!((pointer.leftClick && inWindow && hover.kind >= 0) || in.DecideKey())) return -1;
    switch (hoveredKind_) {
        case gallery::kThumbnail: {
            // A page change or a decide key may leave the hover on a position
            // that holds nothing, or a locked item: it cannot be opened.
            const int item = layout_.ItemAt(page_, hoveredThumb_ - 1);
            return layout_.Unlocked(item) ? item : -1;
        }
        case gallery::kPageButton:
            if (hoveredPage_ >= 0 && hoveredPage_ < layout_.pageButtons) {
                audio::PlaySystemSound(audio::SystemSound::Ok, false);
                page_ = hoveredPage_;
            }
            return -1;
        case gallery::kBack:
            audio::PlaySystemSound(audio::SystemSound::Cancel, false);
            flow.LeaveGallery();
            return -1;
        default:
            return -1;
    }
}

std::string GalleryScreen::SpokenFocus(ScreenArt& art) const {
    // An entry: its number, whether it is locked and the seen count drawn
    // over its thumbnail.
    const auto entry = [&](int item) -> std::string {
        if (item < 0) return {};
        std::string seen;
        if (static_cast<std::size_t>(item) < layout_.seen.size() &&
            static_cast<std::size_t>(item) < layout_.total.size())
            seen = std::to_string(layout_.seen[static_cast<std::size_t>(item)]) + "/" +
                   std::to_string(layout_.total[static_cast<std::size_t>(item)]);
        const char* word = kind_ == Kind::Cg ? "CG" : "回想";
        return JoinSpoken({SpokenLabel(art, word) + " " + std::to_string(item + 1),
                           layout_.Unlocked(item) ? "" : SpokenLabel(art, "ロック"), seen});
    };
    if (lockedThumb_ > 0) return entry(layout_.ItemAt(page_, lockedThumb_ - 1));
    switch (hoveredKind_) {
        case gallery::kThumbnail: {
            // Framed only when unlocked, as DrawThumbnail frames it.
            const int item = layout_.ItemAt(page_, hoveredThumb_ - 1);
            return layout_.Unlocked(item) ? entry(item) : std::string();
        }
        case gallery::kPageButton:
            if (hoveredPage_ < 0 || hoveredPage_ >= layout_.pageButtons) return {};
            return JoinSpoken({SpokenLabel(art, "ページ") + " " + std::to_string(hoveredPage_ + 1),
                               hoveredPage_ == page_ ? SpokenLabel(art, "選択中") : ""});
        case gallery::kBack:
            return SpokenLabel(art, "戻る");
        default:
            return {};
    }
}

void GalleryScreen::OpenItem(int item, GalleryFlow& flow) const {
    char name[32];
    std::snprintf(name, sizeof name, source_.script, item + 1);
    // The script is tried first: a missing one keeps the player on the
    // gallery rather than on an empty story.
    ScriptReader probe;
    if (!probe.Open(name)) {
        app::gLog.Line(2, kInitSource, 0,
                       std::string(name) + ": no such script, the gallery stays");
        audio::PlaySystemSound(audio::SystemSound::Beep01, false);
        return;
    }
    audio::PlaySystemSound(audio::SystemSound::Ok, false);
    if (kind_ == Kind::Cg)
        flow.StartCgView(name);
    else
        flow.StartMemoryReplay(name);
}

void GalleryScreen::Update(ScreenArt& art, int frameMs) {
    RenderDevice* device = art.Device();
    // 1. The background.
    scene::DrawTiles(device, bgTiles_, 50, 0, 0);
    // 2. The positions of the page.
    for (int k = 0; k < layout_.perPage; ++k) {
        const int item = layout_.ItemAt(page_, k);
        if (item >= 0) DrawThumbnail(art, k, item, frameMs);
    }
    // 3. The page buttons: the pieces of system picture 2 that the save/load
    //    screen uses; a sixth page and later ones show the fifth piece.
    for (int p = 0; p < layout_.pageButtons; ++p) {
        std::uint32_t tint = p == page_ ? 0xCCFF99 : 0xFFFFFF;
        if (hoveredKind_ == gallery::kPageButton && p == hoveredPage_) tint = 0xFF6060;
        DrawPiece(device, art.SystemSheet(), 32 * std::min(p, 4), 192, 32, 32,
                  static_cast<float>(gallery::PageButtonX(layout_, p)), gallery::kPageButtonY,
                  {.rgb = tint});
    }
    // 4. The back button, from the dialog picture (plain when it is missing).
    DrawBackButton(device, art.DialogSheet(), art.Plain(), gallery::kBackX, gallery::kBackY,
                   hoveredKind_ == gallery::kBack);
}

// Position k of the page, showing item: its box, its thumbnail, the CG
// gallery's count and the frame of the hovered one.
void GalleryScreen::DrawThumbnail(ScreenArt& art, int k, int item, int frameMs) {
    RenderDevice* device = art.Device();
    const int x = gallery::ThumbX(k), y = gallery::ThumbY(k);
    CSprite& plain = art.Plain();
    plain.SetColor(source_.boxRgb);
    plain.SetAlpha(255);
    plain.Draw(device, static_cast<float>(x + 7), static_cast<float>(y + 6), 160, 120);
    const bool unlocked = layout_.Unlocked(item);
    // Picture 0 is the locked picture. An unlocked item past the loaded
    // thumbnails, or whose picture could not be read, has no tiles: its
    // box shows alone.
    const int picture = unlocked ? item + 1 : 0;
    if (picture < source_.maxPictures && pictureCut_[static_cast<std::size_t>(picture)]) {
        CSprite* first = tiles_.data() + static_cast<std::size_t>(picture) * kThumbTiles;
        for (int i = 0; i < kThumbTiles; ++i) {
            first[i].Draw(device, static_cast<float>(x + kTileSize * (i % 10)),
                          static_cast<float>(y + kTileSize * (i / 10)), kTileSize, kTileSize);
        }
    }
    if (!layout_.seen.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", layout_.seen[static_cast<std::size_t>(item)],
                      layout_.total[static_cast<std::size_t>(item)]);
        // The shadow: white at 0x88 two pixels left, up, right and down.
        static constexpr int kShift[4][2] = {{-2, 0}, {0, -2}, {2, 0}, {0, 2}};
        for (const auto& s : kShift)
            art.Fonts().Draw(InterfaceFontId::Arial12, text,
                             TextRect{x + s[0], y + s[1], x + 156 + s[0], y + 20 + s[1]},
                             kTextRight | kTextSingleLine | kTextNoClip, 0x88FFFFFF);
        art.Fonts().Draw(InterfaceFontId::Arial12, text, TextRect{x, y, x + 156, y + 20},
                         kTextRight | kTextSingleLine | kTextNoClip, 0xFF000000);
    }
    if (unlocked && hoveredKind_ == gallery::kThumbnail && hoveredThumb_ == k + 1)
        DrawFrame(art.Line(), static_cast<float>(x - 1), static_cast<float>(y - 1),
                  static_cast<float>(x + 161), static_cast<float>(y + 121), 0xFFFFB060, frameMs);
}

}  // namespace screens
