// CADV::TestClick: the decide-or-cancel question every story control asks.
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/KeyCodes.h"

namespace {

constexpr int kBackspace = 0x0E;

// Space, else Return, else keypad Enter: the first fresh press answers and
// only that press is consumed.
bool DecideKey(CInput& in) {
    return in.KeyPressed(platform::key::Space) || in.KeyPressed(platform::key::Return) ||
           in.KeyPressed(platform::key::NumpadEnter);
}

bool StrictlyInside(const std::int32_t* rect, int x, int y) {
    return !rect || (rect[0] < x && x < rect[2] && rect[1] < y && y < rect[3]);
}

}  // namespace

bool CADV::TestClick(std::int32_t kind, const std::int32_t* rect) {
    if (!input_) return false;
    CInput& in = *input_;
    // Alt+Return is the display switch, never a decision.
    if ((in.KeyHeld(platform::key::LMenu) || in.KeyHeld(platform::key::RMenu)) &&
        in.KeyHeld(platform::key::Return))
        return false;
    if (!windowActive_) return false;
    if (Confirm.IsOpen() && (kind == 0 || kind == 1)) return false;
    if (kind < -1 || kind > 1) return false;
    const bool decide = kind != 1;

    if (!PointerInside) return decide ? DecideKey(in) : in.KeyPressed(platform::key::Escape);

    if (rect && rect[2] == -1 && rect[3] == -1)  // mouse only
        return decide ? LeftClick : RightClick;
    if (rect && rect[0] == -1 && rect[1] == -1)  // keyboard only
        return decide ? DecideKey(in)
                      : in.KeyPressed(platform::key::Escape) || in.KeyPressed(kBackspace);

    const bool inRect = StrictlyInside(rect, CursorX, CursorY);
    if (decide) return (LeftClick && inRect) || DecideKey(in);
    return (RightClick && inRect) || in.KeyPressed(platform::key::Escape);
}
