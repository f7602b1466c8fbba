#include <vector>

#include "game/Adv.h"
#include "game/ScreenHost.h"

// Which screen's buttons the pad's D-pad jumps between: the one that holds
// the input now. A confirmation box holds it over any screen.
std::vector<input::ButtonRect> CADV::ScreenButtonRects() {
    std::vector<input::ButtonRect> rects;
    if (Confirm.IsOpen()) {
        Confirm.ButtonRects(&rects);
        return rects;
    }
    switch (ScreenMode) {
        case 2:
            // The menu only while it stands still; a choice only while it
            // waits and the menu is closed; the story's own buttons beside
            // them while they take clicks.
            Menu.MenuRects(&rects);
            if (!Menu.IsOpen() && AdvState == 5) ChoiceButtonRects(&rects);
            if (!Menu.IsOpen() && AdvState == 50) BattleButtonRects(&rects);
            Menu.ControlRects(GameScreenHost(*this), &rects);
            break;
        case 5:
            HistoryScreen.ButtonRects(GameScreenHost(*this), &rects);
            break;
        case 3:
            SaveLoad.ButtonRects(System, &rects);
            break;
        case 4:
            Config.ButtonRects(&rects);
            break;
        case 6:
            Title.ButtonRects(&rects);
            break;
        case 8:
            CgGallery.ButtonRects(&rects);
            break;
        case 9:
            MemoriesGallery.ButtonRects(&rects);
            break;
        case 12:
            SoundMode.ButtonRects(&rects);
            break;
        default:
            break;
    }
    return rects;
}
