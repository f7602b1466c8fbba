/*
 * Implements GameScreenHost by forwarding each screen request to the CADV it references. Input
 * queries read this turn's pointer fields and the CInput, giving false or 0 when no input is
 * attached. Art queries hand out the shared sprites, fonts and SysTex sheets. Flow calls set
 * ScreenMode and ScriptOwnerMode around the game's own steps. The CADV members here that open
 * screens or run the yes/no box each build a host on the stack and pass it in, and the dialog
 * picture is read at most once, its outcome kept in DialogTextureState.
 */
#include "game/ScreenHost.h"

#include <algorithm>
#include <string>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Sjis.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"
#include "scene/LayerTiles.h"
#include "translate/Contexts.h"
#include "translate/EngineTexts.h"

namespace {

// Declared ahead so the host methods below can call helpers defined further down in this anonymous
// namespace.
bool ScreenInputAccepted(const CADV& adv);
bool ScreenDecideKey(CADV& adv);
void EnsureDialogTexture(CADV& adv, const char* logSource, const char* standIn);

// The title goes on background channel 0 and the blank picture on channel 1, both in
// ShowTitlePictures and in ReturnToTitle.
constexpr const char* kTitlePicture = "SYSTEM\\TITLE\\title.png";
constexpr const char* kBlankPicture = "SYSTEM\\blank.png";

}  // namespace

// A copy of the turn's cursor and clicks as CADV last stored them; the input device itself is not
// read here.
screens::FramePointer GameScreenHost::Pointer() const {
    return {game_.CursorX, game_.CursorY, game_.LeftClick, game_.RightClick, game_.PointerInside};
}

// True while the yes/no box is open or no input is attached; screens then leave the input alone.
bool GameScreenHost::Held() const {
    return game_.Confirm.IsOpen() || game_.Input() == nullptr;
}

bool GameScreenHost::WindowActive() const {
    return game_.WindowActive();
}

// These device queries answer false or 0 when no CInput is attached.
bool GameScreenHost::ButtonHeld(int button) const {
    return game_.Input() != nullptr && game_.Input()->MouseButtonHeld(button);
}

int GameScreenHost::Wheel() const {
    return game_.Input() != nullptr ? game_.Input()->Wheel() : 0;
}

bool GameScreenHost::Accepted() const {
    return ScreenInputAccepted(game_);
}

bool GameScreenHost::DecideKey() {
    return ScreenDecideKey(game_);
}

bool GameScreenHost::KeyPressed(int key) const {
    return game_.Input() != nullptr && game_.Input()->KeyPressed(key);
}

RenderDevice* GameScreenHost::Device() {
    return game_.Device();
}

// The three sheets map to SysTex[0], [1] and [2] in that order.
const CTexture& GameScreenHost::StorySheet() {
    return game_.SysTex[0];
}

const CTexture& GameScreenHost::SystemSheet() {
    return game_.SysTex[1];
}

const CTexture& GameScreenHost::ButtonSheet() {
    return game_.SysTex[2];
}

void GameScreenHost::LoadDialogSheet(const char* logSource, const char* standIn) {
    EnsureDialogTexture(game_, logSource, standIn);
}

// Null for state 0 (not read yet) and -1 (missing) alike, so a screen gets a texture only after a
// successful read.
const CTexture* GameScreenHost::DialogSheet() {
    return game_.DialogTextureState == 1 ? &game_.DialogTexture : nullptr;
}

CSprite& GameScreenHost::Plain() {
    return game_.PlainSprite;
}

InterfaceFonts& GameScreenHost::Fonts() {
    return game_.Fonts;
}

CDirectLine& GameScreenHost::Line() {
    return game_.Line;
}

CSprite& GameScreenHost::Fade() {
    return game_.FadeOverlay;
}

// Without an open translation font the base drawing is used; otherwise the translated label is
// drawn at the height of the interface font it replaces.
int GameScreenHost::DrawTranslated(std::string_view utf8, InterfaceFontId font,
                                   const TextRect& rect, unsigned format, std::uint32_t argb) {
    if (!game_.TranslationFont.IsOpen())
        return ScreenArt::DrawTranslated(utf8, font, rect, format, argb);
    return game_.TranslatedLabels.Draw(game_.TranslationFont, utf8, game_.Fonts[font].Height(),
                                       rect, format, argb);
}

// Null while the translation is hidden. The original arrives in Shift JIS and is converted to
// UTF-8 before either lookup.
const std::string* GameScreenHost::Translated(std::string_view context,
                                              std::string_view sjisOriginal) {
    if (!game_.Translation.Shown()) return nullptr;
    const std::string original = platform::Utf8(sjisOriginal);
    // The engine's own texts are those of its table, which the extractor
    // lists: a text missing there stays untranslated for every translator.
    if (context == translate::kEngineContext)
        return translate::FindEngineText(game_.Translation, original);
    return game_.Translation.Find(context, original);
}

save::SystemData& GameScreenHost::Settings() {
    return game_.System;
}

const save::SystemData& GameScreenHost::Settings() const {
    return game_.System;
}

bool GameScreenHost::Windowed() const {
    return game_.Windowed();
}

void GameScreenHost::RequestDisplaySwitch() {
    game_.DisplaySwitchRequest = true;
}

void GameScreenHost::SetTextStyle(int style) {
    game_.TextBox.SetTextStyle(style);
}

// WindowModeCopy, the display byte as read at start-up, is written along with the current
// settings.
void GameScreenHost::SaveSettings() {
    save::WriteSystemData(platform::SaveFolder(), game_.System, game_.WindowModeCopy);
}

// The result is SaveSlot's, and a failed save leaves the slot as it was. The background and
// characters are drawn first only when redrawStory is set.
bool GameScreenHost::SaveStory(int slot, bool redrawStory) {
    if (redrawStory) {
        game_.DrawBackground();
        game_.DrawCharacters();
    }
    return game_.SaveSlot(slot);
}

// A failed load returns before anything is touched. On success the menu closes, auto and skip are
// switched off and the text box is emptied before the story (mode 2) resumes.
bool GameScreenHost::LoadStory(int slot) {
    if (!game_.LoadSlot(slot)) return false;
    game_.Menu.Close();
    game_.AutoModeOn = false;
    game_.SkipModeOn = false;
    game_.TextBox.Clear();
    game_.ScreenMode = 2;
    game_.ScriptOwnerMode = 6;
    // A game loaded during a gallery script (the load key) is a story
    // again: the whole in-game menu comes back.
    game_.Menu.SetFullMenu(true);
    return true;
}

// Only the mode changes; whatever the leaving screen must undo, it does itself.
void GameScreenHost::ReturnToMode(int screenMode) {
    game_.ScreenMode = screenMode;
}

void GameScreenHost::EndStoryForTitle() {
    game_.LeaveStoryForTitle();
}

void GameScreenHost::QuitGame() {
    game_.Quit();
}

void GameScreenHost::LeaveGallery() {
    game_.LeaveGallery();
}

void GameScreenHost::StartCgView(const std::string& script) {
    game_.StartCgView(script);
}

void GameScreenHost::StartMemoryReplay(const std::string& script) {
    game_.StartMemoryReplay(script);
}

// The title's ways out, and its picture on the story's background layer.

void GameScreenHost::ShowTitlePictures(std::future<CImage32>& title) {
    // The layer shows channel 0 and nothing of a story's transition goes on.
    SceneState& scene = game_.Scene;
    scene.bg.current = 0;
    scene.bg.fade = {};
    scene.bg.scroll = {};
    // Channel 1 is made fully transparent before the blank picture is loaded into it.
    scene::SetTilesAlpha(scene.bg.channels[1].tiles, 0);
    game_.SubBGLoadFromPNG(1, kBlankPicture);
    // get() waits for the title picture being read through the future; SubBGLoadFromPNG then takes
    // it over instead of reading it again, and an empty picture counts as a failed read.
    CImage32 picture = title.get();
    if (!game_.SubBGLoadFromPNG(0, kTitlePicture, &picture)) {
        // Without its picture the title is black, never the story's last one.
        scene::ClearPages(scene.bg.channels[0].pages, kBgPages);
        scene.bg.channels[0].fileName.clear();
    }
    // Channel 0 is set opaque either way, so a failed load shows the cleared pages, not a leftover
    // story picture.
    scene::SetTilesAlpha(scene.bg.channels[0].tiles, 255);
}

void GameScreenHost::DrawBackground() {
    game_.DrawBackground();
}

// Both galleries read ahead on the same device.
void GameScreenHost::ReadyGalleries() {
    game_.CgGallery.ReadAhead(game_.Device());
    game_.MemoriesGallery.ReadAhead(game_.Device());
}

void GameScreenHost::StartNewGame(const std::string& script) {
    game_.StartNewGame(script);
}

void GameScreenHost::OpenLoad() {
    // The load screen comes back here when left; a game loaded from it is
    // the story's own again (ScriptOwnerMode 6, set by LoadStory).
    game_.ScriptOwnerMode = 2;
    game_.Menu.Close();
    game_.Menu.SetFullMenu(true);
    // OpenSaveLoad puts ScreenMode at 3 and gives 6 as the mode to return to.
    game_.OpenSaveLoad(6, false);
}

void GameScreenHost::OpenConfig() {
    game_.OpenConfig(6);
}

// Each of these title entries resets ScriptOwnerMode to 6, so no gallery (8 or 9) is left marked
// as owning the script.
void GameScreenHost::OpenCgGallery() {
    game_.PrepareCgGallery();
    game_.ScreenMode = 8;
    game_.ScriptOwnerMode = 6;
}

void GameScreenHost::OpenMemoriesGallery() {
    game_.PrepareMemoriesGallery();
    game_.ScreenMode = 9;
    game_.ScriptOwnerMode = 6;
}

void GameScreenHost::OpenSoundMode() {
    game_.PrepareSoundMode();
    game_.ScreenMode = 12;
    game_.ScriptOwnerMode = 6;
}

void GameScreenHost::AskQuit() {
    game_.RequestQuit();
}

// The title is reopened directly here, unlike ShowTitlePictures: both channels are reloaded from
// the pack, and the fade overlay starts fully opaque with blend mode 0.
void GameScreenHost::ReturnToTitle() {
    game_.ScreenMode = 6;
    game_.Title.Wait();
    game_.SubBGLoadFromPNG(1, kBlankPicture);
    game_.SubBGLoadFromPNG(0, kTitlePicture);
    game_.FadeOverlay.SetAlpha(255);
    game_.FadeOverlay.SetBlendMode(0);
}

// The game object's entries into the screens that own their state.

namespace {

// False while the window is inactive or the box is open, and during the Alt+Return chord. For
// example, Right Alt and Return both held gives false, so the display switch is not also taken as
// screen input. With no input attached only the window and box tests apply.
bool ScreenInputAccepted(const CADV& adv) {
    if (!adv.WindowActive() || adv.Confirm.IsOpen()) return false;
    return !(adv.Input() &&
             (adv.Input()->KeyHeld(platform::key::LMenu) ||
              adv.Input()->KeyHeld(platform::key::RMenu)) &&
             adv.Input()->KeyHeld(platform::key::Return));
}

// A press this turn of Space, Return or numpad Enter; false with no input attached.
bool ScreenDecideKey(CADV& adv) {
    return adv.Input() && (adv.Input()->KeyPressed(platform::key::Space) ||
                           adv.Input()->KeyPressed(platform::key::Return) ||
                           adv.Input()->KeyPressed(platform::key::NumpadEnter));
}

}  // namespace

void CADV::RequestQuit() {
    // A request while any box is open is dropped, so the question already shown is not replaced.
    if (Confirm.IsOpen()) return;
    Confirm.Ask(screens::ConfirmBox::Question::Quit);
}

void CADV::RunConfirmationBox() {
    GameScreenHost host(*this);
    // The same host serves as each of the three interfaces Run takes.
    Confirm.Run(host, host, host);
}

namespace {

// The dialog picture, shared by the save/load screen, the configuration
// screen, the galleries and the sound mode; its failure is logged under the
// name of the screen that asked first.
void EnsureDialogTexture(CADV& adv, const char* logSource, const char* standIn) {
    // Any nonzero state means a read was already tried, so a missing picture is neither read again
    // nor logged again.
    if (adv.DialogTextureState != 0) return;
    CImage32 picture;
    const char* name = "SYSTEM\\dialog_base1.png";
    // 1 only when both the pack read and the 256 x 256 texture creation succeed; either failure
    // gives -1.
    adv.DialogTextureState =
        picture.LoadPngFromPack(name, &gSystemPack) == kImageOk &&
                adv.DialogTexture.Create(adv.Device(), 256, 256, kFormatA8R8G8B8)
            ? 1
            : -1;
    if (adv.DialogTextureState != 1) {
        app::gLog.Line(2, logSource, 0, std::string(name) + ": no such picture, " + standIn);
        return;
    }
    CImage32 page;
    page.Create(256, 256);
    // The copy is clipped at 256 in each direction: a 300 x 200 picture copies 256 x 200, and the
    // rest of the page stays as Create made it.
    page.CopyRect(picture, 0, 0, std::min(picture.Width(), 256), std::min(picture.Height(), 256), 0,
                  0);
    adv.DialogTexture.Upload(page.Pixels());
}

}  // namespace

void CADV::OpenConfig(int returnMode) {
    GameScreenHost host(*this);
    // The configuration screen is handed the pointer as it is at opening, before the mode becomes
    // 4.
    Config.Open(host, returnMode, host.Pointer());
    ScreenMode = 4;
}

void CADV::OpenSaveLoad(int returnMode, bool saving) {
    GameScreenHost host(*this);
    // The mode becomes 3 before Open runs, whereas OpenConfig sets its mode after Open.
    ScreenMode = 3;
    SaveLoad.Open(host, returnMode, saving);
}

void CADV::PrepareSoundMode() {
    GameScreenHost host(*this);
    // The sound mode starts from the music volume that audio::MusicVolume derives from the stored
    // volume and the music-enabled flag.
    SoundMode.Open(host, audio::MusicVolume(System.musicVolume, System.musicEnabled != 0));
}
