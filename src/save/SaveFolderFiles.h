#pragma once
#include <string>

// The engine's data files when the saves live apart from the game folder.
namespace save {

// Saves are read from the save folder first: each data file and save slot
// ("system.dat", "data.dat", "text.dat", "SAVE/<n>.dat", "SAVE/<n>.bmp") that
// the save folder lacks and the game folder holds as a readable regular file
// is copied across, with its modification time (the slot listing compares
// the times of a record and its thumbnail). A file already in the save folder
// is never replaced, and nothing in the game folder is changed. Copied files
// get the mode a new file gets, so that they can be written again even when
// the originals are read-only. Returns how many files were copied; problems
// are logged.
int CopyMissingSaveFiles(const std::string& gameFolder, const std::string& saveFolder);

}  // namespace save
