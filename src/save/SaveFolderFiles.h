#pragma once
#include <string>

// The engine's data files when the saves live apart from the game folder.
namespace save {

// Saves are read from the save folder first: each data file ("system.dat",
// "data.dat", "text.dat") that the save folder lacks and the game folder
// holds as a readable regular file is copied across, with its modification
// time (the slot listing shows a record's time as its date). A save slot is
// copied as a whole: its record, its thumbnail and the staged files of a
// save not finished yet ("SAVE/<n>.dat", "SAVE/<n>.bmp", "SAVE/<n>.dat.new",
// "SAVE/<n>.bmp.new") are copied only when the save folder holds none of
// them, so that a thumbnail never joins a record it does not belong to; the
// start-up then finishes or drops what was staged. A file already in the
// save folder is never replaced, and nothing in the game folder is changed.
// Copied files get the mode a new file gets, so that they can be written
// again even when the originals are read-only. Returns how many files were
// copied; problems are logged.
int CopyMissingSaveFiles(const std::string& gameFolder, const std::string& saveFolder);

}  // namespace save
