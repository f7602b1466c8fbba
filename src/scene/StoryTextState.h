#pragma once
#include <string>

namespace scene {

// The message window's story state between frames: how far the page on
// screen has come, auto mode's wait, and the player's hiding of the window.
// The text states that read and change it are in StoryText.cpp; the window
// itself (page, alpha, name plate, wait mark) is CTEXTBOX.
struct StoryTextState {
    bool noWait = false;              // the page ended with "},nowait"
    int lastReveal = 0;               // what the window's last reveal reported
    int revealCountdown = 0;          // ms until the next character
    int autoCount = 0;                // ms a full page has waited in auto mode
    int windowFade = 255;             // window alpha while it fades (states 10, 11, 14, 15)
    int stateBeforeHide = 1;          // the state the player's hiding returns to
    bool windowOnBeforeHide = false;  // the window was switched on when hidden
    bool mouseOnMenuButton = false;   // over the window's menu button this frame
    // The page on screen as a translation finds it: its context
    // ("SCP/startup.scp:38"), its text and its speaker's name in UTF-8.
    std::string pageContext;
    std::string pageText;
    std::string speakerName;
};

}  // namespace scene
