#include "game/Adv.h"

#include <algorithm>
#include <string>

#include "app/Log.h"
#include "game/ScreenModes.h"
#include "input/CInput.h"
#include "platform/Clock.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "platform/Window.h"
#include "render/RenderDevice.h"
#include "resource/Image.h"
#include "resource/PackArchive.h"

void CADV::Attach(platform::Window* window, RenderDevice* device, CInput* input) {
    window_ = window;
    device_ = device;
    input_ = input;
}

bool CADV::Windowed() const {
    return !window_ || !window_->IsFullscreen();
}

namespace {

// A 256 x 256 system texture from "SYSTEM\\systex%d.png" of the system
// package. A missing or damaged picture is logged and leaves the texture
// transparent black; a picture of another size gives its top-left part.
void LoadSystemTexture(CTexture* texture, RenderDevice* device, int number) {
    if (!texture->Create(device, 256, 256, kFormatA8R8G8B8)) return;
    const std::string name = "SYSTEM\\systex" + std::to_string(number) + ".png";
    CImage32 picture;
    if (picture.LoadPngFromPack(name, &gSystemPack) != kImageOk) {
        app::gLog.Line(2, "CADV::CreateDeviceResources", 0,
                       name + ": no such picture, its texture stays blank");
        return;
    }
    CImage32 page;
    if (!page.Create(256, 256)) return;
    page.CopyRect(picture, 0, 0, std::min(picture.Width(), 256), std::min(picture.Height(), 256), 0,
                  0);
    texture->Upload(page.Pixels());
}

void SetupPlainSprite(CSprite* sprite, RenderDevice* device, std::uint32_t rgb) {
    sprite->Reset();
    sprite->SetUntextured(0, 0, 8, 8);
    sprite->SetColor(rgb);
    sprite->SetDevice(device);
}

}  // namespace

void CADV::CreateDeviceResources() {
    // The game cursor is the platform window's built-in one (UseGameCursor).
    ScreenMode = 1;
    SetupPlainSprite(&BlackSprite, device_, 0x000000);
    SetupPlainSprite(&WhiteSprite, device_, 0xFFFFFF);
    SetupPlainSprite(&PlainSprite, device_, 0xFFFFFF);
    // The message window with the player's text style, where the story
    // scene shows it.
    TextBox.Create(device_, System.textStyle);
    TextBox.SetPosition(0, 444);
    for (int i = 0; i < 3; ++i) LoadSystemTexture(&SysTex[i], device_, i + 1);
    SysTexSpare.Create(device_, 256, 256, kFormatA8R8G8B8);
    InitSceneLayers();
    // The message window starts with an empty page, no name, no mark, and
    // not hidden by the player.
    TextBox.Clear();
    WindowHiddenByPlayer = false;
    InitChoices();
    // Still to come in this order: the text history, save/load textures,
    // button sprites and the configuration screen. The title's preparation
    // (its atlas tiles, the battle panel, the system sounds) comes here.
    PrepareTitle();

    // Gallery flags (a missing file leaves them all 0) and read-text marks.
    const std::string folder = platform::SaveFolder();
    save::ReadGalleryData(folder, &Gallery);
    // The message window is opaque but switched off until a script shows it.
    TextBox.SetAlpha(255);
    TextWindowOn = false;
    // The system button sprites on the systex textures come here with the
    // in-game menu.
    Menu.Close();
    WindowHiddenByPlayer = false;
    ReadText.Read(save::ReadTextDataPath(folder));
    ready_ = true;
    CSprite::SetDepth(0.9f);
    GalleryLists.Read(&gSystemPack);
    SoundMode.ReadTracks(&gSystemPack);
    // "--start" goes straight into the story on the first frame; otherwise
    // the opening plays (the system data is read by now).
    if (StartScript.empty()) StartOpening();
}

void CADV::SetupFontsAndLine() {
    Fonts.Setup(device_);
    TranslatedLabels.SetDevice(device_);
    Line.Create(3.0f, 0.5f, device_);
}

void CADV::ReleaseFontsAndLine() {
    Fonts.Release();
    TranslatedLabels.Release();
    Line.Release();
}

void CADV::ReleaseDeviceObjects() {
    ReleaseFontsAndLine();
    for (CTexture& texture : SysTex) texture.Release();
    SysTexSpare.Release();
    TextBox.Release();
    ReleaseChoices();
    Movie.Release();
    Opening.Release();
    Title.Release();
    // The screens read their pictures again at their next opening.
    SaveLoad.Release();
    DialogTexture.Release();
    DialogTextureState = 0;
    Config.Release();
    SoundMode.Release();
    CgGallery.Release();
    MemoriesGallery.Release();
}

void CADV::OnWindowClose() {
    ReadText.Write(save::ReadTextDataPath(platform::SaveFolder()));
}

void CADV::Quit() {
    ReadText.Write(save::ReadTextDataPath(platform::SaveFolder()));
    quitAsked_ = true;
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
    // The pointer area counts only when the window-mode copy of system.dat
    // says windowed. Otherwise the pointer always counts as inside, so the
    // game cursor stays on, even over the bars around a scaled picture.
    if (!WindowModeCopy) {
        PointerInside = true;
    } else if (!overPicture) {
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

    if (const auto input = game::StepsOfMode(ScreenMode).input) input(*this);
    FrameClock = platform::TimeGetTime();
    // Read the mode again: the input step may have changed it.
    if (const auto update = game::StepsOfMode(ScreenMode).update) update(*this);

    if (Confirm.IsOpen()) {
        quitAsked_ = false;
        RunConfirmationBox();
    }
    PreviousFrameClock = FrameClock;
    LeftClick = RightClick = false;
    // Every change of screen is logged once, so that where a run went can
    // be read from its log.
    if (ScreenMode != loggedScreenMode_) {
        app::gLog.Line(1, "CADV::Frame", ScreenMode,
                       "screen mode " + std::to_string(loggedScreenMode_) + " -> " +
                           std::to_string(ScreenMode));
        loggedScreenMode_ = ScreenMode;
        StreamScreen();
    }
    SelfVoice();
    if (DisplaySwitchRequest) {
        System.windowMode = System.windowMode ? 0 : 1;
        return 1;
    }
    return 0;
}
