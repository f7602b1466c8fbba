// The sound mode (ScreenMode 12): a player for the game's music. It lists the
// tracks of "CONFIG\SOUNDMODE.TXT" (SoundTracks, read at start-up) over its
// background, highlights the selected one with a pulsing bar and offers four
// buttons, previous, play, stop and next, and the back button. Opened from the
// title; leaving stops the music, so the title starts its own again.
//
// Keyboard-only play, besides the screens' decide and cancel keys: Up and
// Down select the previous and next track as the previous and next buttons do
// (a playing track is switched at once); Left and Right move the hovered
// button along previous, play, stop, next and the back button, wrapping at
// the ends. The decide keys act on the hovered button as a click does. A
// button the keys chose stays hovered until the cursor moves again.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "screens/ScreenDraw.h"

namespace {

constexpr const char* kSource = "CADV::SoundMode";
constexpr const char* kBackground = "CONFIG\\SOUNDMODE.png";

// The hovered kinds.
constexpr int kKindButton = 0;
constexpr int kKindBack = 3;

// The player buttons, by their hovered-button numbers, with the hit area
// (which is also where they are drawn) and their two pieces on system
// picture 2.
struct PlayerButton {
    int id;  // 0 previous, 1 play, 4 stop, 5 next
    int x, w;
    int normalU, normalV, litU, litV;
};
constexpr int kButtonY = 528, kButtonH = 64;
constexpr std::array<PlayerButton, 4> kButtons = {{
    {0, 272, 32, 96, 64, 0, 64},
    {1, 304, 96, 96, 0, 0, 0},
    {4, 400, 96, 96, 128, 0, 128},
    {5, 496, 32, 160, 64, 64, 64},
}};
constexpr int kPrevious = 0, kPlay = 1, kStop = 4, kNext = 5;

// The back button: drawn at (728, 528), hit in (720, 520) to (784, 584).
constexpr int kBackX = 728, kBackY = 528, kBackSize = 64;
constexpr int kBackHitX = 720, kBackHitY = 520;

// The track list: row i at y 270 + 17i.
constexpr int kListX = 64, kListY = 270, kRowStep = 17;
constexpr float kPulseToRadians = 0.0017453289f;  // a full cycle every 3.6 s
constexpr int kPulseCycleMs = 3600;

using screens::Hit;

// The bordered panel at opacity 192: the screens' rounded panel (corner piece
// (224, 224) and an untextured fill) in the fill colour, then a border of
// rounded corners and 3-pixel strips along the outer edge of its margin. The
// border's corner is the 8 x 8 quarter ring beside the panel's corner on
// system picture 2, at (232, 224).
void DrawBorderedPanel(RenderDevice* device, const CTexture& sheet, float x, float y, float w,
                       float h, std::uint32_t fill, std::uint32_t border) {
    constexpr int kAlpha = 192;
    screens::DrawPanel(device, sheet, x, y, w, h, fill, kAlpha);
    screens::DrawCorners(device, sheet, 232, 224, x, y, w, h, border, kAlpha);
    CSprite plain;
    plain.SetUntextured(0, 0, 8, 8);
    plain.SetColor(border);
    plain.SetAlpha(kAlpha);
    plain.Draw(device, x, y - 8, w, 3);
    plain.Draw(device, x, y + h + 5, w, 3);
    plain.Draw(device, x - 8, y, 3, h);
    plain.Draw(device, x + w + 5, y, 3, h);
}

}  // namespace

void CADV::PrepareSoundMode() {
    SoundModeHoveredButton = 0;
    // A visit starts on the player buttons: the back button hovered last
    // time would otherwise take the first decide key straight back out.
    SoundModeHoveredKind = kKindButton;
    SoundModeKeysLead = false;
    SoundModePulse = 0;
    SoundModeTrack = 0;
    gMusic.SetVolume(audio::MusicVolume(System.musicVolume, System.musicEnabled != 0));
    // The background, read at every opening into textures of its own.
    CImage32 picture;
    SoundModeBackgroundOk = picture.LoadPngFromPack(kBackground, &gSystemPack) == kImageOk;
    if (SoundModeBackgroundOk) {
        for (CTexture& page : SoundModeTilePages)
            if (!page.Valid()) page.Create(device_, 256, 256, kFormatA8R8G8B8);
        scene::SetupTiles(SoundModeTiles, kSoundModeTileColumns, SoundModeTilePages, device_, 0);
        scene::UploadTiles(picture, kSoundModeTileColumns, kSoundModeTileRows, SoundModeTilePages,
                           kSoundModeTilePages);
    } else {
        // The screen is drawn over black without it.
        app::gLog.Line(2, kSource, 0,
                       std::string(kBackground) + ": no such picture, the background stays black");
    }
    // The back button is on the dialog picture, which other screens share.
    EnsureDialogTexture();
}

void CADV::ReleaseSoundMode() {
    for (CTexture& page : SoundModeTilePages) page.Release();
    SoundModeBackgroundOk = false;
}

void CADV::SoundModeButtonRects(std::vector<input::ButtonRect>* out) const {
    for (const PlayerButton& button : kButtons)
        out->push_back({button.x, kButtonY, button.w, kButtonH});
    out->push_back({kBackHitX, kBackHitY, kBackSize, kBackSize});
}

void CADV::SoundModeInput() {
    // 1. An open confirmation holds the input.
    if (ConfirmOpen || !input_) return;
    // 2. Hit tests; what is hovered keeps its value when nothing is hit. A
    //    choice of the arrow keys stands until the cursor moves or clicks.
    const int x = CursorX, y = CursorY;
    if (x != SoundModeCursorSeenX || y != SoundModeCursorSeenY) SoundModeKeysLead = false;
    SoundModeCursorSeenX = x;
    SoundModeCursorSeenY = y;
    const bool follow = !SoundModeKeysLead || LeftClick;
    bool hit = false;
    if (Hit(x, y, kBackHitX, kBackHitY, kBackHitX + kBackSize, kBackHitY + kBackSize)) {
        if (follow) SoundModeHoveredKind = kKindBack;
        hit = true;
    }
    for (const PlayerButton& button : kButtons) {
        if (!Hit(x, y, button.x, kButtonY, button.x + button.w, kButtonY + kButtonH)) continue;
        if (follow) {
            SoundModeHoveredKind = kKindButton;
            SoundModeHoveredButton = button.id;
        }
        hit = true;
    }
    if (!ScreenInputAccepted()) return;
    // 3. Cancel: a right click in the window or Escape.
    const bool inWindow = x >= 0 && x < 800 && y >= 0 && y < 600;
    if ((RightClick && inWindow) || input_->KeyPressed(platform::key::Escape)) {
        SoundModeLeave();
        return;
    }
    SoundModeKeys();
    // 4. A decision: a left click on something hit, or a decide key.
    if ((LeftClick && inWindow && hit) || ScreenDecideKey()) SoundModeDecide();
}

void CADV::SoundModeKeys() {
    if (input_->KeyPressed(platform::key::Up)) SoundModeStep(-1);
    if (input_->KeyPressed(platform::key::Down)) SoundModeStep(1);
    const int delta = input_->KeyPressed(platform::key::Left)    ? -1
                      : input_->KeyPressed(platform::key::Right) ? 1
                                                                 : 0;
    if (delta == 0) return;
    SoundModeKeysLead = true;
    // Positions 0..3 are the player buttons in screen order, 4 the back button.
    constexpr int kPositions = static_cast<int>(kButtons.size()) + 1;
    int position = kPositions - 1;
    if (SoundModeHoveredKind != kKindBack)
        for (int i = 0; i < static_cast<int>(kButtons.size()); ++i)
            if (kButtons[static_cast<std::size_t>(i)].id == SoundModeHoveredButton) position = i;
    position = (position + delta + kPositions) % kPositions;
    if (position == kPositions - 1) {
        SoundModeHoveredKind = kKindBack;
    } else {
        SoundModeHoveredKind = kKindButton;
        SoundModeHoveredButton = kButtons[static_cast<std::size_t>(position)].id;
    }
}

void CADV::SoundModeDecide() {
    if (SoundModeHoveredKind == kKindBack) {
        SoundModeLeave();
        return;
    }
    if (SoundModeHoveredKind != kKindButton) return;
    switch (SoundModeHoveredButton) {
        case kPrevious:
            SoundModeStep(-1);
            break;
        case kNext:
            SoundModeStep(1);
            break;
        case kPlay:
            SoundModePlay();
            break;
        case kStop:
            gMusic.Stop();
            break;
        default:
            break;
    }
}

void CADV::SoundModeStep(int delta) {
    // With an empty list there is nothing to select: the selection stays 0
    // and nothing is played.
    const int count = static_cast<int>(SoundTracks.tracks.size());
    if (count == 0) return;
    SoundModeTrack = ((SoundModeTrack + delta) % count + count) % count;
    if (!gMusic.IsPlaying()) return;
    gMusic.Stop();
    SoundModePlay();
}

void CADV::SoundModePlay() {
    const int count = static_cast<int>(SoundTracks.tracks.size());
    if (SoundModeTrack < 0 || SoundModeTrack >= count) return;
    const save::TrackList::Track& track =
        SoundTracks.tracks[static_cast<std::size_t>(SoundModeTrack)];
    // A track that cannot be opened leaves the music stopped; the screen
    // goes on.
    std::string why;
    if (audio::PlayMusic(track.file, true, &why)) {
        app::gLog.Line(1, kSource, SoundModeTrack, "playing SOUND\\BGM\\" + track.file);
    } else {
        app::gLog.Line(2, kSource, SoundModeTrack,
                       "SOUND\\BGM\\" + track.file + ": cannot be played (" + why + ")");
    }
}

void CADV::SoundModeLeave() {
    audio::PlaySystemSound(audio::SystemSound::Cancel, false);
    ScreenMode = 6;
    TitleState = 20;
    SubBGLoadFromPNG(1, "SYSTEM\\blank.png");
    SubBGLoadFromPNG(0, "SYSTEM\\TITLE\\title.png");
    FadeOverlay.SetAlpha(255);
    FadeOverlay.SetBlendMode(0);
    gMusic.Stop();
}

void CADV::SoundModeUpdate() {
    // 1. The background.
    if (SoundModeBackgroundOk)
        scene::DrawTiles(device_, SoundModeTiles, kSoundModeTileColumns, 0, 0);
    // 2. The list's panel.
    DrawBorderedPanel(device_, SysTex[1], kListX, kListY, 672, 170, 0x333333, 0xA0A0FF);
    // 3. The back button.
    const bool backLit = SoundModeHoveredKind == kKindBack;
    screens::DrawBackButton(device_, DialogTextureState == 1 ? &DialogTexture : nullptr,
                            PlainSprite, kBackX, kBackY, backLit);
    // 4. The buttons' panel, 5. the buttons: the hovered button is lit
    //    whatever the hovered kind.
    DrawBorderedPanel(device_, SysTex[1], 272, 528, 256, 72, 0xDBDBDB, 0x6D6D6D);
    for (const PlayerButton& button : kButtons) {
        const bool lit = button.id == SoundModeHoveredButton;
        screens::DrawPiece(device_, SysTex[1], lit ? button.litU : button.normalU,
                           lit ? button.litV : button.normalV, button.w, kButtonH,
                           static_cast<float>(button.x), kButtonY);
    }
    // 6. The pulsing highlight of the selected track.
    SoundModePulse = (SoundModePulse + FrameMs) % kPulseCycleMs;
    if (SoundModePulse < 0) SoundModePulse += kPulseCycleMs;
    const int count = static_cast<int>(SoundTracks.tracks.size());
    if (count > 0) {
        const int alpha = static_cast<int>(
            96.0f + 96.0f * std::sin(static_cast<float>(SoundModePulse) * kPulseToRadians));
        PlainSprite.SetColor(0xCC3300);
        PlainSprite.SetAlpha(alpha);
        PlainSprite.Draw(device_, kListX, static_cast<float>(kListY + kRowStep * SoundModeTrack),
                         670, 16);
    }
    // 7. The titles.
    for (int i = 0; i < count; ++i) {
        const TextRect rect{70, kListY + kRowStep * i, 422, kListY + 22 + kRowStep * i};
        Fonts.Draw(InterfaceFontId::Gothic14,
                   SoundTracks.tracks[static_cast<std::size_t>(i)].title.c_str(), rect, kTextLeft,
                   0xFFFFFFFF);
    }
}
