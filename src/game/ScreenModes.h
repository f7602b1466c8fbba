#pragma once

class CADV;

namespace game {

// The input and update steps of one ScreenMode; either may be null.
struct ModeSteps {
    void (*input)(CADV& adv) = nullptr;
    void (*update)(CADV& adv) = nullptr;
};

// The steps of a ScreenMode (ScreenModes.cpp); modes without steps (0, 7,
// 10, 11 and any number outside the table) get two nulls.
ModeSteps StepsOfMode(int mode);

}  // namespace game
