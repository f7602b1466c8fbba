// The title screen (ScreenMode 6): its preparation (menu and battle panel
// tiles in its atlases, the title pictures, the system sounds and the music
// file), the menu with its hover and keys, and the fade into a new game.
#include "screens/TitleScreen.h"

#include <algorithm>
#include <future>
#include <string>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "platform/KeyCodes.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/SceneState.h"
#include "screens/ScreenSpeech.h"

namespace {

constexpr int kMenuLeft = 32;
constexpr int kMenuTop = 224;
constexpr int kMenuRowStep = 36;
constexpr int kMenuWidth = 256;
constexpr int kMenuRowHeight = 32;
constexpr int kItemTileRows = 3;
constexpr int kItemTileColumns = 16;
constexpr int kRows = 9;  // hit rows: 7 and 8 hold no item
// The script effect slots and voice channels the title silences.
constexpr int kScriptSlots = 8;
// The new game's fade: 0.512 per ms reaches 256 after 500 ms.
constexpr float kFadePerMs = 0.512f;
constexpr float kFadeEnd = 256.0f;
// The items other than the one under the cursor are drawn dimmed, without
// setting a blend of their own.
constexpr std::uint32_t kDimmedItem = 0xCCCC55;
constexpr int kKeepBlend = 3;

constexpr const char* kTitleMusic = "title.ogg";
constexpr const char* kTitlePicture = "SYSTEM\\TITLE\\title.png";

// Fills atlas cells one 16 x 16 tile at a time: cell c lies in atlas c / 256
// at column c % 16 and row (c % 256) / 16. The work canvas is uploaded when
// its atlas is full and, by Finish, when it is partly filled.
class AtlasWriter {
  public:
    AtlasWriter(CTexture* atlases, int count, RenderDevice* device)
        : atlases_(atlases), count_(count), device_(device) {
        canvas_.Create(kPageSize, kPageSize);
    }

    // Cuts columns x rows tiles of the picture (transparent outside it) into
    // the next cells and points the sprites at them.
    void Cut(const CImage32* picture, int columns, int rows, CSprite* sprites) {
        for (int i = 0; i < columns * rows; ++i) {
            const int cell = cell_++;
            const int atlas = cell / kTilesPerPage;
            const int inAtlas = cell % kTilesPerPage;
            const int u = kTileSize * (inAtlas % kPageCells);
            const int v = kTileSize * (inAtlas / kPageCells);
            const int x = kTileSize * (i % columns);
            const int y = kTileSize * (i / columns);
            if (picture && atlas < count_ && canvas_.Pixels()) {
                const int w = std::clamp(picture->Width() - x, 0, kTileSize);
                const int h = std::clamp(picture->Height() - y, 0, kTileSize);
                if (w > 0 && h > 0) canvas_.CopyRect(*picture, u, v, w, h, x, y);
            }
            CSprite& sprite = sprites[i];
            sprite.Set(0, 0, kTileSize, kTileSize, u / 256.0f, v / 256.0f, (u + kTileSize) / 256.0f,
                       (v + kTileSize) / 256.0f, atlas < count_ ? &atlases_[atlas] : nullptr);
            sprite.SetDevice(device_);
            if (inAtlas == kTilesPerPage - 1) Upload(atlas);
        }
    }

    void Finish() {
        if (cell_ % kTilesPerPage != 0) Upload(cell_ / kTilesPerPage);
    }

  private:
    // An atlas texture is made when its first cells are uploaded: of the
    // nineteen, the title fills four, and each made texture costs an upload.
    void Upload(int atlas) {
        if (atlas < count_ && canvas_.Pixels()) {
            CTexture& texture = atlases_[atlas];
            if (texture.Valid() || texture.Create(device_, kPageSize, kPageSize, kFormatA8R8G8B8))
                texture.Upload(canvas_.Pixels());
        }
        if (canvas_.Pixels()) canvas_.Fill(0);
    }

    CTexture* atlases_;
    int count_;
    RenderDevice* device_;
    CImage32 canvas_;
    int cell_ = 0;
};

// Reads a picture of the system package; a missing or damaged one is logged
// and its tiles stay transparent.
bool LoadSystemPicture(const std::string& name, CImage32* picture) {
    if (picture->LoadPngFromPack(name, &gSystemPack) == kImageOk) return true;
    app::gLog.Line(2, "CADV::PrepareTitle", 0, name + ": no such picture, its tiles stay blank");
    return false;
}

bool InRow(int x, int y, int row) {
    // The cursor's 4 x 4 box overlaps the row's rectangle.
    const int left = kMenuLeft, top = kMenuTop + kMenuRowStep * row;
    return left - 4 < x && x < left + kMenuWidth && top - 4 < y && y < top + kMenuRowHeight;
}

}  // namespace

namespace screens {

void TitleScreen::Prepare(ScreenArt& art, TitleFlow& flow, const PanelTiles& battlePanel) {
    // 1. The music and the script's effects fade (step 5 stops them).
    gMusic.FadeOut(1);
    for (int i = 0; i < kScriptSlots; ++i) gEffects[static_cast<std::size_t>(i)].FadeOut(0);
    state_ = 0;

    // The title picture is the largest read of the start-up: a second thread
    // decodes it while this one cuts the menu items and the battle panel and
    // reads the blank picture (a failure is logged by either thread as usual).
    std::future<CImage32> titlePicture = std::async(std::launch::async | std::launch::deferred, [] {
        CImage32 picture;
        picture.LoadPngFromPack(kTitlePicture, &gSystemPack);
        return picture;
    });

    // 2. to 4. The menu items, then the battle panel, into the atlases.
    AtlasWriter writer(atlases_, kAtlasCount, art.Device());
    for (int item = 0; item < kItems; ++item) {
        CImage32 picture;
        const bool loaded =
            LoadSystemPicture("SYSTEM\\TITLE\\" + std::to_string(item) + ".png", &picture);
        writer.Cut(loaded ? &picture : nullptr, kItemTileColumns, kItemTileRows,
                   &itemTiles_[static_cast<std::size_t>(item * kItemTileRows * 16)]);
    }
    {
        CImage32 picture;
        const bool loaded = LoadSystemPicture("SYSTEM\\battle_select.png", &picture);
        writer.Cut(loaded ? &picture : nullptr, battlePanel.columns, battlePanel.rows,
                   battlePanel.tiles);
    }
    writer.Finish();

    // 5. Silence, and the title music opened but not started.
    gMusic.Stop();
    for (int i = 0; i < kScriptSlots; ++i) gEffects[static_cast<std::size_t>(i)].Stop();
    gMusic.Load(std::string("SOUND\\BGM\\") + kTitleMusic);
    audio::StopSystemSound(audio::SystemSound::Logo);

    // 6. The title picture on the background layer, nothing over it.
    flow.ShowTitlePictures(titlePicture);

    // 7. The interface sounds.
    audio::LoadSystemSounds();

    // 8. The fade overlay, opaque.
    CSprite& fade = art.Fade();
    fade.Reset();
    fade.SetUntextured(0, 0, 800, 600);
    fade.SetColor(0x000000);
    fade.SetAlpha(255);
    fade.SetDevice(art.Device());
}

void TitleScreen::Release() {
    for (CTexture& texture : atlases_) texture.Release();
}

void TitleScreen::PlayMusic() {
    // Another piece (a story's music that a screen left playing) is replaced;
    // the title music itself goes on where it is.
    if (gMusic.IsPlaying() && gMusic.Name() == kTitleMusic) return;
    std::string why;
    if (!audio::PlayMusic(kTitleMusic, true, &why))
        app::gLog.Line(1, "CADV::TitleUpdate", 0,
                       std::string("SOUND\\BGM\\") + kTitleMusic +
                           ": the title runs without music (" + why + ")");
}

void TitleScreen::Update(ScreenInput& in, ScreenArt& art, TitleFlow& flow, int frameMs) {
    if (state_ < 21) state_ = 20;
    // The galleries open from here: their backgrounds are made ready while
    // the player chooses.
    flow.ReadyGalleries();
    switch (state_) {
        case 20:
            flow.DrawBackground();
            PlayMusic();
            state_ = 21;
            break;
        case 21:
            Menu(in, art, flow);
            break;
        case 22:
            NewGameFade(art, flow, frameMs);
            break;
        case 30:
            // A gallery or the sound mode: opened, and the title waits in 20.
            flow.OpenCgGallery();
            state_ = 20;
            break;
        case 40:
            flow.OpenMemoriesGallery();
            state_ = 20;
            break;
        case 60:
            flow.OpenSoundMode();
            state_ = 20;
            break;
        default:
            break;
    }
}

void TitleScreen::ButtonRects(std::vector<input::ButtonRect>* out) const {
    if (state_ != 21) return;
    for (int item = 0; item < kItems; ++item)
        out->push_back({kMenuLeft, kMenuTop + kMenuRowStep * item, kMenuWidth, kMenuRowHeight});
}

std::string TitleScreen::SpokenFocus(ScreenArt& art) const {
    // The items are pictures: their words, in the order Activate takes them.
    static constexpr const char* kItemWords[kItems] = {
        "はじめから", "つづきから", "CGモード", "回想モード", "サウンドモード", "設定", "終了"};
    if (state_ != 21 || hovered_ < 0 || hovered_ >= kItems) return {};
    return SpokenLabel(art, kItemWords[hovered_]);
}

void TitleScreen::Menu(ScreenInput& in, ScreenArt& art, TitleFlow& flow) {
    const FramePointer pointer = in.Pointer();
    bool underCursor = false;
    if (!in.Held()) {
        underCursor = HoverRows(pointer);
        if (in.Accepted()) ArrowKeys(in);
    }
    flow.DrawBackground();
    DrawItems(art.Device());
    if (!in.Accepted()) return;
    const bool inWindow = pointer.x >= 0 && pointer.x < 800 && pointer.y >= 0 && pointer.y < 600;
    const bool clicked = underCursor && inWindow && pointer.leftClick;
    if (!clicked && !in.DecideKey()) return;
    audio::PlaySystemSound(audio::SystemSound::Ok, false);
    Activate(hovered_, flow);
}

bool TitleScreen::HoverRows(FramePointer pointer) {
    // After an arrow key the highlight stays where the key put it until the
    // cursor moves again.
    if (pointer.x != cursorSeenX_ || pointer.y != cursorSeenY_) keysLead_ = false;
    cursorSeenX_ = pointer.x;
    cursorSeenY_ = pointer.y;
    bool underCursor = false;
    for (int row = 0; row < kRows; ++row) {
        if (!InRow(pointer.x, pointer.y, row)) continue;
        if (!keysLead_ || pointer.leftClick) hovered_ = row;
        underCursor = true;
    }
    return underCursor;
}

void TitleScreen::DrawItems(RenderDevice* device) {
    for (int item = 0; item < kItems; ++item) {
        const bool lit = item == hovered_;
        for (int k = 0; k < kItemTileRows; ++k) {
            for (int c = 0; c < kItemTileColumns; ++c) {
                CSprite& tile = itemTiles_[static_cast<std::size_t>(
                    (item * kItemTileRows + k) * kItemTileColumns + c)];
                tile.SetColor(lit ? 0xFFFFFF : kDimmedItem);
                tile.SetBlendMode(lit ? 0 : kKeepBlend);
                tile.Draw(device, static_cast<float>(kMenuLeft + kTileSize * c),
                          static_cast<float>(kMenuTop + kMenuRowStep * item + kTileSize * k),
                          kTileSize, kTileSize);
            }
        }
    }
}

// For a player without a mouse: Up and Down move the highlight through the
// seven items, round at both ends; from a row below the items (the mouse's
// "nothing") Down goes to the first item and Up to the last. The decide keys
// then act on it as on a hovered item.
void TitleScreen::ArrowKeys(ScreenInput& in) {
    const bool onItem = hovered_ >= 0 && hovered_ < kItems;
    if (in.KeyPressed(platform::key::Down)) {
        hovered_ = onItem ? (hovered_ + 1) % kItems : 0;
        keysLead_ = true;
    }
    if (in.KeyPressed(platform::key::Up)) {
        hovered_ = onItem ? (hovered_ + kItems - 1) % kItems : kItems - 1;
        keysLead_ = true;
    }
}

void TitleScreen::Activate(int item, TitleFlow& flow) {
    switch (item) {
        case 0:
            fade_ = 0;
            state_ = 22;
            break;
        case 1:
            flow.OpenLoad();
            break;
        case 2:
            state_ = 30;
            break;
        case 3:
            state_ = 40;
            break;
        case 4:
            state_ = 60;
            break;
        case 5:
            flow.OpenConfig();
            break;
        case 6:
            flow.AskQuit();
            break;
        default:  // rows 7 and 8 hold no item
            break;
    }
}

void TitleScreen::NewGameFade(ScreenArt& art, TitleFlow& flow, int frameMs) {
    flow.DrawBackground();
    CSprite& fade = art.Fade();
    fade_ += static_cast<float>(frameMs) * kFadePerMs;
    fade.SetAlpha(static_cast<int>(fade_));
    fade.Draw(art.Device(), 0, 0, 800, 600);
    if (fade_ <= kFadeEnd) return;
    flow.StartNewGame("SCP\\startup.scp");
    fade.Draw(art.Device(), 0, 0, 800, 600);
}

}  // namespace screens
