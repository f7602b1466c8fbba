#pragma once
#include <span>
#include <string_view>

class CADV;

// The script command table: every command word, the handler that reads its
// arguments and carries it out, whether the interpreter's turn goes on after
// it, and the subsystem that owns its effect.
namespace script {

enum class Turn { kContinues, kEnds };

// Who carries out a command's effect.
enum class Owner {
    kFlow,       // the interpreter itself: jumps, loads, waits, flags
    kVariables,  // variables and conditions
    kText,       // text pages and the message window
    kChoices,    // choice lists
    kLayers,     // background and character layers (scene/)
    kEffects,    // screen effects, wipes and rasters
    kAnimation,  // character animation
    kSound,      // music and sound effects
    kMovies,     // story movies
    kGalleries,  // gallery screens
};

// A handler reads its own argument tokens from the story's reader; the word
// it was called by is passed in for messages.
using CommandHandler = void (*)(CADV& adv, std::string_view command);

struct CommandEntry {
    std::string_view word;
    CommandHandler handler;
    Turn turn;
    Owner owner;
};

// The token that marks a text page: any token containing it is a page.
inline constexpr std::string_view kTextPageMarker = "@text,";

// The command a token selects: a token containing "@text," is a text page,
// anything else must equal a command word exactly. Null when none matches.
const CommandEntry* FindCommand(std::string_view token);

// Every row of the table (the text page first).
std::span<const CommandEntry> Commands();

}  // namespace script
