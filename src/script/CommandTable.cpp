#include "script/CommandTable.h"

#include <iterator>

namespace script {

namespace {

using enum Turn;
using enum Owner;

// One row per command word. The Turn column says whether the interpreter
// reads on in the same frame after the command; a handler may still end a
// continuing command's turn (EndTurnRequested) when its block is broken.
// Rows whose owner has not arrived yet point at handlers that only read and
// check the arguments; the owning subsystem replaces the handler.
constexpr CommandEntry kCommands[] = {
    // Text pages: any token containing "@text," (found by FindCommand).
    {kTextPageMarker, &CADV::CmdTextPage, kEnds, kText},

    // Flow and system.
    {"@rollback_off", &CADV::CmdRollbackOff, kContinues, kFlow},
    {"@rollback_on", &CADV::CmdRollbackOn, kContinues, kFlow},
    {"@ending_start", &CADV::CmdEndingStart, kEnds, kFlow},
    {"@exit", &CADV::CmdExit, kEnds, kFlow},
    {"@OMOIDE_FLAG_SET", &CADV::CmdOmoideFlagSet, kContinues, kFlow},
    {"@keywait", &CADV::CmdKeyWait, kEnds, kFlow},
    {"@wait", &CADV::CmdWait, kEnds, kFlow},
    {"@load", &CADV::CmdLoad, kEnds, kFlow},
    {"@jump", &CADV::CmdJump, kContinues, kFlow},
    {"@QUIT_TO_OP", &CADV::CmdQuitToOp, kEnds, kFlow},
    {"@SET_COMMENT", &CADV::CmdSetComment, kEnds, kFlow},
    {"#if", &CADV::CmdPictureIf, kContinues, kVariables},
    {"#endif", &CADV::CmdPictureEndIf, kContinues, kVariables},
    {"#cg_quit", &CADV::CmdCgQuit, kEnds, kGalleries},

    // Text and message window.
    {"@textwindow_fast", &CADV::CmdTextWindow, kEnds, kText},
    {"@textwindow_fx1", &CADV::CmdTextWindow, kEnds, kText},
    {"@textwindow_fx2", &CADV::CmdTextWindow, kEnds, kText},
    {"@textwindow", &CADV::CmdTextWindow, kEnds, kText},
    {"@text_cls", &CADV::CmdTextCls, kEnds, kText},
    {"@def_text", &CADV::CmdDefText, kContinues, kText},
    {"@font_load", &CADV::CmdFontLoad, kEnds, kText},
    {"@charname_window", &CADV::CmdCharnameWindow, kEnds, kText},
    {"@text_clear", &CADV::CmdTextClear, kEnds, kText},

    // Choices.
    {"@select", &CADV::CmdSelect, kEnds, kChoices},
    {"@battle_select", &CADV::CmdBattleSelect, kEnds, kChoices},

    // Background and characters.
    {"@bg_load", &CADV::CmdBgLoad, kEnds, kLayers},
    {"@bg_change", &CADV::CmdBgChange, kEnds, kLayers},
    {"@bg_scroll", &CADV::CmdBgScroll, kEnds, kLayers},
    {"@bg_sync", &CADV::CmdBgSync, kEnds, kLayers},
    {"@bg_wipe3", &CADV::CmdBgWipe3, kEnds, kEffects},
    {"@bg_raster", &CADV::CmdRaster, kEnds, kEffects},
    {"@chr_raster", &CADV::CmdRaster, kEnds, kEffects},
    {"@all_raster", &CADV::CmdRaster, kEnds, kEffects},
    {"@chr_load", &CADV::CmdChrLoad, kEnds, kLayers},
    {"@chr_change", &CADV::CmdChrChange, kEnds, kLayers},
    {"@chr_slide_in", &CADV::CmdChrSlideIn, kEnds, kLayers},
    {"@chr_slide_out", &CADV::CmdChrSlideOut, kEnds, kLayers},
    {"@chr_turn", &CADV::CmdChrTurn, kEnds, kLayers},
    {"@chr_move", &CADV::CmdChrMove, kEnds, kLayers},
    {"@chr_setpos", &CADV::CmdChrSetPos, kContinues, kLayers},
    {"@chr_show", &CADV::CmdChrShow, kContinues, kLayers},
    {"@chr_hide", &CADV::CmdChrHide, kContinues, kLayers},
    {"@chr_fade_in", &CADV::CmdChrFadeIn, kEnds, kLayers},
    {"@chr_fade_out", &CADV::CmdChrFadeOut, kEnds, kLayers},
    {"@chr_swap_screen", &CADV::CmdChrSwapScreen, kContinues, kLayers},
    {"@chr_shadow", &CADV::CmdChrShadow, kContinues, kLayers},
    {"@shadow", &CADV::CmdShadow, kContinues, kLayers},

    // Animation.
    {"@anime_init", &CADV::CmdAnimeInit, kEnds, kAnimation},
    {"@anime_set", &CADV::CmdAnimeSet, kContinues, kAnimation},
    {"@anime_start", &CADV::CmdAnimeStart, kEnds, kAnimation},
    {"@anime_pause", &CADV::CmdAnimePause, kEnds, kAnimation},
    {"@anime_play", &CADV::CmdAnimePlay, kEnds, kAnimation},
    {"@anime_stop", &CADV::CmdAnimeStop, kEnds, kAnimation},
    {"@anime_load", &CADV::CmdAnimeLoad, kEnds, kAnimation},

    // Screen effects.
    {"@effect_quake", &CADV::CmdEffectQuake, kEnds, kEffects},
    {"@effect_white_out", &CADV::CmdEffectColour, kEnds, kEffects},
    {"@effect_white_in", &CADV::CmdEffectColour, kEnds, kEffects},
    {"@effect_black_out", &CADV::CmdEffectColour, kEnds, kEffects},
    {"@effect_black_in", &CADV::CmdEffectColour, kEnds, kEffects},
    {"@effect_wipe3_out", &CADV::CmdEffectCover, kEnds, kEffects},
    {"@effect_wipe3_in", &CADV::CmdEffectCover, kEnds, kEffects},
    {"@effect_page_out", &CADV::CmdEffectCover, kEnds, kEffects},
    {"@effect_page_in", &CADV::CmdEffectCover, kEnds, kEffects},

    // Sound.
    {"@se_load", &CADV::CmdSeLoad, kEnds, kSound},
    {"@se_play", &CADV::CmdSePlay, kContinues, kSound},
    {"@se_loop", &CADV::CmdSePlay, kContinues, kSound},
    {"@se_stop", &CADV::CmdSeStop, kContinues, kSound},
    {"@se_volume", &CADV::CmdSeVolume, kContinues, kSound},
    {"@se_fade_out", &CADV::CmdSeFadeOut, kContinues, kSound},
    {"@bgm_play", &CADV::CmdBgmPlay, kEnds, kSound},
    {"@bgm_stop", &CADV::CmdBgmStop, kContinues, kSound},

    // Movies.
    {"@movie_load", &CADV::CmdMovieLoad, kEnds, kMovies},
    {"@movie_play", &CADV::CmdMoviePlay, kEnds, kMovies},
    {"@movie_stop", &CADV::CmdMovieStop, kEnds, kMovies},
    {"@movie_layer", &CADV::CmdMovieLayer, kContinues, kMovies},
    {"@movie_blendmode", &CADV::CmdMovieBlendMode, kContinues, kMovies},
};

}  // namespace

const CommandEntry* FindCommand(std::string_view token) {
    if (token.find(kTextPageMarker) != std::string_view::npos) return &kCommands[0];
    // About eighty words: a linear search costs nothing next to a frame.
    for (auto it = std::next(std::begin(kCommands)); it != std::end(kCommands); ++it) {
        if (it->word == token) return it;
    }
    return nullptr;
}

std::span<const CommandEntry> Commands() {
    return kCommands;
}

}  // namespace script
