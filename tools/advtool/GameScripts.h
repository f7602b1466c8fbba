#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advtool/StoryGraph.h"

// The scripts of a game for the tools that read a whole story: from the
// game folder's "system.pkd", or from a source tree laid out as advtool pack
// expects it (a "system" folder, or the folder itself, holding "SCP" with the
// scripts in UTF-8). Source scripts are converted as pack converts them:
// Shift-JIS, a byte-order mark dropped, a lone LF made CR LF. Nothing is
// written anywhere.
namespace advtool {

struct GameScripts {
    std::vector<ScriptSource> scripts;  // sorted by entry name
    std::vector<std::string> problems;  // one clear message per file that could not be read
};

// Throws CLI::RuntimeError(1) after a message when the folder holds no
// scripts at all or its package cannot be opened.
GameScripts LoadGameScripts(const std::filesystem::path& dir);

// Another text file of the same package or tree, by its entry name
// ("CONFIG\\SOUNDMODE.TXT"), in Shift-JIS with CR LF as the engine reads it
// (a source file converted as pack converts it). Nothing when the game has no
// such file; a file that is there but cannot be read adds one message to
// problems. Fails like LoadGameScripts for a folder that is not a game.
std::optional<std::string> LoadGameText(const std::filesystem::path& dir, std::string_view entry,
                                        std::vector<std::string>* problems);

}  // namespace advtool
