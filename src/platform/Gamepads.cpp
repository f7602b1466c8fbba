/*
 * Checks the lines of game controller mapping text and keeps track of the pads open at the moment.
 * CheckPadMappings cuts text into lines, trims them, skips blank and "#" lines and runs CheckLine
 * on each of the others. AddMappingFile reads a file under a size bound, logs the problems and
 * hands the good lines to SDL one at a time. A Gamepads object holds each open controller by its
 * joystick instance id in pads_. Its destructor closes every pad still held and quits the
 * subsystem only when Start succeeded.
 */
#include "platform/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/GameFiles.h"

namespace platform {
namespace {

// Spaces and tabs go from both ends, '\r' only from the end, so a file with CRLF line ends checks
// the same as one with LF.
std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "xinput" is taken as it stands; any other GUID must be exactly 32 hex digits of either case.
bool IsGuid(std::string_view guid) {
    if (guid == "xinput") return true;
    return guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Empty when the line is a mapping SDL can take, else the reason.
std::string CheckLine(std::string_view line) {
    std::size_t comma = line.find(',');
    // For "0300...0000,My Pad,a:b0", the first comma ends the GUID and the rest is then checked
    // from "My Pad,a:b0".
    if (comma == std::string_view::npos || !IsGuid(line.substr(0, comma)))
        return "a mapping starts with a GUID of 32 hex digits and a comma";
    line.remove_prefix(comma + 1);
    comma = line.find(',');
    // A comma at 0 means an empty pad name; no comma at all means nothing follows the name.
    if (comma == 0 || comma == std::string_view::npos) return "the GUID needs a pad name after it";
    line.remove_prefix(comma + 1);
    int fields = 0;
    while (!line.empty()) {
        comma = line.find(',');
        std::string_view field = line.substr(0, comma);
        line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
        // Empty fields are skipped, so the usual trailing comma, as in "a:b0,", passes.
        if (field.empty()) continue;
        std::size_t colon = field.find(':');
        // ":b0" (no field) and "a:" (no value) are refused, and so is a field without a colon.
        if (colon == 0 || colon == std::string_view::npos || colon + 1 == field.size())
            return "'" + std::string(field) + "' is not FIELD:VALUE";
        ++fields;
    }
    if (fields == 0) return "the mapping binds nothing";
    return {};
}

}  // namespace

PadMappingLines CheckPadMappings(std::string_view text, std::string_view name) {
    PadMappingLines result;
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = TrimLine(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Every line is counted, the skipped ones too, so the numbers in problems match the file,
        // starting at 1.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        std::string reason = CheckLine(line);
        if (reason.empty()) {
            // The trimmed line is stored, without its '\r' or surrounding blanks.
            result.good.emplace_back(line);
        } else {
            result.problems.push_back(std::string(name) + ":" + std::to_string(number) + ": " +
                                      reason);
        }
    }
    return result;
}

Gamepads::~Gamepads() {
    // Pads are closed before the subsystem is quit.
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        *why = SDL_GetError();
        return false;
    }
    started_ = true;
    return true;
}

void Gamepads::AddMappingFile(const std::filesystem::path& path, std::vector<std::string>* log) {
    std::error_code ec;
    // A file that is absent, or whose existence cannot be checked, is skipped without a log line.
    if (!std::filesystem::exists(path, ec)) return;
    // Read line by line rather than through SDL's own file loader, so that
    // each bad line is named with its number and the good ones still count.
    // The mappings of every pad known are a few hundred kilobytes.
    constexpr std::uint64_t kMaxMappingBytes = 16 * 1024 * 1024;
    FileRead file = ReadRegularFile(path, kMaxMappingBytes);
    if (file.status != FileStatus::Ok) {
        log->push_back("cannot read " + path.string() + ": " + file.why);
        return;
    }
    std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    PadMappingLines lines = CheckPadMappings(text, path.string());
    for (std::string& problem : lines.problems) log->push_back(std::move(problem));
    // Only lines that passed CheckLine reach SDL; each one SDL refuses adds its own log line.
    for (const std::string& line : lines.good)
        if (SDL_GameControllerAddMapping(line.c_str()) < 0)
            log->push_back(path.string() + ": SDL refused a mapping: " + SDL_GetError());
}

bool Gamepads::Open(int deviceIndex, std::string* nameOrWhy) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        *nameOrWhy = SDL_GetError();
        return false;
    }
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // The instance id is only known after opening, so a pad already held is detected here rather
    // than before the open.
    if (IsOpen(instance)) {
        // SDL counts opens: the second one is given back at once.
        SDL_GameControllerClose(controller);
    } else {
        pads_.push_back({instance, controller});
    }
    const char* name = SDL_GameControllerName(controller);
    *nameOrWhy = name ? name : "(no name)";
    return true;
}

bool Gamepads::Close(int instance) {
    auto it = std::find_if(pads_.begin(), pads_.end(),
                           [instance](const Pad& pad) { return pad.instance == instance; });
    // An unknown instance leaves pads_ untouched.
    if (it == pads_.end()) return false;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    return true;
}

bool Gamepads::IsOpen(int instance) const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [instance](const Pad& pad) { return pad.instance == instance; });
}

}  // namespace platform
