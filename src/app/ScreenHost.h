#pragma once
#include "screens/ScreenHost.h"

class CADV;

// The game object as the screens that own their state see it: this frame's
// pointer and keys, the shared art, the player's settings, and the ways back. Made on
// the stack for each call into a screen; it holds only the reference.
class GameScreenHost final : public screens::ScreenInput,
                             public screens::ScreenArt,
                             public screens::ScreenSettings,
                             public screens::ScreenFlow {
  public:
    explicit GameScreenHost(CADV& game) : game_(game) {}

    screens::FramePointer Pointer() const override;
    bool Held() const override;
    bool Accepted() const override;
    bool DecideKey() override;
    bool KeyPressed(int key) const override;
    bool WindowActive() const override;
    bool ButtonHeld(int button) const override;

    RenderDevice* Device() override;
    const CTexture& SystemSheet() override;
    const CTexture& ButtonSheet() override;
    void LoadDialogSheet() override;
    const CTexture* DialogSheet() override;
    CSprite& Plain() override;
    InterfaceFonts& Fonts() override;
    CDirectLine& Line() override;

    save::SystemData& Settings() override;
    const save::SystemData& Settings() const override;
    bool Windowed() const override;
    void RequestDisplaySwitch() override;
    void SetTextStyle(int style) override;
    void SaveSettings() override;

    void ReturnToTitle() override;
    void EndStoryForTitle() override;
    void QuitGame() override;
    void ReturnToMode(int screenMode) override;

  private:
    CADV& game_;
};
