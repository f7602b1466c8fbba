#include "app/Adv.h"

#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"

// Input and update handlers of each ScreenMode, by mode number. Modes
// without handlers (0, 7, 10, 11 and any number outside the table) run only
// the steps of the turn that follow the handlers.
//   1 opening movie   2 story   3 save/load   4 configuration   5 text history
//   6 title           8 CG gallery   9 memories gallery   12 sound mode
const CADV::ModeHandlers CADV::kModes[CADV::kModeCount] = {};

void CADV::Attach(platform::Window* window, RenderDevice* device, CInput* input) {
    window_ = window;
    device_ = device;
    input_ = input;
}

void CADV::CreateDeviceResources() {
    // Gallery flags (a missing file leaves them all 0) and read-text marks.
    const std::string folder = platform::GameFolder();
    save::ReadGalleryData(folder, &Gallery);
    ReadText.Read(save::ReadTextDataPath(folder));
    ready_ = true;
    ScreenMode = 1;
}

void CADV::SetupFontsAndLine() {
    Fonts.Setup(device_);
    Line.Create(3.0f, 0.5f, device_);
}

void CADV::ReleaseFontsAndLine() {
    Fonts.Release();
    Line.Release();
}

void CADV::ReleaseDeviceObjects() {
    ReleaseFontsAndLine();
}

void CADV::OnWindowClose() {
    ReadText.Write(save::ReadTextDataPath(platform::GameFolder()));
}

void CADV::SetPointerOverride(int x, int y) {
    pointerOverride_ = true;
    overrideX_ = x;
    overrideY_ = y;
}

void CADV::UpdatePointer() {
    bool overPicture = false;
    if (pointerOverride_ || !device_) {
        int x = overrideX_, y = overrideY_;
        if (!pointerOverride_) {
            x = y = 0;
            if (window_) window_->PointerPosition(&x, &y);
        }
        CursorX = x;
        CursorY = y;
        overPicture = x >= 0 && y >= 0 && x < 800 && y < 600;
    } else {
        int wx = 0, wy = 0;
        if (window_) window_->PointerPosition(&wx, &wy);
        overPicture = device_->WindowToLogical(wx, wy, &CursorX, &CursorY);
    }
    // The picture is scaled into the window with bars around it in either
    // display mode, so the bars count as outside in full screen too.
    if (!overPicture) {
        // Outside the picture the system cursor takes over.
        if (ready_ && PointerInside && window_) window_->UseSystemCursor();
        PointerInside = false;
    } else {
        if (ready_ && !PointerInside && window_) window_->UseGameCursor();
        PointerInside = true;
    }
    if (PointerInside && ready_ && window_) window_->UseGameCursor();
}

int CADV::Frame(int elapsedMs) {
    FrameMs = elapsedMs;
    UpdatePointer();
    if (windowActive_ && input_) {
        LeftClick = input_->MouseButtonPressed(0);
        RightClick = input_->MouseButtonPressed(1);
    } else {
        LeftClick = RightClick = false;
    }
    if (!ready_) {
        platform::SleepMs(1);
        LeftClick = RightClick = false;
        return -1;
    }
    DisplaySwitchRequest = false;
    if (input_ &&
        (input_->KeyHeld(platform::key::LMenu) || input_->KeyHeld(platform::key::RMenu)) &&
        input_->KeyHeld(platform::key::Return))
        DisplaySwitchRequest = true;

    if (ScreenMode >= 0 && ScreenMode < kModeCount && kModes[ScreenMode].input)
        (this->*kModes[ScreenMode].input)();
    FrameClock = platform::TimeGetTime();
    // Read the mode again: the input handler may have changed it.
    if (ScreenMode >= 0 && ScreenMode < kModeCount && kModes[ScreenMode].update)
        (this->*kModes[ScreenMode].update)();

    if (ConfirmOpen) {
        quitAsked_ = false;
        RunConfirmationBox();
    }
    PreviousFrameClock = FrameClock;
    LeftClick = RightClick = false;
    if (DisplaySwitchRequest) {
        System.windowMode = System.windowMode ? 0 : 1;
        return 1;
    }
    return 0;
}

// The yes/no box arrives with the in-game menus; until then nothing opens it.
void CADV::RunConfirmationBox() {}
