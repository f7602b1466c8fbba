/*
 * Chooses where the window opens, either from the saved window file or as a centred default, and
 * writes the current placement back to that file. StartPlacement falls back to the centred window
 * on every failure and logs each failure except a missing file. RememberPlacement writes the file
 * atomically at the save folder's path.
 */
#include "app/WindowMemory.h"

#include <string>

#include "app/Log.h"
#include "platform/GameFiles.h"
#include "platform/Sjis.h"

namespace app {
namespace {

constexpr const char* kSource = "WindowPlacement";
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The default window is centred in the work area: a work area at x 0 and 1920 wide gives x = 960 -
// 400 = 560. A work area smaller than 800 x 600 gives a position before its origin.
platform::WindowPlacement Centred() {
    const platform::Rect area = platform::Window::WorkArea();
    platform::WindowPlacement p;
    p.width = kDefaultWidth;
    p.height = kDefaultHeight;
    p.x = area.x + (area.w / 2 - kDefaultWidth / 2);
    p.y = area.y + (area.h / 2 - kDefaultHeight / 2);
    return p;
}

// The path and the message are passed through platform::Sjis before logging.
void Note(int level, const std::string& path, const std::string& text) {
    gLog.Line(level, kSource, 0, platform::Sjis(path + ": " + text));
}

}  // namespace

platform::WindowPlacement StartPlacement(bool remember) {
    // When not remembering, no file is read at all.
    if (!remember) return Centred();
    const std::string path = platform::SavePath(platform::kWindowFileName);
    // A few lines of numbers; anything far longer is not this file.
    constexpr std::uint64_t kMaxWindowFileBytes = 64 * 1024;
    const platform::FileRead file = platform::ReadRegularFile(path, kMaxWindowFileBytes);
    // A missing file is returned from silently, without a log line.
    if (file.status == platform::FileStatus::Missing) return Centred();
    if (file.status != platform::FileStatus::Ok) {
        Note(2, path, file.why + "; the window opens centred");
        return Centred();
    }
    std::string why;
    const std::string text(file.bytes.begin(), file.bytes.end());
    const std::optional<platform::WindowPlacement> placement =
        platform::ParseWindowPlacement(text, &why);
    if (!placement) {
        Note(2, path, "damaged (" + why + "); the window opens centred");
        return Centred();
    }
    // A well-formed placement that fits none of the current displays is logged at level 1, below
    // the read and parse failures at level 2.
    if (!platform::PlacementFits(*placement, platform::DisplayBounds(), &why)) {
        Note(1, path, why + "; the window opens centred");
        return Centred();
    }
    return *placement;
}

void RememberPlacement(const platform::Window& window, const platform::WindowPlacement& start) {
    // With no window handle there is nothing to measure, and the old file stays as it was.
    if (!window.Handle()) return;
    const platform::WindowPlacement now =
        platform::CurrentPlacement(window.Handle(), window.IsFullscreen(), start);
    const std::string text = platform::FormatWindowPlacement(now);
    const std::string path = platform::SavePath(platform::kWindowFileName);
    std::string why;
    if (!platform::WriteFileAtomic(path, text.data(), text.size(), &why))
        Note(2, path, "cannot be written: " + why);
}

}  // namespace app
