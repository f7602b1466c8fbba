// The story scene's frame (ScreenMode 2): the input phase decides whether
// the script may run and reads the skip key; the update phase counts the
// timed wait, draws the layers in order and ends the transitions' wait.
#include <algorithm>

#include "app/Log.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/KeyCodes.h"
#include "render/RenderDevice.h"

namespace {

void DrawQuakeBars(CADV& adv);

// The ending's black quad grows by this much alpha per millisecond, and the
// title comes back once the alpha has passed kEndingFadeEnd.
constexpr int kEndingFadePerMs = 4;
constexpr int kEndingFadeEnd = 300;

bool AltReturnHeld(CInput* input) {
    return input &&
           (input->KeyHeld(platform::key::LMenu) || input->KeyHeld(platform::key::RMenu)) &&
           input->KeyHeld(platform::key::Return);
}

// The player skips the ending or a scene movie: a right click inside the
// picture or Escape (consumed), while the window is active, no confirmation
// box is open and Alt+Return is not held.
bool PlayerSkips(CADV& adv) {
    CInput* input = adv.Input();
    return !AltReturnHeld(input) && adv.WindowActive() && !adv.Confirm.IsOpen() &&
           ((adv.RightClick && adv.PointerInside) ||
            (input && input->KeyPressed(platform::key::Escape)));
}

}  // namespace

void CADV::StartStory(const std::string& scriptName) {
    // What the title's new game sets; the message window, the menus and the
    // layer reset of a new game join here as they arrive.
    if (!Reader.Open(scriptName))
        app::gLog.Line(2, "CADV::StartStory", 0, "ERROR: Load fail [" + scriptName + "]");
    ScreenMode = 2;
    AdvState = 0;
    ScriptOwnerMode = 6;
    Wait = {};
    Busy = false;
    EndingMode = false;
    EndingFade = 0;
}

void CADV::StoryInput() {
    // 1. A window that is switched off cannot be hidden by the player too.
    if (!TextWindowOn) WindowHiddenByPlayer = false;

    // 2. The ending: a right click inside the picture or Escape starts the
    //    fade-out to the title.
    if (EndingMode) {
        if (AdvState == 999) return;
        if (PlayerSkips(*this)) {
            AdvState = 999;
            EndingFade = 0;
        }
    }

    // 3. A playing scene movie holds the input until it ends; its end is
    //    then cleared and the story goes on.
    if (Movie.Playing()) return;
    Movie.ClearEnded();
    // 4. The character animation steps on against the previous frame's clock.
    AdvanceAnimation();

    // 5. An open menu or confirmation box holds the input. (The menu, the
    //    hot keys and the auto and skip buttons are the story controls of
    //    the update phase.)
    if (Menu.IsOpen() || Confirm.IsOpen()) return;

    // The switch between a translation and the original, in place.
    if (Input() && Input()->KeyPressed(platform::key::F11)) ToggleTranslation();
    // Clipboard voicing, for dictionary and text-hook tools.
    if (Input() && Input()->KeyPressed(platform::key::C)) ToggleClipboardVoicing();

    // 6. and 7. The message window's menu button and the skip-mode button.
    if (!StoryTextButtons()) return;

    // 8. The skip key: either Ctrl. Holding it turns skip mode off, in
    //    every state.
    SkipKeyHeld = input_ && (input_->KeyHeld(platform::key::LControl) ||
                             input_->KeyHeld(platform::key::RControl));
    if (SkipKeyHeld) SkipModeOn = false;

    // 9. By state.
    switch (AdvState) {
        case 0:
            if (!Wait.active && !Busy && !(Scene.scrollWait && Scene.bg.scroll.skippable))
                RunScript();
            break;
        case 1:  // text being revealed: reveal, click, skip key, hide keys
        case 2:  // page full: click, skip key, auto mode, hide keys
        case 3:  // text ended: as 2
            StoryTextInput();
            break;
        default:  // 4, 5, 10-15, 50 and 999 take no input here
            break;
    }
}

void CADV::DrawStoryLayers() {
    Movie.Update();
    DrawBackground();
    Movie.Draw(device_, 0);
    DrawCharacters();
    Movie.Draw(device_, 1);
    // After the layers: a movie that has completed, or that the player
    // skips, ends. This runs whatever the movie's layer, so a movie on a
    // layer that is not drawn still ends and the story does not wait for
    // ever.
    if (Movie.Playing() && (Movie.Completed() || PlayerSkips(*this))) Movie.End();
}

namespace {

void DrawQuakeBars(CADV& adv) {
    // The black bar over the edge a quake's shift has opened; a bar of no
    // size is not drawn. The black sprite is also the tile cover of the
    // wipes and the ending's fade, which leave their alphas in it: the bar
    // is always opaque.
    const int dx = adv.Scene.quakeX, dy = adv.Scene.quakeY;
    if (dx == 0 && dy == 0) return;
    adv.BlackSprite.SetAlpha(255);
    if (dx < 0) adv.BlackSprite.Draw(adv.Device(), 800.0f + dx, 0, 32, 600);
    if (dx > 0) adv.BlackSprite.Draw(adv.Device(), 0, 0, static_cast<float>(dx), 600);
    if (dy < 0) adv.BlackSprite.Draw(adv.Device(), 0, 600.0f + dy, 800, 32);
    if (dy > 0) adv.BlackSprite.Draw(adv.Device(), 0, 0, 800, static_cast<float>(dy));
}

}  // namespace

void CADV::StoryUpdate() {
    // 1. The timed wait of "@wait"; the skip key ends it outside the ending.
    if (Wait.active) {
        Wait.count += FrameMs;
        if (Wait.count >= Wait.length || (SkipKeyHeld && !EndingMode)) Wait.active = false;
    }

    // 2. and 3. The menu-button test and the skip-mode advance of states 2
    //    and 3.
    StoryTextSkipModeAdvance();

    // 4. By state; the quake sets its offsets in state 4 only.
    Scene.quakeX = 0;
    Scene.quakeY = 0;
    switch (AdvState) {
        case 0:
            DrawStoryLayers();
            DrawTextOverlay();
            break;
        case 5:  // a choice is on screen
            DrawStoryLayers();
            ChoiceHandler();
            DrawTextOverlay();
            break;
        case 50:  // the battle choice
            DrawStoryLayers();
            BattleHandler();
            DrawTextOverlay();
            break;
        case 4:
            WindowHiddenByPlayer = false;
            StepQuake();
            DrawStoryLayers();
            DrawTextOverlay();
            DrawQuakeBars(*this);
            if (!Busy) AdvState = 0;
            break;
        case 999:
            DrawStoryLayers();
            EndingFade += kEndingFadePerMs * FrameMs;
            BlackSprite.SetAlpha(std::min(EndingFade, 255));
            BlackSprite.Draw(device_, 0, 0, 800, 600);
            if (EndingFade > kEndingFadeEnd) ReturnToTitle();
            break;
        default:
            // The text states (1-3, 10-15); any other state draws nothing.
            StoryTextUpdate();
            break;
    }

    // 5. The screen-effect overlay, in every state.
    if (Effects.cover.active) DrawScreenOverlay();
    // 6. The raster step.
    if (Effects.raster.background || Effects.raster.allLayers) StepRaster();
}
