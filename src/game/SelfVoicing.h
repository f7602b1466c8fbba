#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CADV;

namespace game {

// What self-voicing has said, so that nothing is said twice: the page and
// its section, the choice and its row, the screen and its focused item.
// The page and choice serials are bumped by the commands that open them.
struct VoicingState {
    std::uint64_t page = 0;  // bumped by each new page
    int section = 0;         // the wait-marker section the reveal is in
    std::uint64_t spokenPage = 0;
    int spokenSection = -1;
    std::uint64_t choice = 0;  // bumped by each choice that opens
    std::uint64_t spokenChoice = 0;
    int spokenRow = -1;
    std::string spokenScreen;
    std::string spokenFocus;
    bool ducked = false;      // the music is lowered under speech
    bool announcing = false;  // "self-voicing on" is being said

    // Everything on show counts as not said yet.
    void ForgetSpoken() {
        spokenPage = 0;
        spokenSection = -1;
        spokenChoice = 0;
        spokenRow = -1;
        spokenScreen.clear();
        spokenFocus.clear();
    }
};

// The page on show as the player reads it: the name on the plate (none
// when the plate is off) and the text, in the translation when shown.
struct ShownPage {
    std::string speaker;
    std::string text;
};
ShownPage PageAsShown(const CADV& adv);
// The open choice's rows (a battle choice's answers), as shown.
std::vector<std::string> ChoiceRowsAsShown(const CADV& adv);

}  // namespace game
