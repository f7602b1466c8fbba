#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/PadInput.h"
#include "movie/SceneMovie.h"
#include "render/DirectLine.h"
#include "render/GlyphString.h"
#include "render/InterfaceFont.h"
#include "render/Sprite.h"
#include "render/TextBox.h"
#include "render/Texture.h"
#include "save/GalleryData.h"
#include "save/GalleryList.h"
#include "save/ReadTextData.h"
#include "save/SaveSlots.h"
#include "save/SystemData.h"
#include "scene/SceneState.h"
#include "scene/ScreenEffects.h"
#include "screens/ConfigScreen.h"
#include "screens/ConfirmBox.h"
#include "screens/GalleryScreen.h"
#include "screens/InGameMenu.h"
#include "screens/OpeningMovie.h"
#include "screens/SaveLoadScreen.h"
#include "screens/SoundModeScreen.h"
#include "screens/TextHistoryScreen.h"
#include "screens/TitleScreen.h"
#include "script/ChoiceState.h"
#include "script/ScriptReader.h"
#include "script/TextRecords.h"

class CInput;
class RenderDevice;
namespace platform {
class Window;
}

// The game object, the composition root: it owns every screen (each a class
// that owns its state, one field here) and the story's state, wires them
// together through GameScreenHost (ScreenHost.h), and runs one turn of the
// current screen per frame through the mode table in ScreenModes.cpp. It lives
// inside gDirectX9 for the whole run. The story's parts are still its member
// functions, implemented in the folders of the subsystems that own them.
class CADV {
  public:
    // What the dispatcher needs from outside: set once the devices exist.
    void Attach(platform::Window* window, RenderDevice* device, CInput* input);

    // One turn: returns -1 while not ready, 1 when the window mode must be
    // switched, 0 otherwise.
    int Frame(int elapsedMs);

    // Creates the game's device resources and pictures, then marks itself
    // ready and enters the opening mode.
    void CreateDeviceResources();
    // The device-dependent objects (interface fonts, line drawer): made when
    // the device is created and again after every window-mode switch,
    // released before a switch and at the final release.
    void SetupFontsAndLine();
    void ReleaseFontsAndLine();
    // Releases everything that lives on the device.
    void ReleaseDeviceObjects();
    // The window is being closed by the player.
    void OnWindowClose();
    // The player confirmed quitting: the read-text marks are written and
    // the main loop closes the window after this turn.
    void Quit();

    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    void SetWindowActive(bool active) { windowActive_ = active; }
    bool WindowActive() const { return windowActive_; }
    bool QuitAsked() const { return quitAsked_; }

    // The shared decide / cancel test of the story scene and its controls.
    // kind -1 or 0 asks for decide, 1 for cancel. rect is left, top, right,
    // bottom in logical pixels, or null; (l, t, -1, -1) means mouse only and
    // (-1, -1, r, b) keyboard only. Consumes at most one key press.
    bool TestClick(std::int32_t kind, const std::int32_t* rect);

    // Fixes the pointer of the coming turns at a logical position (scripted
    // or recorded input): the window's pointer is not read while it is set.
    void SetPointerOverride(int x, int y);
    void ClearPointerOverride() { pointerOverride_ = false; }

    RenderDevice* Device() const { return device_; }
    // The window's actual state: windowed (or no window), not full screen.
    bool Windowed() const;
    CInput* Input() const { return input_; }

    // ---- Story scene (ScreenMode 2) -------------------------------------
    // The member functions below are implemented in the folder of the
    // subsystem that owns them: the interpreter in script/, the layers and
    // the story frame in scene/.

    // One interpreter call: runs commands until one ends the turn.
    // (script/Interpreter.cpp)
    void RunScript();

    // The command handlers are free functions of the subsystems that own
    // the commands (script/ScriptCommands.h, scene/SceneCommands.h,
    // audio/SoundCommands.h, movie/MovieCommands.h); the command table in
    // script/CommandTable.cpp maps each word to its handler.

    // The statements of variables and conditions ("$", "if(", "}else{").
    void RunVariableStatement(const std::string& token);
    void RunConditional(const std::string& token);
    // End of the script: back to the gallery that started a replay.
    // Raises the read-text mark of the running script to the current line.
    void RecordReadPosition();
    // Logs an error line with the script name and line number as source.
    void LogScriptError(const std::string& message);
    void LogScriptInfo(const std::string& message);

    // Interpreter state.
    // "@rollback_on" / "@rollback_off"; the two flags are always kept equal.
    bool RollbackEnabled = false;
    bool RollbackEnabledCopy = false;
    // One entry per running "if(" branch (true: the "if" part); size is the depth.
    std::vector<bool> ConditionStack;
    // "@SET_COMMENT": at most 62 bytes and a terminator.
    std::array<char, 63> SaveComment{};
    // Set by a continuing command whose block is broken: the call returns.
    bool EndTurnRequested = false;

    // Story text. Each block below belongs to one part of the story text:
    // the message window, pages and text states (TEXT), the choices
    // (CHOICES), the variables, conditions and jumps (VARIABLES).
    // The skip-mode and auto buttons: read by the text states and switched
    // off by the choices unless the player's options keep them.
    bool SkipModeOn = false;
    bool AutoModeOn = false;
    // TEXT-BEGIN
    // The message window. (render/TextBox.cpp)
    CTEXTBOX TextBox;
    // The window is switched on: set by the window commands' "show", cleared
    // by their "hide" and at start-up. The player's own hiding is
    // WindowHiddenByPlayer below; the window's page, alpha, name plate, wait
    // mark and effect live in TextBox.
    bool TextWindowOn = false;
    // Copies the live scene into SceneRecord; position is the reader
    // position of the page token.
    void CaptureSceneRecord(int position);
    text::SpeakerTable Speakers;      // "@def_text"
    text::PageVoices Voices;          // the voices of the page on screen
    text::TextHistory History;        // the last 50 pages with their scene records
    text::SceneSnapshot SceneRecord;  // the scene as the last page found it
    bool NoWait = false;              // the page ended with "},nowait"
    int LastReveal = 0;               // what the window's last reveal reported
    int RevealCountdown = 0;          // ms until the next character
    int AutoCount = 0;                // ms a full page has waited in auto mode
    int WindowFade = 255;             // window alpha while it fades (states 10, 11, 14, 15)
    int StateBeforeHide = 1;          // the state the player's hiding returns to
    bool WindowOnBeforeHide = false;
    bool MouseOnMenuButton = false;  // over the window's menu button this frame
    // The text states of the story frame. (scene/StoryText.cpp)
    // The skip-mode and auto keys, the menu-button rule and the end of skip
    // mode on a click; false ends the input phase.
    bool StoryTextButtons();
    void StoryTextInput();            // states 1, 2 and 3
    void StoryTextSkipModeAdvance();  // update phase, before the states
    bool StoryTextUpdate();           // false: the state is not a text state
    void DrawTextOverlay();
    // TEXT-END
    // CHOICES-BEGIN
    // "@select" and "@battle_select" (script/ChoiceState.h, script/Choices.cpp).
    script::ChoiceState Choice;
    script::ChoiceArt ChoiceArt;
    // Start-up: the glyph strings with their placeholder texts and the
    // origin.
    void InitChoices();
    void ReleaseChoices();
    // The handlers of AdvState 5 and 50.
    void ChoiceHandler();
    void BattleHandler();
    // The "@select" rows as they stand, without input: for the frames in
    // which the player hides or shows the message window over a choice.
    void DrawChoiceRows();
    // CHOICES-END
    // VARIABLES-BEGIN
    // Goes where a choice leads: a target that begins with "*" is a label of
    // the running script (searched and logged as "@jump" does); any other
    // target opens the script "SCP\\" + target + ".scp" (logged as "@load"
    // does, the read mark of the script left being raised first). AdvState
    // becomes 0 either way. False when the label or the script is missing:
    // a missing label leaves the position where it was, a missing script
    // leaves the reader empty. (script/ScriptChanges.cpp)
    bool GoToTarget(const std::string& target);
    // The script's effect sounds still playing and the page voices fade out:
    // the story is left for the title, a gallery or an earlier page.
    // (game/StoryFlow.cpp)
    void FadeOutScriptSounds();
    // What the story leaves behind must not show on the next screen or
    // follow the player into the next script: its movie, its screen effects,
    // the ending and a wait.
    // Leaves the story or a screen for the title: the sounds fade, text.dat
    // is written, the title is prepared again and entered. (game/StoryFlow.cpp)
    void ReturnToTitle();
    // Script variables $[0..100] and favour variables $FAV[0..5]: part of
    // the scene record that pages copy for rollback and saves. The system
    // variables $SYS live in System (system.dat).
    std::array<std::int32_t, 101> ScriptVars{};
    std::array<std::int32_t, 6> FavourVars{};
    // VARIABLES-END

    // SAVE-BEGIN
    // Saved games. (save/SaveGame.cpp)
    // Saves the record of the page on screen in slot 0..19 with a thumbnail
    // of the logical picture last drawn. A failure is logged and shown in a
    // message box; the slot keeps what it held.
    bool SaveSlot(int slot);
    // Restores the scene of slot 0..19 and sets the script back onto its
    // page. False when the slot is empty or unusable (logged); nothing
    // changes then.
    bool LoadSlot(int slot);
    // Rolls back to history page index (0 the oldest).
    bool RestoreHistoryPage(int index);
    void RestoreScene(const text::SceneSnapshot& record, bool fromHistory);
    CDIB Thumbnail;  // the thumbnail canvas, made anew for every capture
    // SAVE-END

    // SOUND-BEGIN
    // The sound commands' state (audio/SoundCommands.cpp) and the page voices.
    // The skip key is held or skip mode is on: sound commands cut fades short.
    bool Skipping() const { return SkipKeyHeld || SkipModeOn; }
    // Starts the page's next voice on the next voice channel. (audio/PageVoice.cpp)
    void PlayPendingVoice();
    // A new page: the voices still sounding fade out quickly.
    void FadeOutPageVoices();
    // Set by "@bgm_play", cleared by "@bgm_stop": kept in the scene record.
    bool MusicPlaying = false;
    // The voice channel (0..7) the next page voice plays on.
    int NextVoiceChannel = 0;
    // SOUND-END

    // The scene movie: its commands in movie/MovieCommands.cpp, its steps
    // in the story frame.
    movie::SceneMovie Movie;

    // Background and character layers. (scene/BackgroundLayer.cpp,
    // scene/CharacterLayer.cpp)
    // decoded, when given, is the picture the caller already read from name
    // (empty when that read failed): it is taken over instead of read again.
    bool SubBGLoadFromPNG(int channel, const std::string& name, CImage32* decoded = nullptr);
    bool SubChrLoadFromPNG(int slot, int channel, const std::string& name);
    void DrawBackground();
    void DrawCharacters();
    // Creates the texture pages and tiles and resets the layers; logs
    // "BG_INIT %d ms" and "CHR_INIT %d ms".
    void InitSceneLayers();

    // The character animation (state in Scene.anime). Advanced once per frame
    // in the story input phase, drawn by DrawCharacters in place of slots B
    // and C while it runs. (scene/CharacterAnimation.cpp)
    void AdvanceAnimation();
    void DrawAnimation();

    // SCREEN-EFFECTS-BEGIN
    // The screen effects' frame steps. (scene/ScreenEffects.cpp)
    // DrawBackground's wipe and raster branches.
    void DrawBackgroundWipe();
    void DrawBackgroundRaster();
    // Update step 4 in the transition state: the quake's offsets of the frame.
    void StepQuake();
    // Update step 5: the cover over the layers and the message window.
    void DrawScreenOverlay();
    // Update step 6: the raster's amplitude and time.
    void StepRaster();
    WipeGrid Wipe;        // background wipe, wipe and page covers; the raster's time
    RasterRecord Raster;  // "@bg_raster", "@chr_raster", "@all_raster"
    QuakeRecord Quake;    // "@effect_quake"
    // SCREEN-EFFECTS-END

    // The story frame's two phases and the start of play. (scene/StoryFrame.cpp)
    void StoryInput();
    void StoryUpdate();
    // Opens the script and enters the story (the title's new game).
    void StartStory(const std::string& scriptName);

    // Story state shared by the interpreter and the scene.
    ScriptReader Reader;
    SceneState Scene;
    int AdvState = 0;                   // story state number (0 run the script, 4 transition, ...)
    int ScriptOwnerMode = 6;            // 8 or 9 while a gallery replay runs
    bool Busy = false;                  // a scene transition runs
    bool EndingMode = false;            // set by "@ending_start"
    bool SkipKeyHeld = false;           // either Ctrl held this frame
    bool WindowHiddenByPlayer = false;  // pause condition
    struct TimedWait {
        bool active = false;
        int count = 0;
        int length = 0;
    } Wait;                                     // "@wait"
    ScreenOverlay Effect;                       // cover of the "@effect_" commands
    std::uint32_t LoadTimer[4] = {0, 0, 0, 0};  // t0..t3 of the picture and sound loaders

    // Story frame and system start-up (scene/StoryFrame.cpp, game/Adv.cpp).
    // The three 8 x 8 untextured sprites: black and white for the screen
    // effects and the ending fade, the third for the screens.
    CSprite BlackSprite;
    CSprite WhiteSprite;
    CSprite PlainSprite;
    // The system pictures "SYSTEM\systex1.png" .. 3 and one spare texture.
    CTexture SysTex[3];
    CTexture SysTexSpare;
    int EndingFade = 0;  // alpha of the ending's black quad (state 999)
    // "--start": the script (a full entry name, "SCP\\startup.scp") that
    // mode 1 starts at once in place of the opening and the title; empty
    // when the game starts as usual.
    std::string StartScript;
    // The layers in order (background, movie, characters, movie) and the
    // black bars over the edge a quake opens.
    void DrawStoryLayers();

    // TITLE-BEGIN
    // The opening movie (ScreenMode 1) and the title screen (ScreenMode 6):
    // screens that own their state (screens/OpeningMovie.h,
    // screens/TitleScreen.h), reached through GameScreenHost. The ways into
    // the story and back to the title are the game object's
    // (game/StoryFlow.cpp).
    screens::OpeningMovie Opening;
    screens::TitleScreen Title;
    // Prepares the title (its tiles, the battle panel's, its pictures, the
    // interface sounds, the music file) and resets its state: at start-up
    // and by ReturnToTitle.
    void PrepareTitle();
    // Mode 1: the opening movie ("DATA\1\opening" or "DATA\2\opening" by
    // the movie resolution setting); a missing file ends it.
    void StartOpening();
    // A new game on the script (a full entry name): the story state is reset
    // and the story begins on the next frame. The end of the title's fade
    // and "--start" both come here.
    void StartNewGame(const std::string& scriptName);
    // Screen input is accepted: window active, no confirmation box open,
    // Alt+Return not held.
    // A fresh press of Space, Return or keypad Enter (consumed).
    // Opens the quit confirmation (choice "no") unless a box is open.
    void RequestQuit();
    CSprite FadeOverlay;  // the screens' full-screen black fade
    // The story left for the title, as the title question's yes leaves it.
    void LeaveStoryForTitle();
    // TITLE-END

    // SAVELOAD-BEGIN
    // The save/load screen, ScreenMode 3: a screen that owns its state
    // (screens/SaveLoadScreen.h), reached through GameScreenHost
    // (game/ScreenHost.cpp).
    screens::SaveLoadScreen SaveLoad;
    // Opens it: saving (true) or loading, going back to returnMode (6 title,
    // 2 story) when left.
    void OpenSaveLoad(int returnMode, bool saving);
    // "SYSTEM\dialog_base1.png", shared by the screens (the back button, the
    // overwrite toggle): read at the first opening of a screen that draws
    // it (0 not yet, 1 read, -1 missing: plain pieces instead).
    CTexture DialogTexture;
    int DialogTextureState = 0;
    // Reads it unless DialogTextureState tells it was tried; a missing
    // picture is logged under logSource with what is drawn instead.
    // (game/ScreenHost.cpp)
    // SAVELOAD-END

    // MENU-BEGIN
    // The story controls and the in-game menu: a class that owns its state
    // (screens/InGameMenu.h), reached through GameScreenHost
    // (game/StoryControls.cpp).
    screens::InGameMenu Menu;
    // The controls, or the menu while it is open: called by the story frame
    // after the scene is drawn.
    void StoryControls();
    // The pointer is on the icon, the auto or the skip button while the
    // controls are shown: a left click there is theirs, not the text's.
    bool PointerOnStoryControl() const;
    // Drops every key and button press not yet taken and the wheel: nothing
    // the player did while a box or the menu held the input reaches the
    // screen below.
    void DropPendingInput();
    // The text history, ScreenMode 5: a screen that owns its state
    // (screens/TextHistoryScreen.h), reached through GameScreenHost
    // (game/StoryHistory.cpp). EnterHistory opens it over the story.
    screens::TextHistoryScreen HistoryScreen;
    void EnterHistory();
    // MENU-END

    // CONFIG-BEGIN
    // The configuration screen, ScreenMode 4: a screen that owns its state
    // (screens/ConfigScreen.h), reached through GameScreenHost
    // (game/ScreenHost.cpp).
    screens::ConfigScreen Config;
    // Opens it; returnMode is 6 (title) or 2 (story).
    void OpenConfig(int returnMode);
    // CONFIG-END

    // GALLERY-BEGIN
    // The CG gallery (ScreenMode 8) and the memories gallery (ScreenMode 9):
    // screens that own their state (screens/GalleryScreen.h), reached
    // through GameScreenHost. Their way into the story and back is the game
    // object's (game/StoryFlow.cpp).
    screens::GalleryScreen CgGallery{screens::GalleryScreen::Kind::Cg};
    screens::GalleryScreen MemoriesGallery{screens::GalleryScreen::Kind::Memories};
    void PrepareCgGallery();
    void PrepareMemoriesGallery();
    // An unlocked entry's script in the story: the CG view (the story set
    // for a look at pictures) or the memory's replay (from a new game's
    // state).
    void StartCgView(const std::string& script);
    void StartMemoryReplay(const std::string& script);
    // Back to the title from a gallery, its pictures on a clean background
    // layer.
    void LeaveGallery();
    // The end of a gallery script ("#cg_quit" or its end): the story's
    // leftovers are dropped, the gallery of that mode (8 or 9) is prepared
    // again and entered.
    void ReturnToGallery(int mode);
    // GALLERY-END

    // SOUNDMODE-BEGIN
    // The sound mode, ScreenMode 12: a screen that owns its state
    // (screens/SoundModeScreen.h), reached through GameScreenHost
    // (game/ScreenHost.cpp).
    screens::SoundModeScreen SoundMode;
    // Opens it; the title enters ScreenMode 12 after it.
    void PrepareSoundMode();
    // SOUNDMODE-END

    // BUTTONRECTS-BEGIN
    // What can be clicked on the current screen, for the game pad's D-pad
    // to jump between (screens/ButtonRects.cpp): the hit rectangles each
    // screen's own hit test uses; an open confirmation box offers only yes
    // and no. Empty where the screen has no buttons (the story with its
    // window off or hidden, the opening, moving menus): the D-pad moves
    // freely there.
    std::vector<input::ButtonRect> ScreenButtonRects();
    // Each screen's part, beside its own constants.
    void ChoiceButtonRects(std::vector<input::ButtonRect>* out) const;
    void BattleButtonRects(std::vector<input::ButtonRect>* out) const;
    // BUTTONRECTS-END

    // Dispatcher fields.
    int FrameMs = 0;
    int ScreenMode = 0;
    std::uint32_t FrameClock = 0;
    std::uint32_t PreviousFrameClock = 0;
    int CursorX = 0;
    int CursorY = 0;
    bool PointerInside = false;
    bool LeftClick = false;
    bool RightClick = false;
    bool DisplaySwitchRequest = false;
    // The yes/no box over any screen (screens/ConfirmBox.h).
    screens::ConfirmBox Confirm;
    bool WindowModeCopy = true;  // display byte of system.dat as read at start-up

    // Settings block kept in system.dat; windowMode is the window-mode setting.
    save::SystemData System;
    // Read-text marks of every script, saved to text.dat.
    save::ReadTextData ReadText;
    // Gallery unlock flags, saved to data.dat.
    save::GalleryData Gallery;
    // The CG list and the memories gallery's size, read at start-up.
    save::GalleryList GalleryLists;
    // The seven interface fonts of the screens and the dashed selection frame.
    InterfaceFonts Fonts;
    CDirectLine Line;

  private:
    void UpdatePointer();
    void RunConfirmationBox();

    platform::Window* window_ = nullptr;
    RenderDevice* device_ = nullptr;
    CInput* input_ = nullptr;
    bool ready_ = false;
    bool windowActive_ = false;
    bool quitAsked_ = false;
    bool gameCursorShown_ = false;
    bool pointerOverride_ = false;
    int loggedScreenMode_ = 0;  // the mode the log last named
    int overrideX_ = 0;
    int overrideY_ = 0;
};
