/*
 * Turns the program's argument list into an Options value, and holds the usage text that describes
 * the same options. ParseOptions walks the arguments once, left to right: each known "--" option
 * sets its field, taking and checking the following argument when it needs a value. Numbers go
 * through ParseNumber and a --start name through ValidScriptName. A plain argument naming an
 * existing folder becomes the game folder if none is set yet; every other argument not beginning
 * with "--" is passed on, space-joined, as the game's own command line. The first bad argument
 * stops parsing with a message in error.
 */
#include "app/Options.h"

#include <charconv>
#include <filesystem>

namespace app {
namespace {

// True only when the whole text is a decimal number within min..max inclusive; a trailing
// character ("12x"), a leading space or plus sign, an empty text or a value past long long all
// fail, and out is left unchanged on failure.
bool ParseNumber(const std::string& text, long long min, long long max, long long* out) {
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return false;
    *out = v;
    return true;
}

// A name inside SCP: no folder part that leaves it, no empty name.
bool ValidScriptName(const std::string& name) {
    // Any ".." anywhere is refused, so "a..b" fails as well as "../x"; a name beginning with a
    // slash or backslash is refused too.
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' &&
           name[0] != '\\';
}

// A plain argument that names a folder, while no folder is given yet, is
// the game's folder ("advplay DIR", as a desktop's "Open with" passes it).
// The game's own options all begin with "-".
bool IsGameFolderArgument(const std::string& arg, const Options& options) {
    // The error_code overload keeps a missing or unreadable path from throwing; such an argument
    // is simply not a folder. Only the first folder argument counts: once gameDir is set, later
    // folders fall through to the game's command line.
    std::error_code error;
    return options.gameDir.empty() && !arg.empty() && arg[0] != '-' &&
           std::filesystem::is_directory(arg, error);
}

}  // namespace

// A string literal: the caller neither frees nor copies it.
const char* UsageText() {
    return "usage: advplay [--game DIR | DIR] [--headless] [--frames N] [--frame-ms MS]\n"
           "               [--input FILE] [--record FILE] [--screenshot N:PATH]...\n"
           "               [--save-slot N:FRAME]... [--load-slot N:FRAME]...\n"
           "               [--audio-dump PATH] [--start [SCRIPT]] [--integer-scale]\n"
           "               [--log-stderr] [--redraw-always]\n"
           "               [--save-dir DIR] [--lang LANG] [--text-out PATH]\n"
           "               [--self-voicing]\n"
           "               [--help] [--version]\n"
           "               [-window | -full] [-low_movie]\n"
           "  --game DIR      the game folder (default: the current folder); a folder\n"
           "                  given alone as an argument is taken as the game folder\n"
           "  --headless      no window on screen, no sound (offscreen drawing)\n"
           "  --frames N      quit after N frames\n"
           "  --frame-ms MS   every frame lasts exactly MS milliseconds (deterministic runs)\n"
           "  --input FILE    play the input written in FILE instead of the player's;\n"
           "                  lines \"FRAME EVENT ARGS\", frames counted from 1:\n"
           "                  key|keydown|keyup NAME, move|click|rclick X Y,\n"
           "                  mousedown|mouseup left|right|middle, wheel N,\n"
           "                  focus on|off, quit; the window: expose, resize W H;\n"
           "                  the game pad: pad BUTTON,\n"
           "                  padhold BUTTON|lefttrigger|righttrigger on|off,\n"
           "                  padaxis AXIS VALUE; \"#\" starts a comment line\n"
           "  --record FILE   write this session's input to FILE for --input\n"
           "  --screenshot N:PATH  after frame N is drawn, save the picture as a PNG\n"
           "  --save-slot N:FRAME, --load-slot N:FRAME  after frame FRAME is drawn,\n"
           "                  save the game in slot N (0..19) / load slot N\n"
           "  --audio-dump PATH  with --frame-ms: write the run's mixed sound to PATH\n"
           "                  as a 16-bit stereo 44100 Hz WAV file\n"
           "  --start [SCRIPT] skip the opening and the title: a new game on\n"
           "                  SCP\\SCRIPT.scp (default startup) right after start-up\n"
           "  --save-dir DIR  keep the saves and settings in DIR (made when missing)\n"
           "                  instead of the game folder or the per-user folder\n"
           "  --lang LANG     play with translations/LANG.po (or .mo) of the game;\n"
           "                  C plays the original (default: the environment's language)\n"
           "  --text-out PATH each page, choice, chosen row and screen as a UTF-8 line\n"
           "                  appended to PATH (a file or a FIFO)\n"
           "  --self-voicing  read the story and the screens aloud (V switches it;\n"
           "                  the choice is remembered)\n"
           "  --integer-scale scale the picture by whole numbers only (sharp pixels)\n"
           "  --redraw-always draw every frame, also one that shows nothing new\n"
           "  --log-stderr    print every log line to stderr as it is written\n"
           "  --help          print this text and exit\n"
           "  --version       print the version and exit\n"
           "  -window, -full  start in a window / full screen\n"
           "  -low_movie      play movies at the low resolution\n";
}

// out is reset first, so options not on the line keep their defaults; a repeated value option
// overrides the earlier one, while --save-slot, --load-slot and --screenshot accumulate. On a
// false return out may hold the options read so far.
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
    *out = Options{};
    std::string gameLine;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument as the value whatever it looks like: "--game --headless" sets
        // the folder to "--headless". With nothing left it names the option in error.
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        long long n = 0;
        std::string v;
        if (a == "--game") {
            if (!value(&out->gameDir)) return false;
        } else if (a == "--headless") {
            out->headless = true;
        } else if (a == "--log-stderr") {
            out->logStderr = true;
        } else if (a == "--help" || a == "-h") {
            out->help = true;
        } else if (a == "--version") {
            out->version = true;
        } else if (a == "--frames") {
            if (!value(&v)) return false;
            if (!ParseNumber(v, 1, 1000000000, &n)) {
                *error = "--frames takes a whole number above 0";
                return false;
            }
            out->frames = static_cast<int>(n);
        } else if (a == "--frame-ms") {
            if (!value(&v)) return false;
            if (!ParseNumber(v, 1, 1000, &n)) {
                *error = "--frame-ms takes a whole number from 1 to 1000";
                return false;
            }
            // The range 1..1000 keeps frameMs nonzero whenever --frame-ms is given, which the
            // audio-dump check after the loop relies on.
            out->frameMs = static_cast<std::uint32_t>(n);
        } else if (a == "--input") {
            if (!value(&out->inputFile)) return false;
        } else if (a == "--record") {
            if (!value(&out->recordFile)) return false;
        } else if (a == "--save-dir") {
            if (!value(&out->saveDir)) return false;
            if (out->saveDir.empty()) {
                *error = "--save-dir needs a folder name";
                return false;
            }
        } else if (a == "--lang") {
            if (!value(&out->lang)) return false;
            if (out->lang.empty()) {
                *error = "--lang needs a language name (en, pt_BR; C for the original)";
                return false;
            }
        } else if (a == "--text-out") {
            if (!value(&out->textOut)) return false;
            if (out->textOut.empty()) {
                *error = "--text-out needs a file name";
                return false;
            }
        } else if (a == "--self-voicing") {
            out->selfVoicing = true;
        } else if (a == "--audio-dump") {
            if (!value(&out->audioDump)) return false;
        } else if (a == "--start") {
            // The script name is optional: a following word that is not an
            // option (game options start with "-") is taken as the name.
            out->start = true;
            // Example: "--start intro -window" sets startScript to "intro" and leaves "-window"
            // for the next turn, which adds it to the game line; "--start -window" starts with no
            // script name.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                out->startScript = args[++i];
                if (!ValidScriptName(out->startScript)) {
                    *error = "--start takes a script name of the folder SCP without \".scp\"";
                    return false;
                }
            }
        } else if (a == "--integer-scale") {
            out->integerScale = true;
        } else if (a == "--redraw-always") {
            out->redrawAlways = true;
        } else if (a == "--save-slot" || a == "--load-slot") {
            if (!value(&v)) return false;
            // Slot and frame split at the first colon: "3:120" gives slot 3 and frame 120; "3",
            // ":120" or "20:5" fail.
            const std::size_t colon = v.find(':');
            long long frame = 0;
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), 0, 19, &n) ||
                !ParseNumber(v.substr(colon + 1), 1, 1000000000, &frame)) {
                *error = a + " takes SLOT:FRAME with a slot 0..19 and a frame above 0";
                return false;
            }
            // Requests accumulate in command-line order, each holding the frame, the slot and
            // whether it saves (true) or loads.
            out->slotRequests.push_back(
                {static_cast<int>(frame), static_cast<int>(n), a == "--save-slot"});
        } else if (a == "--screenshot") {
            if (!value(&v)) return false;
            std::size_t colon = v.find(':');
            // Only the first colon splits, so the path may hold colons itself: "5:C:\shot.png"
            // gives frame 5 and path "C:\shot.png"; an empty path is refused.
            if (colon == std::string::npos || colon + 1 == v.size() ||
                !ParseNumber(v.substr(0, colon), 1, 1000000000, &n)) {
                *error = "--screenshot takes FRAME:PATH with a frame number above 0";
                return false;
            }
            out->screenshots.emplace_back(static_cast<int>(n), v.substr(colon + 1));
        } else if (a.rfind("--", 0) == 0) {
            *error = "unknown option " + a;
            // Any other double-dash word is an error; a single-dash word such as -window is not
            // checked here and goes to the game's command line.
            return false;
        } else if (IsGameFolderArgument(a, *out)) {
            out->gameDir = a;
        } else {
            // Example: the words "-window" and "-low_movie" become "-window -low_movie"; with no
            // such words the game line stays empty.
            if (!gameLine.empty()) gameLine += ' ';
            gameLine += a;
        }
    }

    // The dump holds what a stepped sound device mixes, and only a run on the
    // virtual clock has one.
    if (!out->audioDump.empty() && out->frameMs == 0) {
        *error = "--audio-dump needs --frame-ms";
        // Checked after the loop so that the two options may come in either order.
        return false;
    }
    out->gameCommandLine = gameLine;
    return true;
}

}  // namespace app
