#pragma once
#include <array>
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "screens/ScreenHost.h"

namespace screens {

// The story as its controls and in-game menu see it.
class StoryView {
  public:
    // The controls show: the message window is switched on and not hidden
    // by the player, and no scene movie holds the story's input.
    virtual bool ControlsShown() const = 0;
    // The message window's own fades and effects run: the controls neither
    // show nor take input.
    virtual bool WindowBusy() const = 0;
    // The text history may open: the page is settled, no background
    // transition runs and there is an earlier page to show.
    virtual bool HistoryAvailable() const = 0;
    virtual void EnterHistory() = 0;
    virtual bool AutoMode() const = 0;
    virtual bool SkipMode() const = 0;
    // Auto mode on or off, its count started again.
    virtual void ToggleAuto() = 0;
    // Skip mode on or off; auto mode ends.
    virtual void ToggleSkip() = 0;
    // The message window's name plate.
    virtual bool NameShown() const = 0;
    virtual void ShowName(bool shown) = 0;
    // A confirmation box is open over the story.
    virtual bool BoxOpen() const = 0;
    // What the menu and the hot keys open, each coming back to the story:
    // the save/load screen, the configuration, the title question.
    virtual void MenuSaveLoad(bool saving) = 0;
    virtual void MenuConfig() = 0;
    virtual void MenuTitle() = 0;
    // Drops every key and button press not yet taken and the wheel, so that
    // nothing done while the menu held the input reaches the story.
    virtual void DropPendingInput() = 0;

  protected:
    ~StoryView() = default;
};

// The story's controls and the in-game menu. While the story runs, the story
// frame runs them once per frame after the scene is drawn: the menu icon
// (turning while the cursor is on it), the auto and skip buttons, the hot
// keys (Back Space the menu, 1 save, 2 load, 3 skip mode, 4 auto mode), the
// entry into the text history (Page Up, keypad 9, the wheel turned
// forward), and the menu itself while it is open: four buttons (save, load,
// config, title) that slide in from the right, or config and title only
// while a gallery script runs.
class InGameMenu {
  public:
    bool IsOpen() const { return open_; }
    // Opens the menu: its buttons start sliding in and the name plate, which
    // would show through it, is hidden until it closes.
    void Open(StoryView& story);
    // The menu is put away at once (a new scene, a load, a gallery script).
    void Close() { open_ = false; }
    // Put away and still: the story left for the title.
    void Reset() {
        open_ = false;
        motion_ = 0;
    }
    // False while a gallery script runs: the menu offers config and title only.
    bool FullMenu() const { return fullMenu_; }
    void SetFullMenu(bool full) { fullMenu_ = full; }

    // One frame of the controls, or of the menu while it is open.
    void Run(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs);

    // The pointer is on the icon, the auto or the skip button while the
    // menu is closed: a left click there is the controls', not the text's.
    bool PointerOnControl(int x, int y) const;
    // The menu's buttons while it stands still, for the game pad's D-pad.
    void MenuRects(std::vector<input::ButtonRect>* out) const;
    // The icon and the auto and skip buttons while they take clicks.
    void ControlRects(const StoryView& story, std::vector<input::ButtonRect>* out) const;
    // What self-voicing says (UTF-8): the chosen button of the open menu
    // while it stands still, else the control under the pointer while the
    // controls take clicks: the menu icon, or the auto or skip button with
    // its state. Empty otherwise.
    std::string SpokenFocus(ScreenArt& art, const StoryView& story, FramePointer pointer) const;

  private:
    static constexpr int kNone = 4;

    // The controls' input is taken: an input device, no box, the window
    // active and Alt+Return not held.
    static bool Taking(ScreenInput& in) { return !in.Held() && in.Accepted(); }
    void Controls(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs);
    void DrawControls(ScreenArt& art, const StoryView& story, FramePointer p, bool iconHovered);
    bool HotKeys(ScreenInput& in, StoryView& story);
    void RunMenu(ScreenInput& in, ScreenArt& art, StoryView& story, int frameMs);
    // The slide in or out; false when the slide out has closed the menu.
    bool Slide(StoryView& story, int first, int frameMs);
    void MenuInput(ScreenInput& in, StoryView& story, int first);
    void Decide(int selection, StoryView& story);

    bool open_ = false;
    int motion_ = 0;     // 1 sliding in, 0 still, -1 sliding out
    int selection_ = 4;  // 0 save, 1 load, 2 config, 3 title, 4 none
    std::array<float, 4> buttonX_{800, 1400, 2000, 2600};
    float iconAngle_ = 0;         // degrees, 0 to below 360
    bool namePlateKept_ = false;  // the name plate was shown when the menu opened
    bool fullMenu_ = true;
};

}  // namespace screens
