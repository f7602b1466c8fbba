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

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "platform/KeyCodes.h"
#include "render/InterfaceFont.h"
#include "render/RenderDevice.h"
#include "render/TextLayout.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "screens/ScreenDraw.h"
#include "screens/ScreenHost.h"
#include "screens/ScreenSpeech.h"
#include "screens/ScreenText.h"
#include "screens/SoundModeScreen.h"
#include "translate/Contexts.h"

namespace {

constexpr const char* kSource = "CADV::SoundMode";  // the log's name for this screen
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

namespace screens {

void SoundModeScreen::ReadTracks(const PackArchive* pack) {
    tracks_.Read(pack);
}

void SoundModeScreen::Open(ScreenArt& art, int musicVolume) {
    hoveredButton_ = 0;
    // A visit starts on the player buttons: the back button hovered last
    // time would otherwise take the first decide key straight back out.
    hoveredKind_ = kKindButton;
    keysLead_ = false;
    pulse_ = 0;
    track_ = 0;
    gMusic.SetVolume(musicVolume);
    // The background, read at every opening into textures of its own.
    CImage32 picture;
    backgroundOk_ = picture.LoadPngFromPack(kBackground, &gSystemPack) == kImageOk;
    if (backgroundOk_) {
        for (CTexture& page : tilePages_)
            if (!page.Valid()) page.Create(art.Device(), 256, 256, kFormatA8R8G8B8);
        scene::SetupTiles(tiles_, kTileColumns, tilePages_, art.Device(), 0);
        scene::UploadTiles(picture, kTileColumns, kTileRows, tilePages_, kTilePages);
    } else {
        // The screen is drawn over black without it.
        app::gLog.Line(2, kSource, 0,
                       std::string(kBackground) + ": no such picture, the background stays black");
    }
    // The back button is on the dialog picture, which other screens share.
    art.LoadDialogSheet(kDialogSheetSource, kDialogSheetStandIn);
}

void SoundModeScreen::Release() {
    for (CTexture& page : tilePages_) page.Release();
    backgroundOk_ = false;
}

void SoundModeScreen::ButtonRects(std::vector<input::ButtonRect>* out) const {
    for (const PlayerButton& button : kButtons)
        out->push_back({button.x, kButtonY, button.w, kButtonH});
    out->push_back({kBackHitX, kBackHitY, kBackSize, kBackSize});
}

void SoundModeScreen::Input(ScreenInput& in, ScreenFlow& flow) {
    // 1. An open confirmation holds the input.
    if (in.Held()) return;
    // 2. Hit tests; what is hovered keeps its value when nothing is hit. A
    //    choice of the arrow keys stands until the cursor moves or clicks.
    const FramePointer pointer = in.Pointer();
    const int x = pointer.x, y = pointer.y;
    if (x != cursorSeenX_ || y != cursorSeenY_) keysLead_ = false;
    cursorSeenX_ = x;
    cursorSeenY_ = y;
    const bool follow = !keysLead_ || pointer.leftClick;
    bool hit = false;
    if (Hit(x, y, kBackHitX, kBackHitY, kBackHitX + kBackSize, kBackHitY + kBackSize)) {
        if (follow) hoveredKind_ = kKindBack;
        hit = true;
    }
    for (const PlayerButton& button : kButtons) {
        if (!Hit(x, y, button.x, kButtonY, button.x + button.w, kButtonY + kButtonH)) continue;
        if (follow) {
            hoveredKind_ = kKindButton;
            hoveredButton_ = button.id;
        }
        hit = true;
    }
    if (!in.Accepted()) return;
    // 3. Cancel: a right click in the window or Escape.
    const bool inWindow = x >= 0 && x < 800 && y >= 0 && y < 600;
    if ((pointer.rightClick && inWindow) || in.KeyPressed(platform::key::Escape)) {
        Leave(flow);
        return;
    }
    Keys(in);
    // 4. A decision: a left click on something hit, or a decide key.
    if ((pointer.leftClick && inWindow && hit) || in.DecideKey()) Decide(flow);
}

void SoundModeScreen::Keys(ScreenInput& in) {
    if (in.KeyPressed(platform::key::Up)) Step(-1);
    if (in.KeyPressed(platform::key::Down)) Step(1);
    const int delta = in.KeyPressed(platform::key::Left)    ? -1
                      : in.KeyPressed(platform::key::Right) ? 1
                                                            : 0;
    if (delta == 0) return;
    keysLead_ = true;
    // Positions 0..3 are the player buttons in screen order, 4 the back button.
    constexpr int kPositions = static_cast<int>(kButtons.size()) + 1;
    int position = kPositions - 1;
    if (hoveredKind_ != kKindBack)
        for (int i = 0; i < static_cast<int>(kButtons.size()); ++i)
            if (kButtons[static_cast<std::size_t>(i)].id == hoveredButton_) position = i;
    position = (position + delta + kPositions) % kPositions;
    if (position == kPositions - 1) {
        hoveredKind_ = kKindBack;
    } else {
        hoveredKind_ = kKindButton;
        hoveredButton_ = kButtons[static_cast<std::size_t>(position)].id;
    }
}

void SoundModeScreen::Decide(ScreenFlow& flow) {
    if (hoveredKind_ == kKindBack) {
        Leave(flow);
        return;
    }
    if (hoveredKind_ != kKindButton) return;
    switch (hoveredButton_) {
        case kPrevious:
            Step(-1);
            break;
        case kNext:
            Step(1);
            break;
        case kPlay:
            Play();
            break;
        case kStop:
            gMusic.Stop();
            break;
        default:
            break;
    }
}

void SoundModeScreen::Step(int delta) {
    // With an empty list there is nothing to select: the selection stays 0
    // and nothing is played.
    const int count = static_cast<int>(tracks_.tracks.size());
    if (count == 0) return;
    track_ = ((track_ + delta) % count + count) % count;
    if (!gMusic.IsPlaying()) return;
    gMusic.Stop();
    Play();
}

void SoundModeScreen::Play() {
    const int count = static_cast<int>(tracks_.tracks.size());
    if (track_ < 0 || track_ >= count) return;
    const save::TrackList::Track& track = tracks_.tracks[static_cast<std::size_t>(track_)];
    // A track that cannot be opened leaves the music stopped; the screen
    // goes on.
    std::string why;
    if (audio::PlayMusic(track.file, true, &why)) {
        app::gLog.Line(1, kSource, track_, "playing SOUND\\BGM\\" + track.file);
    } else {
        app::gLog.Line(2, kSource, track_,
                       "SOUND\\BGM\\" + track.file + ": cannot be played (" + why + ")");
    }
}

void SoundModeScreen::Leave(ScreenFlow& flow) {
    audio::PlaySystemSound(audio::SystemSound::Cancel, false);
    flow.ReturnToTitle();
    gMusic.Stop();
}

std::string SoundModeScreen::SpokenFocus(ScreenArt& art) const {
    if (hoveredKind_ == kKindBack) return SpokenLabel(art, "戻る");
    if (hoveredKind_ != kKindButton) return {};
    // The player buttons are pictures: their words.
    const char* button = nullptr;
    switch (hoveredButton_) {
        case kPrevious:
            button = "前の曲";
            break;
        case kPlay:
            button = "再生";
            break;
        case kStop:
            button = "停止";
            break;
        case kNext:
            button = "次の曲";
            break;
        default:
            return {};
    }
    std::string title;
    if (track_ >= 0 && track_ < static_cast<int>(tracks_.tracks.size()))
        title = SpokenText(art, translate::kSoundModeContext,
                           tracks_.tracks[static_cast<std::size_t>(track_)].title);
    return JoinSpoken({title, SpokenLabel(art, button)});
}

void SoundModeScreen::Update(ScreenArt& art, int frameMs) {
    RenderDevice* device = art.Device();
    const CTexture& sheet = art.SystemSheet();
    CSprite& plain = art.Plain();
    // 1. The background.
    if (backgroundOk_) scene::DrawTiles(device, tiles_, kTileColumns, 0, 0);
    // 2. The list's panel.
    DrawBorderedPanel(device, sheet, kListX, kListY, 672, 170, 0x333333, 0xA0A0FF);
    // 3. The back button.
    DrawBackButton(device, art.DialogSheet(), plain, kBackX, kBackY, hoveredKind_ == kKindBack);
    // 4. The buttons' panel, 5. the buttons: the hovered button is lit
    //    whatever the hovered kind.
    DrawBorderedPanel(device, sheet, 272, 528, 256, 72, 0xDBDBDB, 0x6D6D6D);
    for (const PlayerButton& button : kButtons) {
        const bool lit = button.id == hoveredButton_;
        DrawPiece(device, sheet, lit ? button.litU : button.normalU,
                  lit ? button.litV : button.normalV, button.w, kButtonH,
                  static_cast<float>(button.x), kButtonY);
    }
    // 6. The pulsing highlight of the selected track.
    pulse_ = (pulse_ + frameMs) % kPulseCycleMs;
    if (pulse_ < 0) pulse_ += kPulseCycleMs;
    const int count = static_cast<int>(tracks_.tracks.size());
    if (count > 0) {
        const int alpha = static_cast<int>(
            96.0f + 96.0f * std::sin(static_cast<float>(pulse_) * kPulseToRadians));
        plain.SetColor(0xCC3300);
        plain.SetAlpha(alpha);
        plain.Draw(device, kListX, static_cast<float>(kListY + kRowStep * track_), 670, 16);
    }
    // 7. The titles.
    for (int i = 0; i < count; ++i) {
        const TextRect rect{70, kListY + kRowStep * i, 422, kListY + 22 + kRowStep * i};
        DrawScreenText(art, InterfaceFontId::Gothic14, translate::kSoundModeContext,
                       tracks_.tracks[static_cast<std::size_t>(i)].title, rect, kTextLeft,
                       0xFFFFFFFF);
    }
}

}  // namespace screens
