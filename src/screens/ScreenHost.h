#pragma once
// What a screen other than the story needs from the game, as small
// interfaces the game implements (game/ScreenHost.h): what this frame's
// player did, the art the screens share, the player's settings, and where a
// screen hands over when the player leaves it. A screen owns its own state
// and reaches the rest of the game only through these, so it can be read,
// changed and tested on its own (tests/screens use a host of their own).
#include <cstdint>
#include <string>
#include <string_view>

#include "render/InterfaceFont.h"

class CDirectLine;
struct CSprite;
class CTexture;
class InterfaceFonts;
class RenderDevice;
namespace save {
struct SystemData;
}

namespace screens {

// The pointer as this frame read it, in logical pixels (800 x 600).
struct FramePointer {
    int x = 0;
    int y = 0;
    bool leftClick = false;   // a fresh left click this frame
    bool rightClick = false;  // a fresh right click this frame
    bool inside = true;       // the pointer is inside the window
};

// What the player did this frame.
class ScreenInput {
  public:
    virtual FramePointer Pointer() const = 0;
    // An open confirmation box holds all input, or there is no input device.
    virtual bool Held() const = 0;
    // The screens' input gate: the window active, no confirmation box open,
    // Alt+Return not held.
    virtual bool Accepted() const = 0;
    // A fresh press of Space, Return or keypad Enter; consumed by asking.
    virtual bool DecideKey() = 0;
    // A fresh press of the key (platform/KeyCodes.h).
    virtual bool KeyPressed(int key) const = 0;
    // The game's window has the focus.
    virtual bool WindowActive() const = 0;
    // A mouse button (0 left, 1 right) is held down.
    virtual bool ButtonHeld(int button) const = 0;
    // The wheel's turn this frame: above 0 forward, below 0 back.
    virtual int Wheel() const = 0;

  protected:
    ~ScreenInput() = default;
};

// The device and the pictures, sprite and fonts all screens draw with.
class ScreenArt {
  public:
    virtual RenderDevice* Device() = 0;
    // System picture 1: the story's controls and the in-game menu's buttons.
    virtual const CTexture& StorySheet() = 0;
    // System picture 2: the panels, corners and player buttons.
    virtual const CTexture& SystemSheet() = 0;
    // System picture 3: the yes and no buttons.
    virtual const CTexture& ButtonSheet() = 0;
    // Reads the dialog picture (the back button, the save screen's toggle)
    // unless it is there already; shared with other screens. When it is
    // missing, the screen that asked first logs it under its own name
    // (logSource) with what it draws instead (standIn, "plain ... are drawn").
    virtual void LoadDialogSheet(const char* logSource, const char* standIn) = 0;
    // The dialog picture, or null when it could not be read.
    virtual const CTexture* DialogSheet() = 0;
    // The untextured sprite any screen may tint and draw with.
    virtual CSprite& Plain() = 0;
    virtual InterfaceFonts& Fonts() = 0;
    // The line drawer of the dashed selection frame.
    virtual CDirectLine& Line() = 0;
    // The screens' full-screen black fade, which the story shares.
    virtual CSprite& Fade() = 0;
    // The translation (UTF-8) of a text the screen draws, by its context
    // ("engine", "sound mode", "gallery") and its Shift-JIS original, while
    // a translation is shown and has it; else null.
    virtual const std::string* Translated(std::string_view /*context*/,
                                          std::string_view /*sjisOriginal*/) {
        return nullptr;
    }
    // Draws a translated (UTF-8) text in the rectangle as the interface
    // font would place it, at that font's size: laid out as the story's
    // translated text is where a translation font is open, else by the
    // interface font itself. Returns the height of the text block.
    virtual int DrawTranslated(std::string_view utf8, InterfaceFontId font, const TextRect& rect,
                               unsigned format, std::uint32_t argb);

  protected:
    ~ScreenArt() = default;
};

// What the configuration screen, the sound mode and the galleries log when
// the dialog picture is missing: the configuration screen read it first.
inline constexpr const char* kDialogSheetSource = "CADV::Config";
inline constexpr const char* kDialogSheetStandIn = "plain pieces are drawn";

// The player's settings, which the story reads live, and what applies them
// beyond the settings block.
class ScreenSettings {
  public:
    virtual save::SystemData& Settings() = 0;
    virtual const save::SystemData& Settings() const = 0;
    // The window's actual state: windowed, not full screen.
    virtual bool Windowed() const = 0;
    // Switches between window and full screen at the end of the turn, as
    // Alt+Return does.
    virtual void RequestDisplaySwitch() = 0;
    // The message window's text style (plain, drop shadow, outline).
    virtual void SetTextStyle(int style) = 0;
    // Writes system.dat.
    virtual void SaveSettings() = 0;

  protected:
    ~ScreenSettings() = default;
};

// The story's saved games, as the save/load screen reaches them. The slot
// listings are read from the disk (save/SaveSlots.h).
class ScreenSlots {
  public:
    // Saves the story's page in slot 0..19 with a thumbnail of the picture
    // last drawn; redrawStory first draws the story's layers again, so the
    // thumbnail shows the story without the screen. False when it failed
    // (logged and shown to the player); the slot keeps what it held.
    virtual bool SaveStory(int slot, bool redrawStory) = 0;
    // Loads the slot and enters the story on its page, as a story (not a
    // gallery script), the menu closed and auto and skip mode off. False
    // when the slot cannot be loaded; nothing changes then.
    virtual bool LoadStory(int slot) = 0;

  protected:
    ~ScreenSlots() = default;
};

// Where a screen goes when the player leaves it, and the game's own ends.
class ScreenFlow {
  public:
    // The title again: its pictures on the background layer, the screens'
    // black fade full, the title waiting for a choice.
    virtual void ReturnToTitle() = 0;
    // Back to the screen that opened this one, by its ScreenMode: the title
    // (6) or the story (2).
    virtual void ReturnToMode(int screenMode) = 0;
    // The story left behind for the title, as the title question's yes
    // leaves it.
    virtual void EndStoryForTitle() = 0;
    // The game ends: the read-text marks are written and the main loop
    // closes the window.
    virtual void QuitGame() = 0;

  protected:
    ~ScreenFlow() = default;
};

}  // namespace screens
