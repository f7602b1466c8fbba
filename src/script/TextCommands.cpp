// The text commands: the speaker table, the page, and the commands that
// switch, fade, clear and wait on the message window. A page records the
// scene for rollback and saves, fills the window and the text history, and
// hands the reveal to the story frame (AdvState 1).
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/Log.h"
#include "audio/SoundChannels.h"
#include "game/Adv.h"
#include "input/CInput.h"
#include "platform/Sjis.h"
#include "render/GlyphText.h"
#include "scene/CharacterAnimation.h"
#include "script/ScriptArgs.h"
#include "script/ScriptCommands.h"
#include "translate/Contexts.h"

namespace {

void CaptureScenePictures(const CADV& adv, text::SceneSnapshot* r);
void CaptureSceneSound(const CADV& adv, text::SceneSnapshot* r);

constexpr std::string_view kEof = "EOF";
constexpr std::string_view kNoWaitEnd = "},nowait";

// Skips to the token "{", dropping whatever stands before it. False when the
// script ends first.
bool SkipToOpeningBrace(ScriptReader* reader) {
    for (std::string token = reader->ReadToken(); token != "{"; token = reader->ReadToken()) {
        if (token == kEof) return false;
    }
    return true;
}

// "%s errror %s(%d行): キャラ名番号が(0-127)の範囲にありません" for "@text:" and
// "@def_text:".
std::string SpeakerRangeError(std::string_view prefix, const ScriptReader& reader) {
    return std::string(prefix) + " errror " + reader.GetName() + "(" +
           std::to_string(reader.LineNumber()) +
           platform::Sjis("行): キャラ名番号が(0-127)の範囲にありません");
}

// A scene name field from a picture name kept by the layers.
void CopyName(text::SceneSnapshot::Name* field, const char* name) {
    text::CopyField(field, std::string_view(name, ::strnlen(name, kSceneNameBytes)));
}

// A sound's name as the record keeps it: the game path without its folder.
std::string_view WithoutFolder(std::string_view path, std::string_view folder) {
    if (path.substr(0, folder.size()) == folder) path.remove_prefix(folder.size());
    return path;
}

// The scene's pictures, animation and raster flags.
void CaptureScenePictures(const CADV& adv, text::SceneSnapshot* r) {
    for (int slot = 0; slot < kChrSlots; ++slot) {
        const ChrSlot& chr = adv.Scene.chr[slot];
        const auto s = static_cast<std::size_t>(slot);
        for (int channel = 0; channel < 2; ++channel) {
            const auto c = s * 2 + static_cast<std::size_t>(channel);
            CopyName(&r->chrNames[c], adv.Scene.chrNames[slot][channel]);
            r->chrAlpha[c] = chr.channels[channel].tiles[0].alpha[0];
        }
        r->chrCurrent[s] = chr.current;
        r->chrPosition[s] = chr.position;
        r->chrVisible[s] = chr.visible ? 1 : 0;
    }
    for (int channel = 0; channel < 2; ++channel)
        CopyName(&r->bgNames[static_cast<std::size_t>(channel)], adv.Scene.bgNames[channel]);
    r->bgCurrent = adv.Scene.bg.current;
    r->animeActive = adv.Scene.anime.active ? 1 : 0;
    scene::StoreAnimeSteps(adv.Scene.anime, &r->animeSteps);
    r->bgRaster = adv.Effects.raster.background ? 1 : 0;
    r->allLayersRaster = adv.Effects.raster.allLayers ? 1 : 0;
}

// The music and the first eight effect channels, as the sound objects hold
// them (the record has room for eight; channels 8..15 are not kept).
void CaptureSceneSound(const CADV& adv, text::SceneSnapshot* r) {
    for (int channel = 0; channel < text::SceneSnapshot::kEffectChannels; ++channel) {
        const CStaticSound& sound = gEffects[static_cast<std::size_t>(channel)];
        const auto c = static_cast<std::size_t>(channel);
        text::CopyField(&r->effectNames[c], text::EffectFieldName(sound.Name()));
        r->effectLoop[c] = sound.Looping() ? 1 : 0;
        r->effectPlaying[c] = sound.IsPlaying() ? 1 : 0;
    }
    text::CopyField(&r->musicName, WithoutFolder(gMusic.Name(), "SOUND\\BGM\\"));
    r->musicPlaying = adv.MusicPlaying ? 1 : 0;
    r->musicLoop = gMusic.Loop() ? 1 : 0;
}

}  // namespace

void CADV::CaptureSceneRecord(int position) {
    text::SceneSnapshot& r = SceneRecord;
    r.version = text::SceneSnapshot::kVersion;
    text::CopyField(&r.scriptName, Reader.GetName());
    r.position = position;
    CaptureScenePictures(*this, &r);
    CaptureSceneSound(*this, &r);
    r.speakers = Speakers;
    r.windowShown = TextWindowOn ? 1 : 0;
    text::CopyField(&r.movieName, Movie.Name());
    r.rollbackEnabled = RollbackEnabled ? 1 : 0;
    r.comment = SaveComment;
    r.favourVars = FavourVars;
    r.scriptVars = ScriptVars;
}

// A page: "@text," with the speaker number and optional voice names, then
// "{", up to three line tokens and "}" or "},nowait".
void script::CmdTextPage(CADV& adv, std::string_view command) {
    // 1. The scene record of &adv page, kept for saves and for rollback.
    const int position = adv.Reader.GetPosition() - 1;
    adv.CaptureSceneRecord(position);
    text::HistoryPage& page = adv.History.Begin();
    page.scene = adv.SceneRecord;
    page.context =
        translate::LineContext(adv.Reader.StoredName(), adv.Reader.LineOfToken(position));

    // 2. A new page: no voices yet (the last page's fade out), the window
    //    emptied.
    adv.Voices.Clear();
    adv.FadeOutPageVoices();
    adv.TextBox.Reveal(-1);

    // 3. and 4. The speaker number after the first comma, the voices after
    //    the second.
    std::string marker, rest, speakerText, voiceList;
    script::SplitFirstComma(command, &marker, &rest);
    const bool hasVoices = script::SplitFirstComma(rest, &speakerText, &voiceList);
    if (hasVoices && !adv.Voices.Store(voiceList))
        adv.LogScriptError("@text: voice names beyond 16 or longer than 63 bytes are left out");
    int speaker = script::ParseInt(speakerText);
    if (!text::SpeakerTable::InRange(speaker)) {
        adv.LogScriptError(SpeakerRangeError("@text:", adv.Reader));
        speaker = 0;
    }

    // 5. The speaker's colour, name and name plate.
    const text::Speaker& who = adv.Speakers.entries[static_cast<std::size_t>(speaker)];
    adv.TextBox.SetBaseColor(who.colour);
    adv.TextBox.SetName(text::FieldText(who.name));
    adv.TextBox.ShowName(who.nameShown != 0);
    page.text.name = who.name;
    page.text.nameShown = adv.TextBox.IsNameShown();
    adv.TextState.pageContext = page.context;
    adv.TextState.speakerName = platform::Utf8(text::FieldText(who.name));
    adv.TextState.pageText.clear();

    // 6. and 7. The lines.
    if (!SkipToOpeningBrace(&adv.Reader)) {
        adv.LogScriptError("not found { in @text");
        return;
    }
    int lines = 0;
    std::vector<std::string> pageLines;
    for (;;) {
        const std::string token = adv.Reader.ReadToken();
        if (token == "\n") continue;
        if (token == "}" || token == kNoWaitEnd) {
            adv.TextState.noWait = token == kNoWaitEnd;
            break;
        }
        if (token == kEof) {
            adv.LogScriptError("nor found } in @text");
            return;
        }
        if (lines >= CTEXTBOX::kLineCount) {
            adv.LogScriptError(platform::Sjis("テキストが3行以上設定されています。"));
            continue;
        }
        // The window shows the overflow text for a line it cannot hold; say why.
        if (render::SjisCharCount(token) > CTEXTBOX::kMaxLineChars)
            adv.LogScriptError(
                "@text: line " + std::to_string(lines + 1) +
                " has more than 30 characters: " + "the window shows the overflow text instead");
        adv.TextBox.SetLine(lines, token);
        text::StoreHistoryLine(&page.text, lines, token);
        pageLines.push_back(token);
        ++lines;
    }
    adv.TextState.pageText = translate::PageText(pageLines);
    adv.TranslatePage();
    adv.StreamPage();

    // 8. The page joins the history and the story frame reveals it.
    adv.History.Commit();
    adv.AdvState = 1;
    adv.TextState.lastReveal = CTEXTBOX::kRevealMore;
    adv.TextState.revealCountdown = text::TextSpeedDelay(adv.System.textSpeed);
    adv.RecordReadPosition();
}

// The speaker table: "{", then lines of four tokens (number, name, colour,
// switch), then "}".
void script::CmdDefText(CADV& adv, std::string_view /*command*/) {
    adv.Speakers.Reset();
    if (!SkipToOpeningBrace(&adv.Reader)) {
        adv.LogScriptError("not found { in @def_text");
        adv.EndTurnRequested = true;
        return;
    }
    for (;;) {
        const std::string token = adv.Reader.ReadToken();
        // Line ends, and the empty token a blank before a comment leaves.
        if (token == "\n" || token.empty()) continue;
        if (token == "}") break;
        if (token == kEof) {
            adv.LogScriptError("not found } in @def_text");
            break;
        }
        int number = script::ParseInt(token);
        std::array<std::string, 3> field;  // name, colour, switch
        int read = 0;
        bool ended = false;
        for (std::string& f : field) {
            f = adv.Reader.ReadToken();
            if (f == kEof) {
                ended = true;
                break;
            }
            // A short line must not take the next line's number or the
            // closing brace as one of its fields, and the brace still ends
            // the table.
            if (f == "\n" || f == "}") {
                f.clear();
                adv.Reader.SetPosition(adv.Reader.GetPosition() - 1);
                break;
            }
            ++read;
        }
        if (ended) {
            adv.LogScriptError("not found } in @def_text");
            break;
        }
        // Anything but "on" switches the name plate off, a missing word too;
        // a line without its name or colour is left out.
        if (read < 2) {
            adv.LogScriptError("@def_text: entry " + token +
                               " needs a name and a colour: left out");
            continue;
        }
        if (!text::SpeakerTable::InRange(number)) {
            adv.LogScriptError(SpeakerRangeError("@def_text:", adv.Reader));
            number = 0;
        }
        text::Speaker& entry = adv.Speakers.entries[static_cast<std::size_t>(number)];
        text::CopyField(&entry.name, field[0]);
        if (field[0].size() >= text::kSpeakerNameBytes)
            adv.LogScriptError("@def_text: the name of entry " + std::to_string(number) +
                               " is longer than 15 bytes and is cut to " +
                               text::FieldText(entry.name));
        entry.colour = text::ParseColour(field[1]);
        entry.nameShown = text::IsOnWord(field[2]) ? 1 : 0;
    }
    adv.SceneRecord.speakers = adv.Speakers;
}

// "@textwindow", "@textwindow_fast", "@textwindow_fx1", "@textwindow_fx2"
// with "show" or "hide". Another word is an argument error and changes
// nothing.
void script::CmdTextWindow(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    const bool show = argument == "show";
    if (!show && argument != "hide") {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    if (show && adv.Input()) adv.Input()->ClearWheel();
    if (command == "@textwindow_fast") {
        adv.TextWindowOn = show;
        adv.TextBox.SetAlpha(show ? 255 : 0);
        if (!show) {
            adv.TextBox.Reveal(-1);
            adv.TextBox.ShowName(false);
        }
    } else if (command == "@textwindow") {
        // The story frame fades the window (states 15 and 14).
        if (show) {
            adv.TextWindowOn = true;
            adv.TextBox.SetAlpha(0);
        }
        adv.TextState.windowFade = show ? 0 : 255;
        adv.AdvState = show ? 15 : 14;
    } else {
        // Tile effects: "_fx1" hides with 0 and shows with 1, "_fx2" with 2 and 3.
        const int base = command == "@textwindow_fx2" ? 2 : 0;
        if (show) adv.TextWindowOn = true;
        adv.TextBox.StartEffect(base + (show ? 1 : 0));
        adv.AdvState = show ? 13 : 12;
    }
}

void script::CmdTextCls(CADV& adv, std::string_view /*command*/) {
    adv.TextBox.Reveal(-1);
    adv.TextBox.ShowName(false);
}

void script::CmdTextClear(CADV& adv, std::string_view /*command*/) {
    adv.TextBox.Reveal(-1);
    for (int line = 0; line < CTEXTBOX::kLineCount; ++line) adv.TextBox.SetLine(line, "");
    adv.TextBox.Reveal(1);
}

void script::CmdCharnameWindow(CADV& adv, std::string_view command) {
    const std::string argument = adv.Reader.ReadToken();
    if (argument != "show" && argument != "hide") {
        adv.LogScriptError(script::ArgumentError(adv.Reader.GetName(), adv.Reader.LineNumber(),
                                                 command, argument));
        return;
    }
    adv.TextBox.ShowName(argument == "show");
}

// The click wait: the page counts as complete, so the click that ends the
// wait lets the script go on.
void script::CmdKeyWait(CADV& adv, std::string_view /*command*/) {
    adv.TextState.noWait = false;
    adv.TextState.lastReveal = CTEXTBOX::kRevealPageComplete;
    adv.TextBox.ShowWaitMark(true);
    adv.AdvState = 3;
}
