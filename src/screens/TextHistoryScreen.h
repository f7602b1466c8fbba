#pragma once
#include <string>
#include <vector>

#include "input/PadInput.h"
#include "screens/ScreenHost.h"

namespace screens {

// The story's recent pages as the text history reads them, and the way back
// to one of them.
class HistoryView {
  public:
    virtual int PageCount() const = 0;
    // The page was shown while rollback was on: the story can go back to it.
    virtual bool Jumpable(int index) const = 0;
    // Keeps the page on screen, its wait mark hidden, to put it back later.
    virtual void KeepCurrentPage() = 0;
    // Shows page index (0 the oldest) whole in the message window.
    virtual void ShowPage(int index) = 0;
    // Puts the kept page back as it stood and draws the window.
    virtual void PutBackCurrentPage(int frameMs) = 0;
    // The story's picture under the window: background and characters.
    virtual void DrawStoryPicture() = 0;
    virtual void DrawWindow(int frameMs) = 0;
    // Rolls the story back to page index and enters the story there; false
    // when the page's script cannot be opened any more (logged), and
    // nothing changes.
    virtual bool JumpTo(int index) = 0;
    // A confirmation box is open over the screen.
    virtual bool BoxOpen() const = 0;

  protected:
    ~HistoryView() = default;
};

// The text history (ScreenMode 5): the story's recent pages read again in
// the message window over the story picture, paged with Page Up / Page Down
// (and keypad 9 / 3, the wheel, the two arrows and the thumb of the scroll
// bar), and, for a page shown while rollback was on, a jump back to it.
// Entered from the story controls; leaving puts the current page back in
// the window exactly as it stood. It owns the page shown, its buttons'
// slide and the hovered control.
class TextHistoryScreen {
  public:
    // Opens on the page before the current one, going back to returnMode
    // when left; false, and nothing changes, without an earlier page. The
    // caller enters ScreenMode 5.
    bool Enter(HistoryView& view, int returnMode);
    // The update of ScreenMode 5: reads the input and draws.
    void Update(ScreenInput& in, ScreenArt& art, HistoryView& view, ScreenFlow& flow, int frameMs);

    // The page shown (0 the oldest) and whether the buttons still slide in.
    int Shown() const { return shown_; }
    bool Sliding() const { return sliding_; }
    // Shows page index in the window.
    void Show(HistoryView& view, int index);
    // Back to the story through a jump to the page shown; false when its
    // script is gone and the history stays open.
    bool Jump(HistoryView& view);
    // Back to the screen that opened it, the current page put back.
    void Leave(HistoryView& view, ScreenFlow& flow, int frameMs);

    // The controls once the buttons stand, for the game pad's D-pad.
    void ButtonRects(const HistoryView& view, std::vector<input::ButtonRect>* out) const;
    // What self-voicing says of the chosen control once the buttons stand
    // (UTF-8): the jump, the back button, an arrow or the thumb of the
    // scroll bar. The pages themselves are spoken as the story's.
    std::string SpokenFocus(ScreenArt& art) const;

  private:
    // The slide and the hover of the cursor and arrow keys.
    void Choose(ScreenInput& in, const HistoryView& view, bool jumpable, int frameMs);
    // Paging, deciding and leaving; false when the screen was left.
    bool Input(ScreenInput& in, HistoryView& view, ScreenFlow& flow, int frameMs);
    void Decide(HistoryView& view, ScreenFlow& flow, int frameMs, bool* left);
    void Draw(ScreenArt& art, HistoryView& view, int frameMs);

    int returnMode_ = 2;
    int shown_ = 0;  // the page shown, 0 to count - 2
    bool sliding_ = false;
    float jumpX_ = 800;
    float backX_ = 1056;
    int hovered_ = 2;  // 1 jump, 2 back, 3 up arrow, 4 down arrow, 5 thumb
    int thumbY_ = 462;
};

}  // namespace screens
