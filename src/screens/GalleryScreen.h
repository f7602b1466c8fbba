#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "save/GalleryData.h"
#include "save/GalleryList.h"
#include "screens/GalleryLayout.h"
#include "screens/ScreenHost.h"

class CImage32;

namespace screens {

class SharedDecode;
class TilePagesRead;
struct PictureJob;

// Where a gallery hands over: back to the title, or into the story to run
// one of its scripts (checked to exist first).
class GalleryFlow {
  public:
    // The title again: its pictures on the background layer, channel 0
    // shown and nothing over it (a replay may have left channel 1 in front),
    // the screens' black fade full, the title in state 20 with its music
    // check.
    virtual void LeaveGallery() = 0;
    // The CG view of an entry: the story set for a look at pictures.
    virtual void StartCgView(const std::string& script) = 0;
    // The replay of a memory, from a new game's state.
    virtual void StartMemoryReplay(const std::string& script) = 0;

  protected:
    ~GalleryFlow() = default;
};

// The CG gallery (ScreenMode 8) and the memories gallery (ScreenMode 9):
// thumbnails cut into atlas tiles of their own, a background each, page
// buttons and the back button. An unlocked entry runs its script in the
// story ("SCP\CG\%02d.scp", "SCP\OMOIDE\%02d.scp"), which comes back to the
// gallery by "#cg_quit" or at its end. Each owns its page and hover, its
// pictures' textures and the layout of its pages.
//
// The packages do not change during a run: the background and the
// thumbnails are read at the first opening and kept in their tiles until
// the device objects are released.
class GalleryScreen {
  public:
    enum class Kind { Cg, Memories };
    explicit GalleryScreen(Kind kind);
    ~GalleryScreen();
    GalleryScreen(const GalleryScreen&) = delete;
    GalleryScreen& operator=(const GalleryScreen&) = delete;

    // Called by the title's frames, while the player chooses: starts reading
    // the background unless it is cut, and uploads it into its tiles once
    // read. The first opening then only reads the thumbnails (or waits for a
    // read still under way).
    void ReadAhead(RenderDevice* device);
    // The first page, its layout from the lists and the flags as they
    // stand, the pictures not read yet and the dialog picture. The caller
    // enters the gallery's ScreenMode.
    void Open(ScreenArt& art, const save::GalleryList& lists, const save::GalleryData& flags);
    // The atlases and background pages; a background still being read
    // ahead is waited for and dropped.
    void Release();

    void Input(ScreenInput& in, GalleryFlow& flow);
    void Update(ScreenArt& art, int frameMs);

    // The hit rectangles of the page, for the game pad's D-pad.
    void ButtonRects(std::vector<input::ButtonRect>* out) const;
    // What self-voicing says of the hovered item (UTF-8): an entry's number
    // with its seen count where the page draws one, a page button, the back
    // button; or the locked entry the cursor moved onto, which takes no
    // hover. Empty when nothing is hovered.
    std::string SpokenFocus(ScreenArt& art) const;

    static constexpr int kThumbTiles = 80;  // 10 x 8 tiles of 16 x 16 a picture

  private:
    static constexpr int kMaxPictures = 31;  // the locked picture and up to 30 thumbnails
    static constexpr int kBgPages = 8;       // 50 x 38 tiles

    // The pictures of each kind: where they come from and how many there are.
    struct Source {
        int atlasCount;
        int maxPictures;         // the locked picture and thumbnails 1..maxPictures - 1
        const char* folder;      // of the thumbnails in the thumbnail package
        const char* background;  // in the system package
        const char* script;      // the scripts' name, "%02d" the item from 1
        std::uint32_t boxRgb;    // the box behind a thumbnail
    };
    static const Source& SourceOf(Kind kind);

    // The locked picture and the thumbnails 1..pictures - 1 not cut yet:
    // decoded and cut on this thread and a helper, uploaded on this one;
    // then the background not cut yet, read ahead by the title or read now
    // on a thread of its own.
    void ReadPictures(RenderDevice* device, int pictures);
    void PlaceThumbnails(RenderDevice* device, SharedDecode& decode,
                         const std::vector<CImage32>& canvases, int pictures);
    void UploadAtlas(RenderDevice* device, const CImage32& canvas, int atlas);
    void PlaceBackground(RenderDevice* device, const PictureJob& job,
                         const std::vector<CImage32>& pages);
    // Hover, arrows, cancel and decisions of a frame; returns the item (from
    // 0) to open, or -1.
    int Choose(ScreenInput& in, GalleryFlow& flow);
    // Opens the item's script in the story; a missing script is logged and
    // the gallery stays.
    void OpenItem(int item, GalleryFlow& flow) const;
    void DrawThumbnail(ScreenArt& art, int k, int item, int frameMs);

    Kind kind_;
    const Source& source_;
    gallery::Layout layout_;
    int page_ = 0;
    int hoveredKind_ = 0;   // 0 thumbnail, 1 page button, 3 back button
    int hoveredThumb_ = 0;  // 1-based position on the page, 0 none
    int hoveredPage_ = 0;
    // The locked thumbnail (1-based position) the cursor moved onto, until
    // it moves off or an arrow key moves the hover; 0 none.
    int lockedThumb_ = 0;
    int cursorSeenX_ = -1;
    int cursorSeenY_ = -1;
    bool backgroundCut_ = false;                   // the background tiles hold the picture
    bool thumbnailsCut_ = false;                   // the atlases hold the thumbnails
    std::array<bool, kMaxPictures> pictureCut_{};  // tiles set, by picture
    CTexture bgPages_[kBgPages];
    std::array<CSprite, 50 * 38> bgTiles_;
    std::vector<CTexture> atlases_;
    std::vector<CSprite> tiles_;  // kThumbTiles a picture, picture 0 the locked one
    // The background being read ahead from the title, until the title's
    // frames or the opening upload it.
    std::shared_ptr<TilePagesRead> backgroundAhead_;
};

}  // namespace screens
