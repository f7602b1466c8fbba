// The story frame's text states: revealing a page at the player's text
// speed, the click wait, the skip key, skip and auto mode, the player hiding
// and showing the message window, and the window's fades and tile effects.
//
// States: 1 a page is being revealed; 2 the reveal stopped at a wait marker;
// 3 the page (or "@keywait") waits for its last click; 10 / 11 the player
// hides / shows the window; 12 / 13 a tile effect hides / shows it; 14 / 15
// "@textwindow" fades it out / in.
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"

namespace {

void ToggleWindowHiding(CADV& adv, int returnState);
void PageStopped(CADV& adv, int reveal);
void RevealPage(CADV& adv);
void WaitForClick(CADV& adv);

// Keys of the text states besides the shared ones of platform::key.
constexpr int kTab = 0x0F, kLeftShift = 0x2A, kRightShift = 0x36;

// The window's menu button: 752 < x < 784, 412 < y < 444.
bool OnMenuButton(int x, int y) {
    return 752 < x && x < 784 && 412 < y && y < 444;
}

bool AltReturnHeld(CInput& in) {
    return (in.KeyHeld(platform::key::LMenu) || in.KeyHeld(platform::key::RMenu)) &&
           in.KeyHeld(platform::key::Return);
}

}  // namespace

// What may take the player's keys at all: the window focused, no dialog
// open, Alt+Return not held.
static bool PlayerKeysAllowed(CADV& adv) {
    return adv.Input() && adv.WindowActive() && !adv.Confirm.IsOpen() &&
           !AltReturnHeld(*adv.Input());
}

// A right click inside the picture or a fresh Escape, Tab or Shift.
static bool HideKeyPressed(CADV& adv) {
    if (!PlayerKeysAllowed(adv)) return false;
    CInput& in = *adv.Input();
    return (adv.RightClick && adv.PointerInside) || in.KeyPressed(platform::key::Escape) ||
           in.KeyPressed(kTab) || in.KeyPressed(kLeftShift) || in.KeyPressed(kRightShift);
}

// A click, or a fresh Space, Return or keypad Enter, or a right click inside
// the picture, or a fresh Escape: what ends skip mode. The presses are only
// looked at, not taken, so that the same input then does what it does.
static bool SkipModeStopComing(CADV& adv) {
    if (!PlayerKeysAllowed(adv)) return false;
    const CInput& in = *adv.Input();
    const bool decideKey = in.KeyPressPending(platform::key::Space) ||
                           in.KeyPressPending(platform::key::Return) ||
                           in.KeyPressPending(platform::key::NumpadEnter);
    return decideKey || in.KeyPressPending(platform::key::Escape) ||
           (adv.PointerInside && (adv.LeftClick || adv.RightClick));
}

bool CADV::StoryTextButtons() {
    const bool textState = AdvState >= 1 && AdvState <= 3;
    // The window's menu button is no place to advance the text.
    if (textState && TextWindowOn && !WindowHiddenByPlayer && PointerInside &&
        OnMenuButton(CursorX, CursorY))
        return false;
    // A left click on the auto or skip button belongs to the button (the
    // story controls take it in the update phase): it neither moves the
    // text on nor ends skip mode, which the skip button would then switch
    // straight back on.
    if (LeftClick && PointerOnStoryControl()) return false;
    // Skip mode ends on a click, a right click inside the picture or Escape,
    // which then go on to do what they do: a click ends the wait, a right
    // click or Escape hides the window. A choice that keeps skip mode on
    // (the player's option) takes its own clicks.
    if (SkipModeOn && AdvState != 5 && SkipModeStopComing(*this)) SkipModeOn = false;
    return true;
}

namespace {

void ToggleWindowHiding(CADV& adv, int returnState) {
    if (adv.WindowHiddenByPlayer) {
        adv.AdvState = 11;
        adv.TextState.windowFade = 0;
        adv.TextBox.SetAlpha(0);
        adv.WindowHiddenByPlayer = false;
    } else {
        adv.AdvState = 10;
        adv.TextState.windowFade = 255;
        adv.TextState.windowOnBeforeHide = adv.TextWindowOn;
    }
    adv.TextState.stateBeforeHide = returnState;
    adv.SkipModeOn = false;
}

// The reveal stopped: at a wait marker (2) or at the end of the page (1).
void PageStopped(CADV& adv, int reveal) {
    adv.TextState.lastReveal = reveal;
    adv.AdvState = reveal == CTEXTBOX::kRevealPageComplete ? 3 : 2;
    adv.TextState.autoCount = 0;
    if (reveal == CTEXTBOX::kRevealAtWaitMarker || !adv.TextState.noWait)
        adv.TextBox.ShowWaitMark(true);
}

}  // namespace

void CADV::StoryTextInput() {
    // Hiding and showing the window come first; a hidden window takes no
    // other input. With the window switched off there is nothing to hide,
    // but the page is still revealed and clicked on, so that a script that
    // shows text without its window cannot freeze the story.
    if (TextWindowOn) {
        const bool hide = HideKeyPressed(*this);
        if (hide || (WindowHiddenByPlayer && TestClick(-1, nullptr))) {
            ToggleWindowHiding(*this, AdvState);
            return;
        }
        if (WindowHiddenByPlayer) return;
    }
    // The page's voice starts with it. The held skip key holds it back
    // rather than using it up, so the page that stays once the key is let
    // go plays its voice; skip mode passes it by.
    if (Voices.pending && !(SkipKeyHeld && !SkipModeOn)) PlayPendingVoice();
    if (AdvState == 1)
        RevealPage(*this);
    else
        WaitForClick(*this);
}

namespace {

void RevealPage(CADV& adv) {
    int reveal = CTEXTBOX::kRevealMore;
    const bool atOnce =
        (adv.SkipKeyHeld && !adv.Wait.active) || adv.SkipModeOn || adv.System.textSpeed >= 7;
    if (atOnce) {
        reveal = adv.TextBox.Reveal(1);
    } else if (adv.TextState.revealCountdown < 0) {
        reveal = adv.TextBox.Reveal(0);
        adv.TextState.revealCountdown = text::TextSpeedDelay(adv.System.textSpeed);
    } else {
        adv.TextState.revealCountdown -= adv.FrameMs;
    }
    // A click shows the rest of the page up to its next wait marker.
    if (reveal == CTEXTBOX::kRevealMore && adv.TestClick(-1, nullptr))
        reveal = adv.TextBox.Reveal(1);
    if (reveal != CTEXTBOX::kRevealMore) PageStopped(adv, reveal);
}

void WaitForClick(CADV& adv) {
    bool end = adv.SkipKeyHeld || adv.TestClick(-1, nullptr);
    if (adv.AutoModeOn) {
        // Under self-voicing the delay starts once the page has been said.
        if (!adv.Prefs.selfVoicing || !adv.Speech.Speaking())
            adv.TextState.autoCount += adv.FrameMs;
        if (adv.TextState.autoCount > text::AutoWait(adv.System.autoSpeed)) end = true;
    }
    if (!end) return;
    // "@keywait" counts as a complete page; state 3 waits for nothing else.
    if (adv.AdvState == 3 && adv.TextState.lastReveal != CTEXTBOX::kRevealPageComplete) return;
    adv.TextState.autoCount = 0;
    if (adv.TextState.lastReveal == CTEXTBOX::kRevealPageComplete) {
        adv.AdvState = 0;
        adv.Voices.pending = false;  // a voice still held back goes with its page
    } else {
        adv.AdvState = 1;
        ++adv.Voicing.section;
        // A voice the skip key held back is passed over with its part (the
        // key is held, so it does not sound), and the next part's waits.
        if (adv.Voices.pending) adv.PlayPendingVoice();
        if (adv.Voices.stored > 0) adv.Voices.pending = true;
    }
    adv.TextBox.ShowWaitMark(false);
    adv.SkipModeOn = false;
}

}  // namespace

void CADV::StoryTextSkipModeAdvance() {
    TextState.mouseOnMenuButton =
        TextWindowOn && !WindowHiddenByPlayer && PointerInside && OnMenuButton(CursorX, CursorY);
    if ((AdvState != 2 && AdvState != 3) || WindowHiddenByPlayer || TextState.mouseOnMenuButton)
        return;
    // A page that ended with "},nowait" goes on as soon as it is shown.
    if (AdvState == 3 && TextState.noWait) {
        AdvState = 0;
        return;
    }
    if (!SkipModeOn) return;
    // Skip mode passes only text read before (below the furthest line read
    // of this script), or everything when the player's option says so.
    const bool read = Reader.LineNumber() < ReadText.FurthestLine(Reader.GetName());
    if (!read && !System.skipUnread) return;
    if (AdvState == 2) {
        TextState.lastReveal = TextBox.Reveal(1);
        AdvState = TextState.lastReveal == CTEXTBOX::kRevealPageComplete ? 0 : 1;
        ++Voicing.section;
    } else {
        AdvState = 0;
    }
    TextBox.ShowWaitMark(false);
}

bool CADV::StoryTextUpdate() {
    switch (AdvState) {
        case 1:
        case 2:
        case 3:
            DrawStoryLayers();
            DrawTextOverlay();
            return true;
        case 10:  // the player hides the window
            TextState.windowFade -= 2 * FrameMs;
            if (TextState.windowFade < 0) {
                TextState.windowFade = 0;
                WindowHiddenByPlayer = true;
                AdvState = TextState.stateBeforeHide;
            }
            TextBox.SetAlpha(TextState.windowFade);
            DrawStoryLayers();
            if (TextState.stateBeforeHide == 5) DrawChoiceRows();
            DrawTextOverlay();
            return true;
        case 11:  // the player shows it again
            DrawStoryLayers();
            if (TextState.stateBeforeHide == 5) DrawChoiceRows();
            TextState.windowFade += 2 * FrameMs;
            if (TextState.windowFade > 256) {
                TextState.windowFade = 255;
                TextWindowOn = TextState.windowOnBeforeHide;
                AdvState = TextState.stateBeforeHide;
            }
            TextBox.SetAlpha(TextState.windowFade);
            DrawTextOverlay();
            return true;
        case 12:  // a tile effect hides the window, then switches it off
        case 13:  // a tile effect shows it
            // The tiles advance only as the window is drawn: an effect on a
            // window that is switched off or hidden by the player ends at
            // once, or the story would wait for it for ever.
            if (!TextWindowOn || WindowHiddenByPlayer) TextBox.EndEffect();
            DrawStoryLayers();
            DrawTextOverlay();
            if (!TextBox.IsEffectRunning()) {
                if (AdvState == 12) TextWindowOn = false;
                AdvState = 0;
            }
            return true;
        case 14:  // "@textwindow hide": fade out, then switch the window off
        case 15:  // "@textwindow show": fade in
            TextState.windowFade += AdvState == 14 ? -FrameMs : FrameMs;
            if (TextState.windowFade < 0) {
                TextState.windowFade = 0;
                TextWindowOn = false;
                AdvState = 0;
            } else if (TextState.windowFade > 256) {
                TextState.windowFade = 255;
                AdvState = 0;
            }
            TextBox.SetAlpha(TextState.windowFade);
            DrawStoryLayers();
            DrawTextOverlay();
            return true;
        default:
            return false;
    }
}

void CADV::DrawTextOverlay() {
    // The window, then its controls and the in-game menu over it.
    if (TextWindowOn && !WindowHiddenByPlayer) TextBox.Draw(FrameMs);
    StoryControls();
}
