#pragma once
#include <cstddef>
#include <string>
#include <vector>

class PackArchive;
class ScriptReader;

// The sound mode's track list, read once at start-up from the system
// package's "CONFIG\SOUNDMODE.TXT" with the gallery lists' line rules: each
// token other than line ends and empty tokens is one line, "EOF" ends the
// file, and a line is "title,file": the title the list shows and the music
// file under "SOUND\BGM". A blank inside a line separates tokens, so a title
// with ASCII blanks has to use full-width ones.
namespace save {

struct TrackList {
    // The sound mode lists at most this many tracks; later lines are left
    // out with one log line.
    static constexpr std::size_t kMaxTracks = 20;

    struct Track {
        std::string title;  // Shift-JIS, as the list writes it
        std::string file;   // the name under "SOUND\BGM"
    };
    std::vector<Track> tracks;

    // Replaces the list from an open reader and logs the number of tracks.
    // A line that is not a title and a non-empty file name is logged and
    // skipped.
    void Load(ScriptReader& reader);

    // Reads the file from the package (null: gSystemPack); a file that
    // cannot be read is logged and leaves the list empty.
    void Read(const PackArchive* pack = nullptr);
};

}  // namespace save
