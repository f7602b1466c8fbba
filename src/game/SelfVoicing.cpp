// Self-voicing and the readability preferences: what the player would read
// on screen, said aloud as it changes, and the keys that switch them.
#include "game/SelfVoicing.h"

#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/Sjis.h"
#include "speech/SpeechText.h"
#include "translate/EngineTexts.h"

namespace {

// The music is 12 dB lower while speech plays over it.
constexpr int kMusicDuck = -1200;
constexpr int kKeyV = 0x2F, kKeyO = 0x18, kKeyT = 0x14;

void Say(int level, const std::string& ascii) {
    app::gLog.Line(level, "SelfVoicing", 0, ascii);
}

// The language of what is on screen: the translation's while it is shown,
// else the game's own Japanese.
std::string ScreenLanguage(const CADV& adv) {
    return adv.Translation.Shown() ? adv.Translation.Language() : "ja";
}

// An engine label (a UTF-8 original of the engine's table) as shown.
std::string Label(const CADV& adv, std::string_view original) {
    const std::string* translated = translate::FindEngineText(adv.Translation, original);
    return translated != nullptr ? *translated : std::string(original);
}

bool KeyPressed(const CADV& adv, int key) {
    return adv.Input() != nullptr && adv.Input()->KeyPressed(key);
}

// The page's section the reveal has reached, with the speaker's name
// before the first, once; nothing while the story skips.
void AddPage(CADV& adv, std::vector<std::string>* parts) {
    game::VoicingState& v = adv.Voicing;
    if (adv.ScreenMode != 2 || adv.AdvState < 1 || adv.AdvState > 3) return;
    if (adv.SkipKeyHeld || adv.SkipModeOn) return;
    if (v.page == v.spokenPage && v.section == v.spokenSection) return;
    v.spokenPage = v.page;
    v.spokenSection = v.section;
    const game::ShownPage page = game::PageAsShown(adv);
    const std::vector<std::string> sections = speech::PageSections(page.text);
    if (v.section < 0 || static_cast<std::size_t>(v.section) >= sections.size()) return;
    if (v.section == 0) parts->push_back(page.speaker);
    parts->push_back(sections[static_cast<std::size_t>(v.section)]);
}

// A choice's rows when it opens (a battle choice's open answers and the
// time left), then the row selected as it changes.
void AddChoice(CADV& adv, std::vector<std::string>* parts) {
    game::VoicingState& v = adv.Voicing;
    const bool battle = adv.AdvState == 50;
    if (adv.ScreenMode != 2 || (adv.AdvState != 5 && !battle) || adv.Menu.IsOpen()) return;
    const std::vector<std::string> rows = game::ChoiceRowsAsShown(adv);
    if (v.choice != v.spokenChoice) {
        v.spokenChoice = v.choice;
        v.spokenRow = adv.Choice.selected;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const bool open = !battle || adv.Choice.battleValues[k] >= adv.ScriptVars[99];
            if (open) parts->push_back(rows[k]);
        }
        if (battle) {
            const int left = std::max(0, adv.Choice.battleLimitMs - adv.Choice.battleTimer);
            parts->push_back(Label(adv, "残り時間") + " " + std::to_string((left + 999) / 1000) +
                             " " + Label(adv, "秒"));
        }
        return;
    }
    const int row = adv.Choice.selected;
    if (row == v.spokenRow || row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    v.spokenRow = row;
    parts->push_back(rows[static_cast<std::size_t>(row)]);
}

// The screen's name when it changes, with its focused item; then the
// focused item as it changes.
void AddScreen(CADV& adv, std::vector<std::string>* parts) {
    game::VoicingState& v = adv.Voicing;
    const std::string name = adv.SpokenScreenName();
    const std::string focus = adv.SpokenFocus();
    if (name != v.spokenScreen) {
        v.spokenScreen = name;
        v.spokenFocus = focus;
        parts->push_back(name);
        parts->push_back(focus);
        return;
    }
    if (focus == v.spokenFocus) return;
    v.spokenFocus = focus;
    parts->push_back(focus);
}

// The speaker's worker starts the first time self-voicing is on: a run
// without it loads no synthesizer.
void StartSpeaker(CADV& adv) {
    if (adv.Speech.Started()) return;
    speech::Speaker::Options options;
    options.mixer = gSoundDevice.Created() ? &gSoundDevice.SoundMixer() : nullptr;
    options.deviceRate = SoundDevice::kSampleRate;
    options.stepped = gSoundDevice.Stepped();
    adv.Speech.Start(options);
}

void Announce(CADV& adv, const char* words) {
    Say(1, words);
    StartSpeaker(adv);
    adv.Voicing.announcing = true;
    adv.Speech.Say(words, "en");
}

}  // namespace

void CADV::LoadPreferences(bool selfVoicingOption) {
    Prefs = accessibility::LoadPreferences();
    TextBox.SetOpaque(Prefs.opaqueWindow);
    TextBox.SetProseCellHeight(Prefs.translatedTextSize);
    if (selfVoicingOption && !Prefs.selfVoicing) {
        Prefs.selfVoicing = true;
        accessibility::StorePreferences(Prefs);
    }
    if (Prefs.selfVoicing) Announce(*this, "self-voicing on");
}

void CADV::ToggleSelfVoicing() {
    Prefs.selfVoicing = !Prefs.selfVoicing;
    accessibility::StorePreferences(Prefs);
    // Switched on, the screen and the page on show are said afresh once
    // the announcement is over.
    Voicing.ForgetSpoken();
    Announce(*this, Prefs.selfVoicing ? "self-voicing on" : "self-voicing off");
}

void CADV::ToggleOpaqueWindow() {
    Prefs.opaqueWindow = !Prefs.opaqueWindow;
    accessibility::StorePreferences(Prefs);
    TextBox.SetOpaque(Prefs.opaqueWindow);
    Say(1, Prefs.opaqueWindow ? "opaque message window on" : "opaque message window off");
}

void CADV::NextTranslatedTextSize() {
    Prefs.translatedTextSize = accessibility::NextTranslatedTextSize(Prefs.translatedTextSize);
    accessibility::StorePreferences(Prefs);
    TextBox.SetProseCellHeight(Prefs.translatedTextSize);
    Say(1, "translated text size " + std::to_string(Prefs.translatedTextSize));
    // The page on show is laid out again at the new size, revealed as far.
    if (!Translation.Shown() || !PageOnShow()) return;
    const int reached = TextBox.WaitMarkerCount();
    TranslatePage();
    TextBox.RevealAgain(reached);
}

void CADV::SelfVoice() {
    if (KeyPressed(*this, kKeyV)) ToggleSelfVoicing();
    if (KeyPressed(*this, kKeyO)) ToggleOpaqueWindow();
    if (KeyPressed(*this, kKeyT)) NextTranslatedTextSize();
    Speech.Update();
    const bool speaking = Speech.Speaking();
    if (speaking != Voicing.ducked) {
        gMusic.SetDuck(speaking ? kMusicDuck : 0);
        Voicing.ducked = speaking;
    }
    if (!Prefs.selfVoicing) return;
    // The switch's own words are heard out before the screen is said.
    if (Voicing.announcing && speaking) return;
    Voicing.announcing = false;
    std::vector<std::string> parts;
    AddScreen(*this, &parts);
    AddPage(*this, &parts);
    AddChoice(*this, &parts);
    const std::string utterance = speech::JoinForSpeech(parts);
    if (utterance.empty()) return;
    // What is said goes into the log too, so that a run can be checked.
    Say(1, platform::Sjis("says: " + utterance));
    Speech.Say(utterance, ScreenLanguage(*this));
}
