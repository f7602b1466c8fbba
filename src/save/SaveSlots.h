#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "resource/Dib.h"
#include "script/TextRecords.h"

// The twenty save slots: "SAVE/<n>.dat" holds a scene record byte for byte,
// "SAVE/<n>.bmp" the 160 x 120 thumbnail of the screen at save time.
//
// A save keeps the pair consistent whatever moment it is cut off at, without
// looking at file times (a copy of the folder need not keep them). Both new
// files are first written whole beside the old ones, the thumbnail as
// "<n>.bmp.new" and then the record as "<n>.dat.new", each through a
// temporary file and a rename. The record's staged file is the commit: once
// it is there the save counts as made, and finishing it moves the staged
// thumbnail over "<n>.bmp" and then the staged record over "<n>.dat". A
// staged thumbnail without a staged record is a save cut off before its
// commit and is dropped, leaving the old pair. Start-up finishes or drops
// what an interrupted save left (FinishInterruptedSaves), as does the next
// save of the slot. While a committed save waits to be finished the listing
// shows no thumbnail, so a thumbnail is never shown beside a record it does
// not belong to. The slot file alone decides what the slot holds.
namespace save {

inline constexpr int kSlotCount = 20;  // slots 0..19

// Paths in the save folder (platform::SavePath: relative to the game folder
// while the saves stay there).
std::string SlotDataPath(int slot);
std::string SlotThumbnailPath(int slot);
// The files of a save not finished yet: "<n>.dat.new", "<n>.bmp.new".
std::string SlotStagedDataPath(int slot);
std::string SlotStagedThumbnailPath(int slot);

// Checks a slot file's bytes and copies them into *out. Every problem is one
// line naming the field (offset and name) and what is wrong with it; a file
// with any problem is not used.
std::vector<std::string> ParseSnapshot(const std::uint8_t* data, std::size_t size,
                                       text::SceneSnapshot* out);

// The listing's date text of a slot saved at local time t, Shift-JIS:
// "20yy/mm/dd(weekday)\nhh:mm:ss\n\n" and the comment.
std::string SlotDateText(const std::tm& t, std::string_view comment);

struct SlotListing {
    bool exists = false;        // a slot file is there
    bool valid = false;         // it holds a usable record
    std::string problem;        // why it is invalid, for the log
    std::string date;           // SlotDateText of a valid slot
    bool hasThumbnail = false;  // thumbnail read and belongs to the slot file
    CDIB thumbnail;
};

// Lists slot n (0..19) from the disk.
SlotListing ListSlot(int slot);

// Every slot's listing, by slot number.
using SlotListings = std::array<SlotListing, kSlotCount>;
// Lists every slot; a slot file that is not a usable save is logged with
// the reason.
void ListSlots(SlotListings* out);

// The slot file's name for the log, which is Shift-JIS: the path on disk is
// UTF-8 and, in the player's own save folder, holds the game's title.
std::string SlotLogName(int slot);

// Writes slot n: creates "SAVE" when needed, finishes or drops what an
// interrupted save of the slot left, stages the thumbnail and then the
// record and finishes the save. A slot file there that is not a usable
// record is first kept aside as "<n>.dat.bad" (logged). False with the
// reason; a failure before the commit leaves the slot as it was.
bool WriteSlot(int slot, const text::SceneSnapshot& record, const CDIB& thumbnail,
               std::string* why);

// What an interrupted save of a slot left, settled.
enum class SlotSettle {
    Clean,     // nothing was left
    Finished,  // a committed save was put in place
    Dropped,   // a save cut off before its commit was removed
    Failed,    // a committed save could not be put in place (*why)
};
SlotSettle FinishInterruptedSave(int slot, std::string* why);

// FinishInterruptedSave for every slot, each one settled or failed logged.
void FinishInterruptedSaves();

// Reads and checks slot n. False with the reason (the first problem found).
bool ReadSlot(int slot, text::SceneSnapshot* out, std::string* why);

}  // namespace save
