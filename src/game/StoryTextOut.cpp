// The story as a stream of text lines (--text-out) and on the clipboard:
// what the player reads, in the translation while one is shown.
#include <string>
#include <vector>

#include "access/ClipboardText.h"
#include "app/Log.h"
#include "game/Adv.h"
#include "game/SelfVoicing.h"
#include "platform/Clipboard.h"
#include "platform/Sjis.h"
#include "translate/Contexts.h"

namespace {

// The name of each screen mode in the stream.
std::string ScreenName(const CADV& adv) {
    // Modes without a name here stream their number, e.g. mode 7 gives "mode 7"; mode 3 is named
    // by whether the save/load screen is saving.
    switch (adv.ScreenMode) {
        case 1:
            return "opening";
        case 2:
            return "story";
        case 3:
            return adv.SaveLoad.Saving() ? "save" : "load";
        case 4:
            return "config";
        case 5:
            return "history";
        case 6:
            return "title";
        case 8:
            return "cg gallery";
        case 9:
            return "memories gallery";
        case 12:
            return "sound mode";
        default:
            return "mode " + std::to_string(adv.ScreenMode);
    }
}

// Puts a text on the clipboard; a failure is logged once for each run of
// failures.
void ToClipboard(const std::string& utf8) {
    // The flag is shared by every call for the whole run: the first failure is logged, later ones
    // stay silent until a success clears it.
    static bool failing = false;
    std::string why;
    if (platform::SetClipboardText(utf8, &why)) {
        failing = false;
        return;
    }
    if (!failing)
        app::gLog.Line(2, "Clipboard", 0, platform::Sjis("the clipboard cannot be set: " + why));
    failing = true;
}

}  // namespace

game::ShownPage game::PageAsShown(const CADV& adv) {
    ShownPage page;
    const CTEXTBOX& box = adv.TextBox;
    // The speaker stays empty while the name plate is hidden; the translated name and text are
    // taken when the box holds them, else the story's own.
    if (box.IsNameShown())
        page.speaker = box.IsProseName() ? box.ProseName() : adv.TextState.speakerName;
    page.text = box.IsProse() ? box.ProseText() : adv.TextState.pageText;
    return page;
}

std::vector<std::string> game::ChoiceRowsAsShown(const CADV& adv) {
    const bool battle = adv.AdvState == 50;
    const auto& texts = battle ? adv.Choice.battleTexts : adv.Choice.texts;
    std::vector<std::string> rows;
    // Rows stop at the lower of the choice count and kChoiceMax; a row with no translation keeps
    // its UTF-8 original.
    for (int k = 0; k < adv.Choice.count && k < script::kChoiceMax; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string original = platform::Utf8(texts[i]);
        const std::string* translated = adv.Translation.Find(adv.Choice.contexts[i], original);
        rows.push_back(translated ? *translated : original);
    }
    return rows;
}

void CADV::ToggleClipboardVoicing() {
    ClipboardVoicing = !ClipboardVoicing;
    app::gLog.Line(1, "Clipboard", 0,
                   ClipboardVoicing ? "clipboard voicing on" : "clipboard voicing off");
    // The page on show goes at once, not only the next one.
    if (ClipboardVoicing && PageOnShow()) {
        const game::ShownPage page = game::PageAsShown(*this);
        ToClipboard(accessibility::PageForClipboard(page.speaker, page.text));
    }
}

void CADV::StreamPage() {
    // Self-voicing says the new page from its first section on.
    ++Voicing.page;
    Voicing.section = 0;
    // Voicing state is updated before this return, so self-voicing learns of the page even when
    // neither the text stream nor the clipboard is on.
    if (!TextOut.IsOpen() && !ClipboardVoicing) return;
    const game::ShownPage page = game::PageAsShown(*this);
    if (TextOut.IsOpen()) TextOut.Page(page.speaker, page.text);
    if (ClipboardVoicing) ToClipboard(accessibility::PageForClipboard(page.speaker, page.text));
}

void CADV::StreamChoices() {
    // The choice serial is bumped before any output check, so self-voicing reads the new rows
    // afresh.
    ++Voicing.choice;
    if (!TextOut.IsOpen() && !ClipboardVoicing) return;
    const std::vector<std::string> rows = game::ChoiceRowsAsShown(*this);
    if (TextOut.IsOpen()) TextOut.Choices(rows);
    if (ClipboardVoicing) ToClipboard(accessibility::ChoicesForClipboard(rows));
}

void CADV::StreamChosen(int row) {
    // Only the text stream hears the pick; a row outside 0 to kChoiceMax-1 is dropped, and in
    // AdvState 50 the battle texts are used.
    if (!TextOut.IsOpen() || row < 0 || row >= script::kChoiceMax) return;
    const bool battle = AdvState == 50;
    const auto i = static_cast<std::size_t>(row);
    const std::string original = platform::Utf8(battle ? Choice.battleTexts[i] : Choice.texts[i]);
    const std::string* translated = Translation.Find(Choice.contexts[i], original);
    TextOut.Chosen(row, translated ? *translated : original);
}

void CADV::StreamScreen() {
    // Nothing is written unless the text stream is open.
    if (TextOut.IsOpen()) TextOut.Screen(ScreenName(*this));
}
