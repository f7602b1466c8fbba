#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "access/Preferences.h"
#include "access/TextStream.h"
#include "game/SelfVoicing.h"
#include "input/PadInput.h"
#include "movie/SceneMovie.h"
#include "render/DirectLine.h"
#include "render/InterfaceFont.h"
#include "render/ProseLabels.h"
#include "render/Sprite.h"
#include "render/TextBox.h"
#include "render/Texture.h"
#include "resource/Dib.h"
#include "save/GalleryData.h"
#include "save/GalleryList.h"
#include "save/ReadTextData.h"
#include "save/SystemData.h"
#include "scene/SceneState.h"
#include "scene/ScreenEffects.h"
#include "scene/StoryTextState.h"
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
#include "speech/Speaker.h"
#include "translate/Translation.h"

class CInput;
class RenderDevice;
namespace platform {
class Window;
}

// The game object, the composition root. It owns every screen (each a class
// that owns its state: one field here) and the story's parts (each a type of
// its own folder: one field here), wires the screens to the game through
// GameScreenHost (game/ScreenHost.h), and runs one turn of the current
// screen per frame through the mode table (game/ScreenModes.cpp). It lives
// inside gDirectX9 for the whole run.
//
// The story's steps that touch several of its parts are still member
// functions, implemented in the folder of the part they drive (the file is
// named beside each group). The command handlers are free functions of the
// subsystems that own the commands (script/CommandTable.cpp lists them).
class CADV {
  public:
    // ---- The turn and the devices (game/Adv.cpp) ------------------------
    void Attach(platform::Window* window, RenderDevice* device, CInput* input);
    // One turn: -1 while not ready, 1 when the window mode must be switched,
    // 0 otherwise.
    int Frame(int elapsedMs);
    // The game's device resources and pictures; then ready, in the opening.
    void CreateDeviceResources();
    // The interface fonts and the line drawer: made with the device and
    // after every window-mode switch, released before a switch and at the end.
    void SetupFontsAndLine();
    void ReleaseFontsAndLine();
    void ReleaseDeviceObjects();
    void OnWindowClose();
    // The player confirmed quitting: text.dat is written and the main loop
    // closes the window after this turn.
    void Quit();
    // Opens the quit question (choice "no") unless a box is open.
    void RequestQuit();

    bool Ready() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    void SetWindowActive(bool active) { windowActive_ = active; }
    bool WindowActive() const { return windowActive_; }
    bool QuitAsked() const { return quitAsked_; }
    RenderDevice* Device() const { return device_; }
    CInput* Input() const { return input_; }
    // Windowed (or no window), not full screen.
    bool Windowed() const;

    // Fixes the pointer of the coming turns at a logical position (scripted
    // or recorded input): the window's pointer is not read while it is set.
    void SetPointerOverride(int x, int y);
    void ClearPointerOverride() { pointerOverride_ = false; }
    // The story's decide (kind -1 or 0) or cancel (1) test, over rect (left,
    // top, right, bottom; (l, t, -1, -1) mouse only, (-1, -1, r, b) keys
    // only) or anywhere. Consumes at most one key press. (TestClick.cpp)
    bool TestClick(std::int32_t kind, const std::int32_t* rect);
    // Drops the presses not yet taken and the wheel, so that nothing done
    // while a box or the menu held the input reaches the screen below.
    void DropPendingInput();

    // ---- The turn's state -----------------------------------------------
    int FrameMs = 0;
    int ScreenMode = 0;
    std::uint32_t FrameClock = 0;
    std::uint32_t PreviousFrameClock = 0;
    int CursorX = 0;
    int CursorY = 0;
    bool PointerInside = false;
    bool LeftClick = false;
    bool RightClick = false;
    bool DisplaySwitchRequest = false;  // Alt+Return held this turn
    bool WindowModeCopy = true;         // system.dat's display byte at start-up
    // "--start": the script ("SCP\\startup.scp") mode 1 starts in place of
    // the opening and the title; empty for a usual start.
    std::string StartScript;

    // ---- Data files and shared pictures ---------------------------------
    save::SystemData System;         // the settings, system.dat
    save::ReadTextData ReadText;     // the read-text marks, text.dat
    save::GalleryData Gallery;       // the gallery unlock flags, data.dat
    save::GalleryList GalleryLists;  // the CG list and the memories' size
    InterfaceFonts Fonts;            // the screens' seven fonts
    CDirectLine Line;                // the dashed selection frame
    CSprite BlackSprite;             // 8 x 8 untextured: effects and ending
    CSprite WhiteSprite;             // 8 x 8 untextured: effects
    CSprite PlainSprite;             // 8 x 8 untextured: the screens
    CSprite FadeOverlay;             // the screens' full-screen black fade
    CTexture SysTex[3];              // "SYSTEM\systex1.png" .. 3
    CTexture SysTexSpare;
    // "SYSTEM\dialog_base1.png", read at the first opening of a screen that
    // draws it (0 not yet, 1 read, -1 missing: plain pieces instead).
    CTexture DialogTexture;
    int DialogTextureState = 0;

    // ---- Screens (screens/, entered through game/ScreenHost.cpp and
    //      game/StoryFlow.cpp) ---------------------------------------------
    screens::ConfirmBox Confirm;               // the yes/no box over any screen
    screens::OpeningMovie Opening;             // mode 1
    screens::TitleScreen Title;                // mode 6
    screens::SaveLoadScreen SaveLoad;          // mode 3
    screens::ConfigScreen Config;              // mode 4
    screens::TextHistoryScreen HistoryScreen;  // mode 5
    screens::InGameMenu Menu;                  // the story's controls and menu
    screens::GalleryScreen CgGallery{screens::GalleryScreen::Kind::Cg};              // mode 8
    screens::GalleryScreen MemoriesGallery{screens::GalleryScreen::Kind::Memories};  // mode 9
    screens::SoundModeScreen SoundMode;                                              // mode 12

    // Openings. returnMode is the mode a screen goes back to (6 title, 2 story).
    void PrepareTitle();  // at start-up and by ReturnToTitle
    void StartOpening();  // "DATA\1\opening" or "DATA\2\opening" by the setting
    void OpenSaveLoad(int returnMode, bool saving);
    void OpenConfig(int returnMode);
    void EnterHistory();  // over the story
    void PrepareCgGallery();
    void PrepareMemoriesGallery();
    void PrepareSoundMode();  // the title enters mode 12 after it
    // The story's controls, or the menu while it is open, after the scene
    // is drawn; whether the pointer is on one of the controls. (StoryControls.cpp)
    void StoryControls();
    bool PointerOnStoryControl() const;
    // What can be clicked on the current screen, for the pad's D-pad to
    // jump between; empty where it moves freely. (screens/ButtonRects.cpp)
    std::vector<input::ButtonRect> ScreenButtonRects();
    void ChoiceButtonRects(std::vector<input::ButtonRect>* out) const;
    void BattleButtonRects(std::vector<input::ButtonRect>* out) const;

    // ---- Ways into the story and out of it (game/StoryFlow.cpp) ---------
    // A new game on a script (a full entry name), beginning next frame.
    void StartNewGame(const std::string& scriptName);
    // An unlocked gallery entry: a CG view, or a memory replayed from a new
    // game's state.
    void StartCgView(const std::string& script);
    void StartMemoryReplay(const std::string& script);
    // The end of a gallery script: back to the gallery of mode 8 or 9.
    void ReturnToGallery(int mode);
    void LeaveGallery();
    // To the title: sounds fade, text.dat is written, the title is prepared.
    void ReturnToTitle();
    void LeaveStoryForTitle();  // as the title question's yes leaves it
    // The script's effect sounds and the page voices fade out.
    void FadeOutScriptSounds();

    // ---- Story frame, ScreenMode 2 (scene/StoryFrame.cpp) ---------------
    void StoryInput();
    void StoryUpdate();
    void StartStory(const std::string& scriptName);
    // Background, movie, characters, movie: the layers in order.
    void DrawStoryLayers();
    int AdvState = 0;                   // 0 run the script, 1..3 text, 4 transition, ...
    int ScriptOwnerMode = 6;            // 8 or 9 while a gallery script runs
    bool Busy = false;                  // a scene transition runs
    bool EndingMode = false;            // "@ending_start"
    int EndingFade = 0;                 // the ending's black (state 999)
    bool SkipKeyHeld = false;           // either Ctrl held this frame
    bool SkipModeOn = false;            // the skip-mode button
    bool AutoModeOn = false;            // the auto button
    bool WindowHiddenByPlayer = false;  // pause condition
    // The skip key is held or skip mode is on: sound commands cut fades short.
    bool Skipping() const { return SkipKeyHeld || SkipModeOn; }
    struct TimedWait {
        bool active = false;
        int count = 0;
        int length = 0;
    } Wait;                                     // "@wait"
    std::uint32_t LoadTimer[4] = {0, 0, 0, 0};  // t0..t3 of the loaders

    // ---- Interpreter (script/) ------------------------------------------
    ScriptReader Reader;
    void RunScript();  // commands until one ends the turn (Interpreter.cpp)
    // "$" statements and "if(" (Variables.cpp).
    void RunVariableStatement(const std::string& token);
    void RunConditional(const std::string& token);
    // A choice's target: a label ("*...") or a script. (ScriptChanges.cpp)
    bool GoToTarget(const std::string& target);
    void RecordReadPosition();
    // Lines with the script name and line number as their source.
    void LogScriptError(const std::string& message);
    void LogScriptInfo(const std::string& message);
    bool RollbackEnabled = false;  // "@rollback_on" / "_off"; the copy is kept equal
    bool RollbackEnabledCopy = false;
    std::vector<bool> ConditionStack;    // one entry per running "if(" branch
    std::array<char, 63> SaveComment{};  // "@SET_COMMENT"
    bool EndTurnRequested = false;       // a continuing command's block broke
    // The tokens one call may take before the frame is drawn and the script
    // goes on in the next one (the other limit is 100 ms of clock time).
    std::uint64_t TurnTokenBudget = 100000;
    std::array<std::int32_t, 101> ScriptVars{};  // $[0..100]
    std::array<std::int32_t, 6> FavourVars{};    // $FAV[0..5]

    // ---- Text: the message window and its pages (render/TextBox.cpp,
    //      script/TextCommands.cpp, scene/StoryText.cpp) -------------------
    CTEXTBOX TextBox;
    bool TextWindowOn = false;  // switched on by the window commands
    scene::StoryTextState TextState;
    text::SpeakerTable Speakers;      // "@def_text"
    text::PageVoices Voices;          // the voices of the page on screen
    text::TextHistory History;        // the last 50 pages with their scenes
    text::SceneSnapshot SceneRecord;  // the scene as the last page found it
    void CaptureSceneRecord(int position);
    bool StoryTextButtons();          // false ends the input phase
    void StoryTextInput();            // states 1, 2 and 3
    void StoryTextSkipModeAdvance();  // update phase, before the states
    bool StoryTextUpdate();           // false: not a text state
    void DrawTextOverlay();

    // ---- Translation: texts shown in place of the original ones, switched
    //      by the player (translate/, game/StoryTranslation.cpp) ----------
    translate::Translation Translation;
    render::ProseFont TranslationFont;
    render::ProseLabels TranslatedLabels;  // the screens' translated texts
    // Start-up: the file for --lang or the environment, then its font.
    void LoadTranslation(const std::string& langOption);
    void OpenTranslationFont();
    // The page and name on show (TextState's keys), and the choice rows,
    // in the translation when it is shown and has them, else the original.
    void TranslatePage();
    void TranslateChoices();
    // The switch key (F11): the translation or the original, in place.
    void ToggleTranslation();
    // Whether the window holds the story's last page (not emptied since).
    bool PageOnShow() const;

    // ---- Text out: the story as lines for other tools (--text-out;
    //      access/, game/StoryTextOut.cpp) --------------------------------
    accessibility::TextStream TextOut;
    // Clipboard voicing (the C key): each page and choice on the clipboard.
    bool ClipboardVoicing = false;
    void ToggleClipboardVoicing();
    // The page on show, the choice rows, the row decided on and the
    // screen, as the player sees them (in the translation when shown), to
    // the text stream and, while clipboard voicing is on, the clipboard.
    void StreamPage();
    void StreamChoices();
    void StreamChosen(int row);
    void StreamScreen();

    // ---- Self-voicing and readability: the story and the screens read
    //      aloud, the window made easier to read (speech/, access/,
    //      game/SelfVoicing.cpp) ------------------------------------------
    accessibility::Preferences Prefs;  // "preferences.ini" beside the saves
    speech::Speaker Speech;
    game::VoicingState Voicing;
    // Start-up: the preferences file; --self-voicing switches it on.
    void LoadPreferences(bool selfVoicingOption);
    void ToggleSelfVoicing();       // V, or both sticks of the pad
    void ToggleOpaqueWindow();      // O
    void NextTranslatedTextSize();  // T
    // Once a frame, after the screens: the preference keys, then what
    // changed on screen said aloud, the music lowered while speech plays.
    void SelfVoice();
    // What self-voicing says of the screen that holds the input: its name
    // (the confirmation box's question while it is open) and the focused item.
    std::string SpokenScreenName();
    std::string SpokenFocus();

    // ---- Choices (script/Choices.cpp) -----------------------------------
    script::ChoiceState Choice;
    script::ChoiceArt ChoiceArt;
    void InitChoices();
    void ReleaseChoices();
    void ChoiceHandler();  // AdvState 5
    void BattleHandler();  // AdvState 50
    void DrawChoiceRows();

    // ---- Sound: the music flag and the page voices (audio/) -------------
    bool MusicPlaying = false;  // "@bgm_play" .. "@bgm_stop", in the scene record
    int NextVoiceChannel = 0;   // 0..7
    void PlayPendingVoice();    // PageVoice.cpp
    void FadeOutPageVoices();

    // ---- Scene: layers, animation, effects, movie (scene/, movie/) ------
    SceneState Scene;
    scene::ScreenEffectState Effects;
    movie::SceneMovie Movie;
    // decoded, when given, is the picture already read from name (empty when
    // that read failed), taken over instead of read again.
    bool SubBGLoadFromPNG(int channel, const std::string& name, CImage32* decoded = nullptr);
    bool SubChrLoadFromPNG(int slot, int channel, const std::string& name);
    void InitSceneLayers();   // SceneSetup.cpp
    void DrawBackground();    // BackgroundLayer.cpp
    void DrawCharacters();    // CharacterLayer.cpp
    void AdvanceAnimation();  // CharacterAnimation.cpp
    void DrawAnimation();
    void DrawBackgroundWipe();  // ScreenEffects.cpp
    void DrawBackgroundRaster();
    void StepQuake();
    void DrawScreenOverlay();
    void StepRaster();

    // ---- Saved games and rollback (save/SaveGame.cpp) -------------------
    // Saving keeps what the slot held on failure; loading changes nothing
    // when the slot is empty or unusable.
    bool SaveSlot(int slot);
    bool LoadSlot(int slot);
    bool RestoreHistoryPage(int index);  // 0 the oldest
    void RestoreScene(const text::SceneSnapshot& record, bool fromHistory);
    CDIB Thumbnail;  // the thumbnail canvas, made anew for every capture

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
