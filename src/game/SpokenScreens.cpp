// What self-voicing says of the screen that holds the input, other than the
// story's pages and choices: the screen's name, said when it opens, and the
// item focused on it, said whenever it changes. Each screen words its own
// items (screens/ScreenSpeech.h); this picks the screen as ButtonRects.cpp
// picks the pad's buttons.
#include <string>

#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "screens/ScreenSpeech.h"

std::string CADV::SpokenScreenName() {
    GameScreenHost host(*this);
    if (Confirm.IsOpen()) return Confirm.SpokenQuestion(host);
    switch (ScreenMode) {
        case 3:
            return SaveLoad.SpokenName(host, System);
        case 4:
            return screens::SpokenLabel(host, "設定画面");
        case 5:
            return screens::SpokenLabel(host, "バックログ");
        case 6:
            return screens::SpokenLabel(host, "タイトル画面");
        case 8:
            return screens::SpokenLabel(host, "CGモード");
        case 9:
            return screens::SpokenLabel(host, "回想モード");
        case 12:
            return screens::SpokenLabel(host, "サウンドモード");
        default:
            // The story (mode 2) speaks its pages itself.
            return {};
    }
}

std::string CADV::SpokenFocus() {
    GameScreenHost host(*this);
    if (Confirm.IsOpen()) return Confirm.SpokenFocus(host);
    switch (ScreenMode) {
        case 2:
            // The menu's buttons and the story's own controls; the choices
            // are spoken with the story.
            return Menu.SpokenFocus(host, host, host.Pointer());
        case 3:
            return SaveLoad.SpokenFocus(host, System);
        case 4:
            return Config.SpokenFocus(host, host);
        case 5:
            return HistoryScreen.SpokenFocus(host);
        case 6:
            return Title.SpokenFocus(host);
        case 8:
            return CgGallery.SpokenFocus(host);
        case 9:
            return MemoriesGallery.SpokenFocus(host);
        case 12:
            return SoundMode.SpokenFocus(host);
        default:
            return {};
    }
}
