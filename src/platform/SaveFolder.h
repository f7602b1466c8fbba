#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Where a game's saves go. A game folder that can be written keeps its data
// files and slots where they have always been. One that cannot (installed
// read-only, a disc image, a system-wide package) sends them to a private
// folder of the user: $XDG_DATA_HOME/advplay/<game title>/, by default
// ~/.local/share/advplay/<game title>/. "--save-dir DIR" names the folder
// outright.
namespace platform {

// A folder name made from the Shift-JIS window title: UTF-8, with no '/' or
// '\', no control characters, no leading dots (so never "." or ".."), no
// run of dots, no leading or trailing blanks, at most kMaxFolderName bytes cut
// at a character boundary. A title that leaves nothing usable gives
// "game-<hash of the title>".
inline constexpr std::size_t kMaxFolderName = 96;
std::string SafeFolderName(std::string_view sjisTitle);

// True when a file can be created in the folder: a temporary file is made
// there (exclusively, without following links) and removed again. Asking
// access(2) is not enough: a read-only mount, or a root user's rights, can
// say yes where a write fails. False with the reason in *why.
bool FolderAcceptsFiles(const std::string& folder, std::string* why);

// Creates the folder and any missing parents with private permissions (0700)
// and checks that it takes files. False with the reason in *why.
bool MakePrivateFolder(const std::string& folder, std::string* why);

// The per-user folder for the title: $XDG_DATA_HOME (when absolute, as the
// base-directory rules require), else $HOME/.local/share, then
// "advplay/<SafeFolderName>". Empty when neither names a folder.
std::string PerUserSaveFolder(std::string_view sjisTitle);

enum class SaveFolderKind {
    GameFolder,  // the game folder takes files: saves stay there
    Explicit,    // "--save-dir"
    PerUser,     // the game folder cannot be written
    Unusable,    // neither: the game runs without saving
};

struct SaveFolderChoice {
    SaveFolderKind kind = SaveFolderKind::GameFolder;
    std::string folder;  // absolute; for Unusable the folder that could not be made
    std::string why;     // why the game folder or the chosen folder is not used
};

// Decides where saves go. explicitDir is "--save-dir" made absolute, or
// empty. Creates the chosen folder when it is missing.
SaveFolderChoice ChooseSaveFolder(const std::string& explicitDir, std::string_view sjisTitle,
                                  const std::string& gameFolder);

}  // namespace platform
