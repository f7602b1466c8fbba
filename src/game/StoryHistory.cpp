// The text history (screens/TextHistoryScreen.h) on the game object: its
// entries, and the story's pages as GameScreenHost shows them to it.
#include <array>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "game/ScreenHost.h"
#include "platform/Sjis.h"
#include "translate/Contexts.h"

namespace {

constexpr const char* kSource = "CADV::TextHistory";

// A page of the history in the translation, as it was shown in the story.
void ShowPageTranslation(CADV& game, const std::string& context,
                         const std::vector<std::string>& lines,
                         const std::array<char, text::kSpeakerNameBytes>& name) {
    bool report = false;
    const std::string* page =
        game.Translation.FindPage(context, translate::PageText(lines), &report);
    if (page == nullptr || !game.TextBox.SetProse(*page)) game.TextBox.DropProse();
    const std::string* translated =
        game.Translation.Find(translate::kSpeakerContext, platform::Utf8(text::FieldText(name)));
    if (translated == nullptr || !game.TextBox.SetProseName(*translated))
        game.TextBox.DropProseName();
}

}  // namespace

void CADV::EnterHistory() {
    GameScreenHost host(*this);
    if (HistoryScreen.Enter(host, ScreenMode)) ScreenMode = 5;
}

int GameScreenHost::PageCount() const {
    return game_.History.Count();
}

bool GameScreenHost::Jumpable(int index) const {
    return index >= 0 && index < game_.History.Count() &&
           game_.History.At(index).scene.rollbackEnabled != 0;
}

void GameScreenHost::KeepCurrentPage() {
    game_.TextBox.SaveState();
    game_.TextBox.ShowWaitMark(false);
}

void GameScreenHost::ShowPage(int index) {
    const text::HistoryEntry& entry = game_.History.At(index).text;
    CTEXTBOX& box = game_.TextBox;
    box.Reveal(-1);
    box.ShowName(entry.nameShown);
    box.SetName(text::FieldText(entry.name));
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back(text::FieldText(entry.lines[static_cast<std::size_t>(i)]));
        box.SetLine(i, lines.back());
    }
    // Lines past the last one the page filled are empty: a page's text
    // has as many lines as its command gave.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ShowPageTranslation(game_, game_.History.At(index).context, lines, entry.name);
    // The whole page at once, through every wait marker it holds; a page
    // has at most one stop per character, so the loop is bounded.
    for (int i = 0; i <= CTEXTBOX::kCellCount + CTEXTBOX::kLineCount; ++i)
        if (box.Reveal(1) == CTEXTBOX::kRevealPageComplete) break;
}

void GameScreenHost::PutBackCurrentPage(int frameMs) {
    game_.TextBox.RestoreState();
    game_.TextBox.Draw(frameMs);
}

void GameScreenHost::DrawStoryPicture() {
    game_.DrawBackground();
    game_.DrawCharacters();
}

void GameScreenHost::DrawWindow(int frameMs) {
    game_.TextBox.Draw(frameMs);
}

bool GameScreenHost::JumpTo(int index) {
    const std::string script = text::FieldText(game_.History.At(index).scene.scriptName);
    // A page whose script cannot be opened any more is no place to go back
    // to: the story stays as it is and the history stays open.
    ScriptReader probe;
    if (!probe.Open(script)) {
        app::gLog.Line(2, kSource, index,
                       "ERROR: Load fail [" + script + "]: the page cannot be returned to");
        return false;
    }
    gMusic.FadeOut(0);
    game_.FadeOutScriptSounds();
    app::gLog.Line(1, kSource, index, "rollback to page " + std::to_string(index));
    game_.RestoreHistoryPage(index);
    game_.AutoModeOn = false;
    game_.SkipModeOn = false;
    game_.TextBox.ShowWaitMark(false);
    game_.ScreenMode = 2;
    return true;
}
