// The title screen (ScreenMode 6): its preparation (menu and battle panel
// tiles in the shared atlases, the title pictures, the system sounds and the
// music file), the menu with its hover and keys, the fade into a new game,
// and the return to the title from the story or a screen.
#include <algorithm>
#include <future>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"

namespace {

constexpr int kMenuLeft = 32;
constexpr int kMenuTop = 224;
constexpr int kMenuRowStep = 36;
constexpr int kMenuWidth = 256;
constexpr int kMenuRowHeight = 32;
constexpr int kItemTileRows = 3;
constexpr int kItemTileColumns = 16;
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
constexpr const char* kBlankPicture = "SYSTEM\\blank.png";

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

void CADV::PrepareTitle() {
    // 1. The music and the script's effects fade (step 5 stops them).
    gMusic.FadeOut(1);
    for (int i = 0; i < kScriptSlots; ++i) gEffects[static_cast<std::size_t>(i)].FadeOut(0);
    TitleState = 0;

    // The title picture is the largest read of the start-up: a second thread
    // decodes it while this one cuts the menu items and the battle panel and
    // reads the blank picture (a failure is logged by either thread as usual).
    std::future<CImage32> titlePicture = std::async(std::launch::async | std::launch::deferred, [] {
        CImage32 picture;
        picture.LoadPngFromPack(kTitlePicture, &gSystemPack);
        return picture;
    });

    // 2. to 4. The menu items, then the battle panel, into the atlases.
    AtlasWriter writer(TitleAtlas, kTitleAtlasCount, device_);
    for (int item = 0; item < kTitleItems; ++item) {
        CImage32 picture;
        const bool loaded =
            LoadSystemPicture("SYSTEM\\TITLE\\" + std::to_string(item) + ".png", &picture);
        writer.Cut(loaded ? &picture : nullptr, kItemTileColumns, kItemTileRows,
                   &TitleItemTiles[static_cast<std::size_t>(item * kItemTileRows * 16)]);
    }
    {
        CImage32 picture;
        const bool loaded = LoadSystemPicture("SYSTEM\\battle_select.png", &picture);
        writer.Cut(loaded ? &picture : nullptr, kBattleTileColumns, kBattleTileRows,
                   BattleTiles.data());
    }
    writer.Finish();

    // 5. Silence, and the title music opened but not started.
    gMusic.Stop();
    for (int i = 0; i < kScriptSlots; ++i) gEffects[static_cast<std::size_t>(i)].Stop();
    gMusic.Load(std::string("SOUND\\BGM\\") + kTitleMusic);
    audio::StopSystemSound(audio::SystemSound::Logo);

    // 6. The title picture on the background layer, nothing over it. The
    //    layer shows channel 0 and nothing of a story's transition goes on.
    Scene.bg.current = 0;
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    scene::SetTilesAlpha(Scene.bg.channels[1].tiles, 0);
    SubBGLoadFromPNG(1, kBlankPicture);
    CImage32 title = titlePicture.get();
    if (!SubBGLoadFromPNG(0, kTitlePicture, &title)) {
        // Without its picture the title is black, never the story's last one.
        scene::ClearPages(Scene.bg.channels[0].pages, kBgPages);
        Scene.bg.channels[0].fileName.clear();
    }
    scene::SetTilesAlpha(Scene.bg.channels[0].tiles, 255);

    // 7. The interface sounds.
    audio::LoadSystemSounds();

    // 8. The fade overlay, opaque.
    FadeOverlay.Reset();
    FadeOverlay.SetUntextured(0, 0, 800, 600);
    FadeOverlay.SetColor(0x000000);
    FadeOverlay.SetAlpha(255);
    FadeOverlay.SetDevice(device_);
}

void CADV::ReturnToTitle() {
    // 1. The sounds of the story fade out.
    gMusic.FadeOut(0);
    for (int i = 0; i < kScriptSlots; ++i) {
        CStaticSound& slot = gEffects[static_cast<std::size_t>(i)];
        if (slot.IsPlaying()) slot.FadeOut(0);
    }
    for (int i = 0; i < kPlayedVoiceChannels; ++i) gVoices[static_cast<std::size_t>(i)].FadeOut(2);
    // 2. The read-text marks.
    ReadText.Write(save::ReadTextDataPath(platform::SaveFolder()));
    // What the story leaves behind must not show on the title: its movie,
    // its screen effects, the ending and a wait.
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
    // 3. to 7.
    PrepareTitle();
    ScreenMode = 6;
    TitleState = 20;
    Confirm.Close();
    gMusic.Stop();
}

void CADV::LeaveStoryForTitle() {
    // The story is left behind as a new game would find it: both background
    // layers opaque, no background transition, no save comment, the in-game
    // menu closed.
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Scene.scrollWait = false;
    SaveComment.fill('\0');
    SceneRecord.comment.fill('\0');
    MenuOpen = false;
    MenuMotion = 0;
    ReturnToTitle();
}

void CADV::PlayTitleMusic() {
    // Another piece (a story's music that a screen left playing) is replaced;
    // the title music itself goes on where it is.
    if (gMusic.IsPlaying() && gMusic.Name() == kTitleMusic) return;
    std::string why;
    if (!audio::PlayMusic(kTitleMusic, true, &why))
        app::gLog.Line(1, "CADV::TitleUpdate", 0,
                       std::string("SOUND\\BGM\\") + kTitleMusic +
                           ": the title runs without music (" + why + ")");
}

void CADV::TitleUpdate() {
    if (TitleState < 21) TitleState = 20;
    // The galleries open from here: their backgrounds are made ready while
    // the player chooses.
    CgGallery.ReadAhead(device_);
    MemoriesGallery.ReadAhead(device_);
    switch (TitleState) {
        case 20:
            DrawBackground();
            PlayTitleMusic();
            TitleState = 21;
            break;
        case 21:
            TitleMenu();
            break;
        case 22:
            TitleNewGameFade();
            break;
        case 30:
        case 40:
            // The galleries: prepared, then entered; the title waits in 20.
            if (TitleState == 30) {
                PrepareCgGallery();
                ScreenMode = 8;
            } else {
                PrepareMemoriesGallery();
                ScreenMode = 9;
            }
            ScriptOwnerMode = 6;
            TitleState = 20;
            break;
        case 60:
            // The sound mode: prepared, then entered; the title waits in 20.
            PrepareSoundMode();
            ScreenMode = 12;
            ScriptOwnerMode = 6;
            TitleState = 20;
            break;
        default:
            break;
    }
}

void CADV::TitleButtonRects(std::vector<input::ButtonRect>* out) const {
    for (int item = 0; item < kTitleItems; ++item)
        out->push_back({kMenuLeft, kMenuTop + kMenuRowStep * item, kMenuWidth, kMenuRowHeight});
}

void CADV::TitleMenu() {
    bool underCursor = false;
    if (!Confirm.IsOpen()) {
        // After an arrow key the highlight stays where the key put it until
        // the cursor moves again.
        if (CursorX != TitleCursorSeenX || CursorY != TitleCursorSeenY) TitleKeysLead = false;
        TitleCursorSeenX = CursorX;
        TitleCursorSeenY = CursorY;
        for (int row = 0; row < kTitleRows; ++row) {
            if (!InRow(CursorX, CursorY, row)) continue;
            if (!TitleKeysLead || LeftClick) TitleHovered = row;
            underCursor = true;
        }
        if (ScreenInputAccepted()) TitleMenuArrowKeys();
    }
    DrawBackground();
    for (int item = 0; item < kTitleItems; ++item) {
        const bool lit = item == TitleHovered;
        for (int k = 0; k < kItemTileRows; ++k) {
            for (int c = 0; c < kItemTileColumns; ++c) {
                CSprite& tile = TitleItemTiles[static_cast<std::size_t>(
                    (item * kItemTileRows + k) * kItemTileColumns + c)];
                tile.SetColor(lit ? 0xFFFFFF : kDimmedItem);
                tile.SetBlendMode(lit ? 0 : kKeepBlend);
                tile.Draw(device_, static_cast<float>(kMenuLeft + kTileSize * c),
                          static_cast<float>(kMenuTop + kMenuRowStep * item + kTileSize * k),
                          kTileSize, kTileSize);
            }
        }
    }
    if (Confirm.IsOpen() || !ScreenInputAccepted()) return;
    const bool inWindow = CursorX >= 0 && CursorX < 800 && CursorY >= 0 && CursorY < 600;
    const bool clicked = underCursor && inWindow && LeftClick;
    if (!clicked && !ScreenDecideKey()) return;
    audio::PlaySystemSound(audio::SystemSound::Ok, false);
    TitleActivate(TitleHovered);
}

// For a player without a mouse: Up and Down move the highlight through the
// seven items, round at both ends; from a row below the items (the mouse's
// "nothing") Down goes to the first item and Up to the last. The decide keys
// then act on it as on a hovered item.
void CADV::TitleMenuArrowKeys() {
    if (!input_) return;
    const bool onItem = TitleHovered >= 0 && TitleHovered < kTitleItems;
    if (input_->KeyPressed(platform::key::Down)) {
        TitleHovered = onItem ? (TitleHovered + 1) % kTitleItems : 0;
        TitleKeysLead = true;
    }
    if (input_->KeyPressed(platform::key::Up)) {
        TitleHovered = onItem ? (TitleHovered + kTitleItems - 1) % kTitleItems : kTitleItems - 1;
        TitleKeysLead = true;
    }
}

void CADV::TitleActivate(int item) {
    switch (item) {
        case 0:
            TitleFade = 0;
            ScriptOwnerMode = 2;
            TitleState = 22;
            break;
        case 1:
            OpenLoadFromTitle();
            break;
        case 2:
            TitleState = 30;
            break;
        case 3:
            TitleState = 40;
            break;
        case 4:
            TitleState = 60;
            break;
        case 5:
            OpenConfig(6);
            break;
        case 6:
            RequestQuit();
            break;
        default:  // rows 7 and 8 hold no item
            break;
    }
}

void CADV::OpenLoadFromTitle() {
    // The load screen comes back here when left; a game loaded from it is
    // the story's own again (ScriptOwnerMode 6, set by the screen).
    ScriptOwnerMode = 2;
    MenuOpen = false;
    FullMenuAllowed = true;
    OpenSaveLoad(6, false);
}

void CADV::TitleNewGameFade() {
    DrawBackground();
    TitleFade += static_cast<float>(FrameMs) * kFadePerMs;
    FadeOverlay.SetAlpha(static_cast<int>(TitleFade));
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
    if (TitleFade <= kFadeEnd) return;
    StartNewGame("SCP\\startup.scp");
    FadeOverlay.Draw(device_, 0, 0, 800, 600);
}

void CADV::StartNewGame(const std::string& scriptName) {
    StartStory(scriptName);
    FadeOverlay.SetAlpha(255);
    // The message window: empty, opaque, switched off, not hidden or faded
    // by the player, no name plate.
    TextBox.Clear();
    TextBox.SetAlpha(255);
    TextBox.ShowName(false);
    TextWindowOn = false;
    WindowHiddenByPlayer = false;
    WindowFade = 255;
    MenuOpen = false;
    AutoModeOn = false;
    SkipModeOn = false;
    // The character slots: empty pictures, nothing shown, no transition.
    for (ChrSlot& slot : Scene.chr) {
        for (ChrChannel& channel : slot.channels) {
            scene::ClearPages(channel.pages, kChrPages);
            channel.fileName.clear();
            scene::SetChannelAlpha(channel, 255);
        }
        slot.current = 0;
        slot.visible = false;
        slot.position = 0;
        slot.change = {};
        slot.fade = {};
        slot.slide = {};
        slot.turn = {};
    }
    Scene.chrChangeActive = Scene.chrFadeActive = false;
    Scene.chrSlideActive = Scene.chrTurnActive = false;
    Scene.anime.active = false;
    // The background: both channels opaque, no transition; no remembered
    // picture names.
    for (BgChannel& channel : Scene.bg.channels) scene::SetTilesAlpha(channel.tiles, 255);
    Scene.bg.fade = {};
    Scene.bg.scroll = {};
    Scene.scrollWait = false;
    Wipe.bgActive = false;
    std::fill(&Scene.bgNames[0][0], &Scene.bgNames[0][0] + sizeof Scene.bgNames, '\0');
    std::fill(&Scene.chrNames[0][0][0], &Scene.chrNames[0][0][0] + sizeof Scene.chrNames, '\0');
    ScriptOwnerMode = 6;
    // A new game has the whole in-game menu, even after a gallery script
    // that left by the menu's return to the title.
    FullMenuAllowed = true;
}
