#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

// A small game folder for end-to-end runs: the four packages built from
// text entries (written here in UTF-8, stored in Shift-JIS) and loose files.
class GameFixture {
  public:
    GameFixture();
    // Adds an entry to one of "system", "bg", "chr", "thumb".
    void AddText(const std::string& pack, const std::string& name, const std::string& utf8);
    void AddBytes(const std::string& pack, const std::string& name, const std::string& bytes);
    // Sets the log prefix of the game's settings (the title stays).
    void SetLogPrefix(const std::string& prefix);
    // Writes a text file into the game folder and returns its path.
    std::filesystem::path WriteFile(const std::string& name, const std::string& text) const;
    // An environment variable for the runs.
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
    // Leaves a package out of the folder.
    void Omit(const std::string& pack);
    // Writes the packages; call after adding entries.
    void Build();

    // Runs the engine headless in the folder with the given extra arguments,
    // straight into the story ("--start": no opening, no title; the script's
    // first command runs on frame 2).
    testsupport::ProcessResult Run(const std::vector<std::string>& args,
                                   int timeoutSec = 120) const;
    // The same as the player starts the game: the opening, then the title.
    testsupport::ProcessResult RunFromOpening(const std::vector<std::string>& args,
                                              int timeoutSec = 120) const;

    const std::filesystem::path& dir() const { return dir_.path(); }
    const std::filesystem::path& runtimeDir() const { return runtime_.path(); }

  private:
    testsupport::TempDir dir_;
    testsupport::TempDir runtime_;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> entries_;
    std::map<std::string, bool> omitted_;
    std::map<std::string, std::string> env_;
};

// The folder of the engine program, where the log file goes.
std::filesystem::path ProgramDir();

// The lines of the log echoed to stderr, in order, converted to UTF-8.
std::vector<std::string> LogLines(const std::string& stderrText);

// The loudest sample of a dumped mix (the bytes of a 16-bit stereo WAV file
// with a 44-byte header) between two times in seconds.
long PeakOf(const std::string& wav, double from, double to);

// PNG pictures for test games, written with libpng's simplified interface.
// Pixels are 0xAARRGGBB values, rows top first.
std::string PngOf(int width, int height, const std::vector<std::uint32_t>& argb);
// A picture of one colour.
std::string SolidPng(int width, int height, std::uint32_t argb);
// A 512 x 600 character picture: an opaque rectangle of rgb over the columns
// [left, right) from row top to the bottom, transparent everywhere else.
std::string FigurePng(std::uint32_t rgb, int left = 128, int right = 384, int top = 100);

// A screenshot read back as 8-bit RGB; empty when it cannot be read.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool Empty() const { return rgb.empty(); }
    // 0xRRGGBB of the pixel; 0xFFFFFFFF outside the picture.
    std::uint32_t At(int x, int y) const;
};
Screenshot ReadScreenshot(const std::filesystem::path& path);

// The rows of [left, right) x [top, bottom) that hold white text: the first
// and the last row with a pixel whose every channel is 0xC0 or more; -1 and
// -1 when there is none.
struct RowSpan {
    int first = -1;
    int last = -1;
};
RowSpan WhiteTextRows(const Screenshot& shot, int left, int top, int right, int bottom);
