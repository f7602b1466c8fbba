// The story's controls and in-game menu (screens/InGameMenu.h) on the game
// object: its entries, and the story as GameScreenHost shows it to them.
#include <string>

#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "input/CInput.h"

// Runs the in-game menu for one frame through a host on this game object, with the frame time.
void CADV::StoryControls() {
    GameScreenHost host(*this);
    Menu.Run(host, host, host, FrameMs);
}

bool CADV::PointerOnStoryControl() const {
    // Pointer checks need the window switched on, not hidden by the player, and the pointer
    // inside; only then does the menu test the cursor position.
    if (!TextWindowOn || WindowHiddenByPlayer || !PointerInside) return false;
    return Menu.PointerOnControl(CursorX, CursorY);
}

void CADV::DropPendingInput() {
    if (!input_) return;
    // Asks about each key code 0 to 255 and mouse buttons 0 to 2 and ignores the answers, then
    // clears the wheel and both click flags.
    for (int code = 0; code < 256; ++code) input_->KeyPressed(code);
    for (int button = 0; button < 3; ++button) input_->MouseButtonPressed(button);
    input_->ClearWheel();
    LeftClick = RightClick = false;
}

bool GameScreenHost::ControlsShown() const {
    // A playing movie hides the controls even when the window is on.
    return !game_.Movie.Playing() && game_.TextWindowOn && !game_.WindowHiddenByPlayer;
}

bool GameScreenHost::WindowBusy() const {
    return game_.AdvState >= 10;
}

bool GameScreenHost::HistoryAvailable() const {
    const bool backgroundMoving =
        game_.Scene.bg.fade.active || game_.Scene.bg.scroll.active || game_.Effects.wipe.bgActive;
    // Example: with a still background and AdvState 3, two history pages allow the history, one
    // does not.
    return !backgroundMoving && game_.AdvState < 10 && game_.AdvState != 4 &&
           game_.History.Count() > 1;
}

void GameScreenHost::EnterHistory() {
    game_.EnterHistory();
}

bool GameScreenHost::AutoMode() const {
    return game_.AutoModeOn;
}

bool GameScreenHost::SkipMode() const {
    return game_.SkipModeOn;
}

void GameScreenHost::ToggleAuto() {
    game_.AutoModeOn = !game_.AutoModeOn;
    game_.TextState.autoCount = 0;
}

void GameScreenHost::ToggleSkip() {
    game_.SkipModeOn = !game_.SkipModeOn;
    // Auto mode is switched off whether skip goes on or off.
    game_.AutoModeOn = false;
}

bool GameScreenHost::NameShown() const {
    return game_.TextBox.IsNameShown();
}

void GameScreenHost::ShowName(bool shown) {
    game_.TextBox.ShowName(shown);
}

bool GameScreenHost::BoxOpen() const {
    return game_.Confirm.IsOpen();
}

void GameScreenHost::MenuSaveLoad(bool saving) {
    game_.OpenSaveLoad(2, saving);
}

void GameScreenHost::MenuConfig() {
    game_.OpenConfig(2);
}

void GameScreenHost::MenuTitle() {
    game_.Confirm.Ask(screens::ConfirmBox::Question::Title);
}

void GameScreenHost::DropPendingInput() {
    game_.DropPendingInput();
}
