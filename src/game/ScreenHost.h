/*
 * Declares the single adapter the screens call back through: one final class implements all nine
 * screens:: interfaces by forwarding to a CADV. Its overrides are grouped by interface, in the
 * order of the base list: input, art, settings, slots, flow, galleries, title, the story controls
 * and the text history.
 */
#pragma once
#include <future>
#include <string>

#include "screens/GalleryScreen.h"
#include "screens/InGameMenu.h"
#include "screens/ScreenHost.h"
#include "screens/TextHistoryScreen.h"
#include "screens/TitleScreen.h"

// A forward declaration is enough because the host holds only a reference.
class CADV;

// The game object as the screens that own their state see it: this frame's
// pointer and keys, the shared art, the player's settings, the saved games
// and the ways back. Made on the stack for each call into a screen; it holds only the reference.
class GameScreenHost final : public screens::ScreenInput,
                             public screens::ScreenArt,
                             public screens::ScreenSettings,
                             public screens::ScreenSlots,
                             public screens::ScreenFlow,
                             public screens::GalleryFlow,
                             public screens::TitleFlow,
                             public screens::StoryView,
                             public screens::HistoryView {
  public:
    // The CADV must outlive every host made from it; hosts made from the same game share all of
    // its state.
    explicit GameScreenHost(CADV& game) : game_(game) {}

    screens::FramePointer Pointer() const override;
    bool Held() const override;
    bool Accepted() const override;
    bool DecideKey() override;
    bool KeyPressed(int key) const override;
    bool WindowActive() const override;
    bool ButtonHeld(int button) const override;
    int Wheel() const override;

    // Art: the render device, the shared sheets and sprites, the fonts and line drawer, and the
    // translated texts.
    RenderDevice* Device() override;
    const CTexture& StorySheet() override;
    const CTexture& SystemSheet() override;
    const CTexture& ButtonSheet() override;
    void LoadDialogSheet(const char* logSource, const char* standIn) override;
    const CTexture* DialogSheet() override;
    CSprite& Plain() override;
    InterfaceFonts& Fonts() override;
    CDirectLine& Line() override;
    CSprite& Fade() override;
    const std::string* Translated(std::string_view context, std::string_view sjisOriginal) override;
    int DrawTranslated(std::string_view utf8, InterfaceFontId font, const TextRect& rect,
                       unsigned format, std::uint32_t argb) override;

    // Settings: the system data, the display mode and the text style.
    save::SystemData& Settings() override;
    const save::SystemData& Settings() const override;
    bool Windowed() const override;
    void RequestDisplaySwitch() override;
    void SetTextStyle(int style) override;
    void SaveSettings() override;

    // Slots: saving and loading a story slot, each reporting success.
    bool SaveStory(int slot, bool redrawStory) override;
    bool LoadStory(int slot) override;

    // Flow: the ways out of a screen, back to the title, to the story for good, to a given mode,
    // or out of the game.
    void ReturnToTitle() override;
    void EndStoryForTitle() override;
    void QuitGame() override;
    void ReturnToMode(int screenMode) override;

    void LeaveGallery() override;
    void StartCgView(const std::string& script) override;
    void StartMemoryReplay(const std::string& script) override;

    // Title flow: the title's picture and every screen the title can open.
    void ShowTitlePictures(std::future<CImage32>& title) override;
    void DrawBackground() override;
    void ReadyGalleries() override;
    void StartNewGame(const std::string& script) override;
    void OpenLoad() override;
    void OpenConfig() override;
    void OpenCgGallery() override;
    void OpenMemoriesGallery() override;
    void OpenSoundMode() override;
    void AskQuit() override;

    // The story as its controls see it. (StoryControls.cpp)
    bool ControlsShown() const override;
    bool WindowBusy() const override;
    bool HistoryAvailable() const override;
    void EnterHistory() override;
    bool AutoMode() const override;
    bool SkipMode() const override;
    void ToggleAuto() override;
    void ToggleSkip() override;
    bool NameShown() const override;
    void ShowName(bool shown) override;
    bool BoxOpen() const override;
    void MenuSaveLoad(bool saving) override;
    void MenuConfig() override;
    void MenuTitle() override;
    void DropPendingInput() override;

    // The story's pages as the text history reads them. (StoryHistory.cpp)
    int PageCount() const override;
    bool Jumpable(int index) const override;
    void KeepCurrentPage() override;
    void ShowPage(int index) override;
    void PutBackCurrentPage(int frameMs) override;
    void DrawStoryPicture() override;
    void DrawWindow(int frameMs) override;
    bool JumpTo(int index) override;

  private:
    // Never null and never reseated, so the host cannot be reassigned to another game.
    CADV& game_;
};
