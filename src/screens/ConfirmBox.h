#pragma once
#include <string>
#include <vector>

#include "input/PadInput.h"

namespace screens {

class ScreenArt;
class ScreenFlow;
class ScreenInput;

// The yes/no confirmation box, open over any screen: quit the game, or
// leave the story for the title. While it is open every screen ignores its
// input and the dispatcher runs the box after the mode's update.
class ConfirmBox {
  public:
    enum class Question { Quit, Title };

    bool IsOpen() const { return open_; }
    // Opens the question with "no" chosen.
    void Ask(Question question);
    void Close() { open_ = false; }

    // One frame of the open box: the choice, drawing and the decision.
    void Run(ScreenInput& in, ScreenArt& art, ScreenFlow& flow);

    // The yes and no buttons, for the game pad's D-pad.
    void ButtonRects(std::vector<input::ButtonRect>* out) const;

    // What self-voicing says of the box (UTF-8): its question as drawn, and
    // the chosen button, yes or no.
    std::string SpokenQuestion(ScreenArt& art) const;
    std::string SpokenFocus(ScreenArt& art) const;

  private:
    bool open_ = false;
    Question question_ = Question::Quit;
    int choice_ = 1;  // 0 yes, 1 no
};

}  // namespace screens
