#pragma once
#include <array>
#include <string>

#include "render/GlyphString.h"
#include "render/Sprite.h"

namespace script {

inline constexpr int kChoiceMax = 4;
// The battle choice's panel, row r, column c is tile 44r + c.
inline constexpr int kBattleTileColumns = 44;
inline constexpr int kBattleTileRows = 12;

// The story's choices: "@select" (up to four choices) and "@battle_select"
// (a timed choice of up to four answers, each open once its value reaches
// $[99]). The commands fill this and enter AdvState 5 or 50; the story
// update runs the handler of that state until the player decides.
// (Choices.cpp)
struct ChoiceState {
    std::array<std::string, kChoiceMax> texts;  // "@select"
    // The context of each row or answer for a translation: its script and
    // line ("SCP/startup.scp:90").
    std::array<std::string, kChoiceMax> contexts;
    std::array<std::string, kChoiceMax> targets;
    int count = 0;
    int selected = 0;
    int originX = 144;
    int originY = 172;
    std::array<std::string, kChoiceMax> battleTexts;  // "@battle_select"
    std::array<std::string, kChoiceMax> battleTargets;
    std::array<int, kChoiceMax> battleValues{};
    int battleLimitMs = 0;
    std::string timeoutTarget;
    int battleTimer = 0;
    int highestLitCell = 0;
    float highlightAngle = 0;
};

// The choices' pictures on the device: the four rendered choice texts,
// shared by both commands, and the battle choice's panel, cut by the
// title's preparation into its atlases.
struct ChoiceArt {
    std::array<CGlyphString, kChoiceMax> strings;
    std::array<CSprite, kBattleTileRows * kBattleTileColumns> battleTiles;
};

}  // namespace script
