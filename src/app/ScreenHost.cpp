/*
 * Adapts the game object to the interfaces the screens use, and gives the game object its entries
 * into the confirmation box, configuration, save/load and sound mode screens. Each entry builds a
 * GameScreenHost on the stack. It passes that one object in each role the screen's method takes
 * (input, art, settings, flow), plus FrameMs for the update calls. Most host methods forward to
 * fields or methods of the game object. LoadStory also resets story state after a load, and
 * ReturnToTitle sets up the title's pictures.
 */
#include "app/ScreenHost.h"

#include <algorithm>
#include <string>

#include "app/Adv.h"
#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"

screens::FramePointer GameScreenHost::Pointer() const {
    return {game_.CursorX, game_.CursorY, game_.LeftClick, game_.RightClick};
}

// True while the confirmation box is open or the game has no input object.
bool GameScreenHost::Held() const {
    return game_.Confirm.IsOpen() || game_.Input() == nullptr;
}

bool GameScreenHost::WindowActive() const {
    return game_.WindowActive();
}

bool GameScreenHost::ButtonHeld(int button) const {
    // False when there is no input object, rather than reading through a null pointer.
    return game_.Input() != nullptr && game_.Input()->MouseButtonHeld(button);
}

bool GameScreenHost::Accepted() const {
    return game_.ScreenInputAccepted();
}

bool GameScreenHost::DecideKey() {
    return game_.ScreenDecideKey();
}

bool GameScreenHost::KeyPressed(int key) const {
    return game_.Input() != nullptr && game_.Input()->KeyPressed(key);
}

RenderDevice* GameScreenHost::Device() {
    return game_.Device();
}

const CTexture& GameScreenHost::SystemSheet() {
    return game_.SysTex[1];
}

const CTexture& GameScreenHost::ButtonSheet() {
    return game_.SysTex[2];
}

void GameScreenHost::LoadDialogSheet(const char* logSource, const char* standIn) {
    game_.EnsureDialogTexture(logSource, standIn);
}

const CTexture* GameScreenHost::DialogSheet() {
    // Only a loaded sheet is handed out: state 0 (not tried) and state -1 (failed) both give
    // nullptr, so each caller must cope with a missing dialog picture.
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

void GameScreenHost::SaveSettings() {
    save::WriteSystemData(platform::SaveFolder(), game_.System, game_.WindowModeCopy);
}

bool GameScreenHost::SaveStory(int slot, bool redrawStory) {
    // When asked, the background and characters are drawn again before SaveSlot runs, not after
    // it.
    if (redrawStory) {
        game_.DrawBackground();
        game_.DrawCharacters();
    }
    return game_.SaveSlot(slot);
}

bool GameScreenHost::LoadStory(int slot) {
    // A failed load returns before any of the state below is touched.
    if (!game_.LoadSlot(slot)) return false;
    // The menu, auto and skip modes and the text box are cleared, so the loaded story starts
    // without state left from the screen that loaded it.
    game_.MenuOpen = false;
    game_.AutoModeOn = false;
    game_.SkipModeOn = false;
    game_.TextBox.Clear();
    game_.ScreenMode = 2;
    game_.ScriptOwnerMode = 6;
    // A game loaded during a gallery script (the load key) is a story
    // again: the whole in-game menu comes back.
    game_.FullMenuAllowed = true;
    return true;
}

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

void GameScreenHost::ReturnToTitle() {
    // Sets the screen mode, the title state and both picture layers together, with the fade
    // overlay at full alpha 255 in blend mode 0.
    game_.ScreenMode = 6;
    game_.TitleState = 20;
    game_.SubBGLoadFromPNG(1, "SYSTEM\\blank.png");
    game_.SubBGLoadFromPNG(0, "SYSTEM\\TITLE\\title.png");
    game_.FadeOverlay.SetAlpha(255);
    game_.FadeOverlay.SetBlendMode(0);
}

// The game object's entries into the screens that own their state.

bool CADV::ScreenInputAccepted() const {
    // Nothing is accepted while the window is inactive or the box is open, nor while either Alt
    // key is held together with Return.
    if (!windowActive_ || Confirm.IsOpen()) return false;
    return !(input_ &&
             (input_->KeyHeld(platform::key::LMenu) || input_->KeyHeld(platform::key::RMenu)) &&
             input_->KeyHeld(platform::key::Return));
}

bool CADV::ScreenDecideKey() {
    // True when Space, Return or keypad Enter was pressed this frame; false when there is no input
    // object.
    return input_ &&
           (input_->KeyPressed(platform::key::Space) || input_->KeyPressed(platform::key::Return) ||
            input_->KeyPressed(platform::key::NumpadEnter));
}

void CADV::RequestQuit() {
    // A second request while the box is open is ignored, so the question is never asked on top of
    // itself.
    if (Confirm.IsOpen()) return;
    Confirm.Ask(screens::ConfirmBox::Question::Quit);
}

void CADV::RunConfirmationBox() {
    GameScreenHost host(*this);
    Confirm.Run(host, host, host);
}

// The dialog picture, shared by the save/load screen, the configuration
// screen, the galleries and the sound mode; its failure is logged under the
// name of the screen that asked first.
void CADV::EnsureDialogTexture(const char* logSource, const char* standIn) {
    // Tried at most once per game object. After a failure the state stays -1, so later screens
    // neither retry nor log again, and the log names only the first screen that asked.
    if (DialogTextureState != 0) return;
    CImage32 picture;
    const char* name = "SYSTEM\\dialog_base1.png";
    // Both loading the picture and creating the 256 x 256 texture must succeed for state 1. The
    // texture is not created at all when the PNG fails to load.
    DialogTextureState = picture.LoadPngFromPack(name, &gSystemPack) == kImageOk &&
                                 DialogTexture.Create(device_, 256, 256, kFormatA8R8G8B8)
                             ? 1
                             : -1;
    if (DialogTextureState != 1) {
        app::gLog.Line(2, logSource, 0, std::string(name) + ": no such picture, " + standIn);
        return;
    }
    CImage32 page;
    page.Create(256, 256);
    // The picture is copied into a 256 x 256 page so the upload always has the texture's size. A
    // larger picture is cut at 256, and a smaller one fills only the top-left corner.
    page.CopyRect(picture, 0, 0, std::min(picture.Width(), 256), std::min(picture.Height(), 256), 0,
                  0);
    DialogTexture.Upload(page.Pixels());
}

void CADV::OpenConfig(int returnMode) {
    GameScreenHost host(*this);
    Config.Open(host, returnMode, host.Pointer());
    ScreenMode = 4;
}

void CADV::ConfigInput() {
    GameScreenHost host(*this);
    Config.Input(host, host, host);
}

void CADV::ConfigUpdate() {
    GameScreenHost host(*this);
    Config.Update(host, host, FrameMs);
}

void CADV::OpenSaveLoad(int returnMode, bool saving) {
    GameScreenHost host(*this);
    ScreenMode = 3;
    SaveLoad.Open(host, returnMode, saving);
}

void CADV::SaveLoadInput() {
    GameScreenHost host(*this);
    SaveLoad.Input(host, host, host, host);
}

void CADV::SaveLoadUpdate() {
    GameScreenHost host(*this);
    SaveLoad.Update(host, host, host, FrameMs);
}

void CADV::PrepareSoundMode() {
    GameScreenHost host(*this);
    // The sound mode opens with a music volume derived from the saved volume, with musicEnabled
    // passed as a flag.
    SoundMode.Open(host, audio::MusicVolume(System.musicVolume, System.musicEnabled != 0));
}

void CADV::SoundModeInput() {
    GameScreenHost host(*this);
    SoundMode.Input(host, host);
}

void CADV::SoundModeUpdate() {
    GameScreenHost host(*this);
    SoundMode.Update(host, FrameMs);
}
