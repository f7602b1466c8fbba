#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The command line. The game's own options ("-window", "-full",
// "-low_movie") are found by plain substring search in the game command
// line; the engine's options below are taken out first so that their values
// (a folder name, say) can never match one of those substrings. None of our
// own option names contains them either.
namespace app {

struct Options {
    std::string gameDir;        // --game DIR: the game folder; the process works in it
    bool headless = false;      // --headless: offscreen video, dummy audio, no boxes
    int frames = 0;             // --frames N: quit through the quit request after N frames
    std::uint32_t frameMs = 0;  // --frame-ms MS: virtual clock, every frame exactly MS ms
    bool logStderr = false;     // --log-stderr: echo every log line to stderr as UTF-8
    bool help = false;          // --help
    bool version = false;       // --version
    std::string inputFile;      // --input FILE: scripted input in place of the player's
    std::string recordFile;     // --record FILE: write the session's input for --input
    // --screenshot N:PATH, repeatable: the logical picture of frame N as a PNG
    std::vector<std::pair<int, std::string>> screenshots;
    // --save-slot N:FRAME / --load-slot N:FRAME, repeatable: after frame
    // FRAME is drawn, save the game on screen in slot N (0..19) or load slot
    // N; they stand for the save/load screen in tests and bug reports
    struct SlotRequest {
        int frame = 0;
        int slot = 0;
        bool save = false;
    };
    std::vector<SlotRequest> slotRequests;
    bool integerScale = false;  // --integer-scale: whole-number scaling, sharp pixels
    // --redraw-always: draw and present every frame, even one that shows
    // exactly the picture already on screen (for comparison)
    bool redrawAlways = false;
    // --save-dir DIR: the folder of the saves and the engine's data files,
    // made when missing (relative to the folder the engine was started in)
    std::string saveDir;
    // --audio-dump PATH (with --frame-ms only): the run's mixed sound as a WAV file
    std::string audioDump;
    // --start [SCRIPT]: skip the opening and the title and start the story
    // on "SCP\SCRIPT.scp" (default "startup") as the title's new game does
    bool start = false;
    std::string startScript = "startup";
    // --lang LANG: play with the translation translations/LANG.po (or .mo);
    // "C" or "original" plays the original. Empty: the environment's language
    std::string lang;
    // --text-out PATH: the story as text lines, appended to PATH or written
    // into the FIFO there (access/TextStream.h says the form)
    std::string textOut;
    // --self-voicing: self-voicing on from the start (and remembered)
    bool selfVoicing = false;
    std::string gameCommandLine;  // everything else, joined by blanks
};

// Parses argv. False with a message in *error for a bad engine option.
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error);

const char* UsageText();

}  // namespace app
