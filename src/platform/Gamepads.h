#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct _SDL_GameController;

// Game pads through SDL's game controller API: the subsystem, the pads open
// at the moment (plugged in and out while the game runs) and the optional
// mapping files. Their events arrive as window events (platform/Window.h).
namespace platform {

// The lines of a mapping file that SDL may be given, and one problem per
// line that may not: "NAME:LINE: reason". A line is "GUID,NAME,FIELD:VALUE,"
// with a GUID of 32 hex digits (or "xinput"); blank lines and "#" comments
// are skipped.
struct PadMappingLines {
    std::vector<std::string> good;
    std::vector<std::string> problems;
};
PadMappingLines CheckPadMappings(std::string_view text, std::string_view name);

class Gamepads {
  public:
    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts the subsystem (the pads already plugged in then arrive as
    // "added" events). False with a reason: the game then runs without pads.
    bool Start(std::string* why);
    // Adds the mappings of a file that exists; the problems go to *log, one
    // line each. Lines SDL itself refuses are reported too.
    void AddMappingFile(const std::filesystem::path& path, std::vector<std::string>* log);

    // Opens the pad of an "added" event. Returns its name, or false with a reason.
    bool Open(int deviceIndex, std::string* nameOrWhy);
    // Closes the pad of a "removed" event; false for an instance not open.
    bool Close(int instance);
    bool IsOpen(int instance) const;

  private:
    struct Pad {
        int instance;
        _SDL_GameController* controller;
    };
    std::vector<Pad> pads_;
    bool started_ = false;
};

}  // namespace platform
