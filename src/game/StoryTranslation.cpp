// The translation on the game object: loading it at start-up with its font,
// showing the page, the speaker's name and the choice rows in it, and the
// player's switch between it and the original (F11).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Log.h"
#include "game/Adv.h"
#include "game/TranslationFont.h"
#include "input/CInput.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"
#include "translate/Contexts.h"

namespace {

// Source tag written with every log line of this file.
constexpr const char* kSource = "Translation";

void Say(int level, const std::string& utf8) {
    // The message passes through platform::Sjis before it is logged, always with frame 0.
    app::gLog.Line(level, kSource, 0, platform::Sjis(utf8));
}

// The translated page's fit in the window, said once per page.
void SayFit(translate::Translation& translation, const std::string& context,
            CTEXTBOX::ProseFit fit) {
    // FirstReport is asked only for a page that does not fit, so a fitting page never uses up its
    // "fit " plus context key.
    if (fit == CTEXTBOX::ProseFit::kFits || !translation.FirstReport("fit " + context)) return;
    Say(2, context + (fit == CTEXTBOX::ProseFit::kCut
                          ? ": the translation does not fit the window even at the smallest "
                            "size; the lines past the window are left out"
                          : ": the translation is shown smaller to fit the window"));
}

}  // namespace

void CADV::LoadTranslation(const std::string& langOption) {
    // The lambda lets WantedLanguages read environment variables as well as the option; an empty
    // list means no language is asked for at all.
    const std::vector<std::string> wanted =
        translate::WantedLanguages(langOption, [](const char* name) { return std::getenv(name); });
    if (wanted.empty()) {
        // Falling back to the original is only said when --lang was given.
        if (!langOption.empty()) Say(1, "--lang " + langOption + ": the original is played");
        return;
    }
    // The game folder is searched first, and the save folder is added only when it differs, so one
    // folder is never searched twice.
    std::vector<std::filesystem::path> folders = {platform::GameFolder()};
    if (platform::SaveFolder() != platform::GameFolder())
        folders.emplace_back(platform::SaveFolder());
    const auto file = translate::FindTranslation(wanted, folders);
    if (!file) {
        // Only a language asked for by name is worth a line: the desktop's
        // own language has no translation for most games.
        if (!langOption.empty())
            Say(2, "--lang " + langOption + ": no translations/" + wanted.front() +
                       ".po or .mo in the game or save folder; the original is played");
        return;
    }
    std::string why;
    // On failure Load's reason is in why and goes into the warning.
    if (!Translation.Load(*file, &why)) {
        Say(2, why + "; the original is played");
        return;
    }
    // Reports the chosen language, its file and the number of entries loaded.
    Say(1, "playing in " + file->language + " from " + file->file.string() + " (" +
               std::to_string(Translation.Entries().Size()) + " texts); F11 shows the original");
}

void CADV::OpenTranslationFont() {
    // Without a loaded translation no font is opened and the text box keeps its prose font as it
    // was.
    if (!Translation.Loaded()) return;
    std::string file, note, why;
    if (!game::OpenTranslationFont(Translation, &TranslationFont, &file, &note, &why)) {
        Say(2, why + "; the original is played");
        // Unloading makes Loaded() false, so a later F11 in ToggleTranslation returns at once.
        Translation.Unload();
        return;
    }
    if (!note.empty()) Say(1, note);
    Say(1, "translated text in " + file);
    // The text box is given the font only after it has opened.
    TextBox.SetProseFont(&TranslationFont);
}

void CADV::TranslatePage() {
    const scene::StoryTextState& page = TextState;
    bool report = false;
    // The lookup uses both the page's context and its original text; report is set when the wait
    // markers differ in number.
    const std::string* text = Translation.FindPage(page.pageContext, page.pageText, &report);
    if (report)
        Say(2, page.pageContext + ": the translation's wait markers differ in number from the " +
                   "original's; the original is shown");
    CTEXTBOX::ProseFit fit = CTEXTBOX::ProseFit::kFits;
    // Prose is dropped when the lookup misses or SetProse refuses the text, so either case leaves
    // the box without translated prose.
    if (text != nullptr && TextBox.SetProse(*text, &fit)) {
        SayFit(Translation, page.pageContext, fit);
    } else {
        TextBox.DropProse();
    }
    const std::string* name = Translation.Find(translate::kSpeakerContext, page.speakerName);
    // The speaker's name is looked up under its own context, apart from the page, and dropped when
    // missing or refused.
    if (name == nullptr || !TextBox.SetProseName(*name)) TextBox.DropProseName();
}

void CADV::TranslateChoices() {
    // State 50 reads battleTexts instead of texts; ToggleTranslation calls this in states 5 and
    // 50.
    const bool battle = AdvState == 50;
    const auto& texts = battle ? Choice.battleTexts : Choice.texts;
    // Both bounds are checked, so a count above kChoiceMax cannot index past the choice arrays.
    for (int k = 0; k < Choice.count && k < script::kChoiceMax; ++k) {
        const auto i = static_cast<std::size_t>(k);
        CGlyphString& row = ChoiceArt.strings[i];
        // The key of the lookup is platform::Utf8 of the original row.
        const std::string* text = Translation.Find(Choice.contexts[i], platform::Utf8(texts[i]));
        // A row that takes its translation skips the fallback below.
        if (text != nullptr && row.SetProse(*text, &TranslationFont, 496)) continue;
        // Only a row still showing prose goes back to its original text, and it is rebuilt only
        // when SetText returns 0; a row that never took prose is left as it is.
        if (row.IsProse() && row.SetText(texts[i]) == 0) row.Build();
    }
}

// The window still holds the last page: no clear, no hiding command and no
// new story has emptied it since.
bool CADV::PageOnShow() const {
    // A page without a context counts as not shown even if lines remain.
    if (TextState.pageContext.empty()) return false;
    for (int line = 0; line < CTEXTBOX::kLineCount; ++line)
        if (!TextBox.Line(line).empty()) return true;
    return false;
}

void CADV::ToggleTranslation() {
    if (!Translation.Loaded()) return;
    Translation.SetShown(!Translation.Shown());
    Say(1, Translation.Shown() ? "the translation is shown" : "the original is shown");
    // The choice rows are redone even when no page is on show.
    if (AdvState == 5 || AdvState == 50) TranslateChoices();
    if (!PageOnShow()) return;
    // The count is read before TranslatePage swaps the text, so it belongs to the page that was on
    // show and is handed to RevealAgain for the new one.
    const int reached = TextBox.WaitMarkerCount();
    TranslatePage();
    TextBox.RevealAgain(reached);
}
