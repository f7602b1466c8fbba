// The story as a stream of text lines (--text-out): what the player reads,
// in the translation while one is shown.
#include <string>
#include <vector>

#include "game/Adv.h"
#include "platform/Sjis.h"
#include "translate/Contexts.h"

namespace {

// The name of each screen mode in the stream.
std::string ScreenName(const CADV& adv) {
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

}  // namespace

void CADV::StreamPage() {
    if (!TextOut.IsOpen()) return;
    std::string speaker;
    if (TextBox.IsNameShown())
        speaker = TextBox.IsProseName() ? TextBox.ProseName() : TextState.speakerName;
    TextOut.Page(speaker, TextBox.IsProse() ? TextBox.ProseText() : TextState.pageText);
}

void CADV::StreamChoices() {
    if (!TextOut.IsOpen()) return;
    const bool battle = AdvState == 50;
    const auto& texts = battle ? Choice.battleTexts : Choice.texts;
    std::vector<std::string> rows;
    for (int k = 0; k < Choice.count && k < script::kChoiceMax; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const std::string original = platform::Utf8(texts[i]);
        const std::string* translated = Translation.Find(Choice.contexts[i], original);
        rows.push_back(translated ? *translated : original);
    }
    TextOut.Choices(rows);
}

void CADV::StreamChosen(int row) {
    if (!TextOut.IsOpen() || row < 0 || row >= script::kChoiceMax) return;
    const bool battle = AdvState == 50;
    const auto i = static_cast<std::size_t>(row);
    const std::string original = platform::Utf8(battle ? Choice.battleTexts[i] : Choice.texts[i]);
    const std::string* translated = Translation.Find(Choice.contexts[i], original);
    TextOut.Chosen(row, translated ? *translated : original);
}

void CADV::StreamScreen() {
    if (TextOut.IsOpen()) TextOut.Screen(ScreenName(*this));
}
