#pragma once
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
// Both files are written through a temporary file and a rename, so each is
// always either the old one or the new one, whole. The thumbnail is written
// first and the slot file last: a save interrupted between the two leaves
// the old game with a thumbnail newer than its slot file, which the listing
// recognises by the modification times and does not show. The slot file
// alone decides what the slot holds.
namespace save {

inline constexpr int kSlotCount = 20;  // slots 0..19

// Paths in the save folder (platform::SavePath: relative to the game folder
// while the saves stay there).
std::string SlotDataPath(int slot);
std::string SlotThumbnailPath(int slot);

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

// Writes slot n: creates "SAVE" when needed, the thumbnail, then the record.
// A slot file there that is not a usable record is first kept aside as
// "<n>.dat.bad" (logged). False with the reason; a failure leaves the slot
// as it was.
bool WriteSlot(int slot, const text::SceneSnapshot& record, const CDIB& thumbnail,
               std::string* why);

// Reads and checks slot n. False with the reason (the first problem found).
bool ReadSlot(int slot, text::SceneSnapshot* out, std::string* why);

}  // namespace save
