/*
 * Maps each script command word to the handler that carries it out, to whether the interpreter's
 * turn goes on after it, and to the subsystem that owns it, all in one constant table fixed at
 * compile time. The interpreter first screens each token for end of script, else, conditions and
 * variables, and gives the rest to FindCommand. It then calls the row's handler with the token and
 * ends its turn when the row says kEnds or the handler sets EndTurnRequested. Several words share
 * one handler, such as the four window words, the three raster words and the effect words, and
 * that handler tells them apart by the word it is given. Row 0 must stay the text page row,
 * because FindCommand returns it by position and skips it in the search.
 */
#include "script/CommandTable.h"

#include <iterator>

#include "audio/SoundCommands.h"
#include "movie/MovieCommands.h"
#include "scene/SceneCommands.h"
#include "script/ScriptCommands.h"

namespace script {

namespace {

using enum Turn;
using enum Owner;

// One row per command word. The Turn column says whether the interpreter
// reads on in the same frame after the command; a handler may still end a
// continuing command's turn (EndTurnRequested) when its block is broken.
// The handlers are free functions of the subsystems that own the commands.
constexpr CommandEntry kCommands[] = {
    // Text pages: any token containing "@text," (found by FindCommand).
    {kTextPageMarker, &CmdTextPage, kEnds, kText},

    // Flow and system.
    {"@rollback_off", &CmdRollbackOff, kContinues, kFlow},
    {"@rollback_on", &CmdRollbackOn, kContinues, kFlow},
    {"@ending_start", &CmdEndingStart, kEnds, kFlow},
    {"@exit", &CmdExit, kEnds, kFlow},
    {"@OMOIDE_FLAG_SET", &CmdOmoideFlagSet, kContinues, kFlow},
    {"@keywait", &CmdKeyWait, kEnds, kFlow},
    {"@wait", &CmdWait, kEnds, kFlow},
    {"@load", &CmdLoad, kEnds, kFlow},
    {"@jump", &CmdJump, kContinues, kFlow},
    {"@QUIT_TO_OP", &CmdQuitToOp, kEnds, kFlow},
    {"@SET_COMMENT", &CmdSetComment, kEnds, kFlow},
    {"#if", &CmdPictureIf, kContinues, kVariables},
    {"#endif", &CmdPictureEndIf, kContinues, kVariables},
    {"#cg_quit", &CmdCgQuit, kEnds, kGalleries},

    // Text and message window.
    {"@textwindow_fast", &CmdTextWindow, kEnds, kText},
    {"@textwindow_fx1", &CmdTextWindow, kEnds, kText},
    {"@textwindow_fx2", &CmdTextWindow, kEnds, kText},
    {"@textwindow", &CmdTextWindow, kEnds, kText},
    {"@text_cls", &CmdTextCls, kEnds, kText},
    {"@def_text", &CmdDefText, kContinues, kText},
    {"@font_load", &CmdFontLoad, kEnds, kText},
    {"@charname_window", &CmdCharnameWindow, kEnds, kText},
    {"@text_clear", &CmdTextClear, kEnds, kText},

    // Choices.
    {"@select", &CmdSelect, kEnds, kChoices},
    {"@battle_select", &CmdBattleSelect, kEnds, kChoices},

    // Background and characters.
    {"@bg_load", &scene::CmdBgLoad, kEnds, kLayers},
    {"@bg_change", &scene::CmdBgChange, kEnds, kLayers},
    {"@bg_scroll", &scene::CmdBgScroll, kEnds, kLayers},
    {"@bg_sync", &scene::CmdBgSync, kEnds, kLayers},
    {"@bg_wipe3", &scene::CmdBgWipe3, kEnds, kEffects},
    {"@bg_raster", &scene::CmdRaster, kEnds, kEffects},
    {"@chr_raster", &scene::CmdRaster, kEnds, kEffects},
    {"@all_raster", &scene::CmdRaster, kEnds, kEffects},
    {"@chr_load", &scene::CmdChrLoad, kEnds, kLayers},
    {"@chr_change", &scene::CmdChrChange, kEnds, kLayers},
    {"@chr_slide_in", &scene::CmdChrSlideIn, kEnds, kLayers},
    {"@chr_slide_out", &scene::CmdChrSlideOut, kEnds, kLayers},
    {"@chr_turn", &scene::CmdChrTurn, kEnds, kLayers},
    {"@chr_move", &scene::CmdChrMove, kEnds, kLayers},
    {"@chr_setpos", &scene::CmdChrSetPos, kContinues, kLayers},
    {"@chr_show", &scene::CmdChrShow, kContinues, kLayers},
    {"@chr_hide", &scene::CmdChrHide, kContinues, kLayers},
    {"@chr_fade_in", &scene::CmdChrFadeIn, kEnds, kLayers},
    {"@chr_fade_out", &scene::CmdChrFadeOut, kEnds, kLayers},
    {"@chr_swap_screen", &scene::CmdChrSwapScreen, kContinues, kLayers},
    {"@chr_shadow", &scene::CmdChrShadow, kContinues, kLayers},
    {"@shadow", &scene::CmdShadow, kContinues, kLayers},

    // Animation.
    {"@anime_init", &scene::CmdAnimeInit, kEnds, kAnimation},
    {"@anime_set", &scene::CmdAnimeSet, kContinues, kAnimation},
    {"@anime_start", &scene::CmdAnimeStart, kEnds, kAnimation},
    {"@anime_pause", &scene::CmdAnimePause, kEnds, kAnimation},
    {"@anime_play", &scene::CmdAnimePlay, kEnds, kAnimation},
    {"@anime_stop", &scene::CmdAnimeStop, kEnds, kAnimation},
    {"@anime_load", &scene::CmdAnimeLoad, kEnds, kAnimation},

    // Screen effects.
    {"@effect_quake", &scene::CmdEffectQuake, kEnds, kEffects},
    {"@effect_white_out", &scene::CmdEffectColour, kEnds, kEffects},
    {"@effect_white_in", &scene::CmdEffectColour, kEnds, kEffects},
    {"@effect_black_out", &scene::CmdEffectColour, kEnds, kEffects},
    {"@effect_black_in", &scene::CmdEffectColour, kEnds, kEffects},
    {"@effect_wipe3_out", &scene::CmdEffectCover, kEnds, kEffects},
    {"@effect_wipe3_in", &scene::CmdEffectCover, kEnds, kEffects},
    {"@effect_page_out", &scene::CmdEffectCover, kEnds, kEffects},
    {"@effect_page_in", &scene::CmdEffectCover, kEnds, kEffects},

    // Sound.
    {"@se_load", &audio::CmdSeLoad, kEnds, kSound},
    {"@se_play", &audio::CmdSePlay, kContinues, kSound},
    {"@se_loop", &audio::CmdSePlay, kContinues, kSound},
    {"@se_stop", &audio::CmdSeStop, kContinues, kSound},
    {"@se_volume", &audio::CmdSeVolume, kContinues, kSound},
    {"@se_fade_out", &audio::CmdSeFadeOut, kContinues, kSound},
    {"@bgm_play", &audio::CmdBgmPlay, kEnds, kSound},
    {"@bgm_stop", &audio::CmdBgmStop, kContinues, kSound},

    // Movies.
    {"@movie_load", &movie::CmdMovieLoad, kEnds, kMovies},
    {"@movie_play", &movie::CmdMoviePlay, kEnds, kMovies},
    {"@movie_stop", &movie::CmdMovieStop, kEnds, kMovies},
    {"@movie_layer", &movie::CmdMovieLayer, kContinues, kMovies},
    {"@movie_blendmode", &movie::CmdMovieBlendMode, kContinues, kMovies},
};

}  // namespace

// Returns a pointer into the static table rather than a copy, so it stays valid for the whole run;
// the caller must check it for null before calling its handler.
const CommandEntry* FindCommand(std::string_view token) {
    // Checked before the table because a page token carries its text after the marker, and the
    // marker may stand anywhere in the token: "x@text,hello" is a page too. No exact comparison
    // could match such a token, and a token containing the marker is never compared with the other
    // words.
    if (token.find(kTextPageMarker) != std::string_view::npos) return &kCommands[0];
    // About eighty words: a linear search costs nothing next to a frame.
    for (auto it = std::next(std::begin(kCommands)); it != std::end(kCommands); ++it) {
        // The comparison is exact and case-sensitive, so "@textwindow_fast" does not select
        // "@textwindow", and a token with extra characters matches nothing. If two rows held the
        // same word, the earlier row would win.
        if (it->word == token) return it;
    }
    // The interpreter then skips empty and line-break tokens and logs any other token as an
    // unknown word, label lines included, and reads on.
    return nullptr;
}

// The span views the static table itself, so it never dangles. Its first row is the text page,
// whose word is the marker and is matched by containment, not by equality.
std::span<const CommandEntry> Commands() {
    return kCommands;
}

}  // namespace script
