/*
 * Fills the sound mode's track list from CONFIG\SOUNDMODE.TXT. Read opens that file in a package
 * and passes the reader to Load. Load splits each line at commas and keeps the lines that have
 * exactly two parts with a non-empty file name, up to kMaxTracks of them, then logs the count. A
 * file that cannot be opened leaves the list empty.
 */
#include "save/TrackList.h"

#include <cstdio>

#include "app/Log.h"
#include "platform/Sjis.h"
#include "script/ScriptArgs.h"
#include "script/ScriptReader.h"

namespace save {
namespace {

constexpr const char* kTrackFile = "CONFIG\\SOUNDMODE.TXT";

}  // namespace

void TrackList::Load(ScriptReader& reader) {
    tracks.clear();
    bool cut = false;
    for (std::string line = reader.ReadToken(); line != "EOF"; line = reader.ReadToken()) {
        if (line.empty() || line == "\n") continue;
        const std::vector<std::string> parts = script::SplitAtCommas(line);
        if (parts.size() != 2 || parts[1].empty()) {
            app::gLog.Line(2, kTrackFile, 0,
                           "line '" + line + "' is not a title and a file name; skipped");
            continue;
        }
        // This test comes after the format check, so a malformed line past the twentieth track is
        // still logged as malformed and not counted as part of the cut.
        if (tracks.size() == kMaxTracks) {
            // The table holds twenty tracks: the rest is named once and left out.
            if (!cut)
                app::gLog.Line(
                    2, kTrackFile, 0,
                    "more than " + std::to_string(kMaxTracks) + " tracks; the rest are left out");
            // The cut flag lets only the first extra line log; every later one is skipped
            // silently.
            cut = true;
            continue;
        }
        tracks.push_back({parts[0], parts[1]});
    }
    char text[96];
    std::snprintf(text, sizeof text, "サウンドモード 全BGM数 %d曲",
                  static_cast<int>(tracks.size()));
    app::gLog.Message(1, platform::Sjis(text));
}

void TrackList::Read(const PackArchive* pack) {
    ScriptReader reader(pack);
    if (reader.Open(kTrackFile)) {
        Load(reader);
        return;
    }
    tracks.clear();
    app::gLog.Message(2, platform::Sjis("コンフィグファイル CONFIG\\SOUNDMODE.TXT "
                                        "の読み込みに失敗しました"));
}

}  // namespace save
