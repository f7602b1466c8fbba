/*
 * Registers the "map" subcommand. CLI11 parses into a shared MapOptions, and the callback hands it
 * to RunMap. RunMap checks the output path before any game data is loaded. It then loads the
 * scripts, prints their problems and builds the story graph. The graph is written either as DOT
 * text or as an SVG through Write, with timed progress lines on stderr while the SVG is drawn.
 */
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "advtool/Commands.h"
#include "advtool/GameScripts.h"
#include "advtool/StoryDot.h"
#include "advtool/StoryGraph.h"
#include "advtool/StorySvg.h"
#include "platform/GameFiles.h"

namespace advtool {

namespace fs = std::filesystem;

namespace {

// An empty out means standard output, which RunMap allows only together with dot.
struct MapOptions {
    std::string dir;
    std::string out;
    bool dot = false;
    bool columns = false;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "advtool: %s\n", message.c_str());
    throw CLI::RuntimeError(1);
}

// True when path lies in dir or below it (both need not exist yet).
bool Inside(const fs::path& path, const fs::path& dir) {
    // One error_code is reused for all four calls, and it is never read. If the paths cannot be
    // related, rel comes out empty and the result is false.
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path d = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    // A path equal to dir gives ".", so the game folder itself also counts as inside.
    const fs::path rel = p.lexically_relative(d);
    return !rel.empty() && *rel.begin() != "..";
}

void Write(const std::string& out, const std::string& text) {
    // Only reached with --dot, since RunMap rejects an SVG without -o.
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    // The file the author named is replaced whole or not at all.
    std::string why;
    if (!platform::WriteFileAtomic(out, text.data(), text.size(), &why))
        Fail("cannot write " + out + ": " + why);
}

// The map's progress on long work, with the seconds since it started.
class Progress {
  public:
    void Say(const std::string& text) {
        // Counts from when the Progress was built, which RunMap does before loading the scripts.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "advtool: map: %s (%.1f s)\n", text.c_str(), seconds);
        // Lets RunMap add its closing "written to" line only when the drawing reported progress,
        // so short runs stay quiet.
        said_ = true;
    }
    bool Said() const { return said_; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool said_ = false;
};

void RunMap(const MapOptions& opt) {
    if (!opt.dot && opt.out.empty()) Fail("map: the SVG needs a file: give -o FILE (or --dot)");
    if (!opt.out.empty() && Inside(opt.out, opt.dir))
        Fail("map: " + opt.out + " is inside the game folder " + opt.dir +
             "; the map is never written there");
    Progress progress;
    const GameScripts game = LoadGameScripts(opt.dir);
    for (const auto& problem : game.problems)
        std::fprintf(stderr, "advtool: %s\n", problem.c_str());
    // Only a warning: the empty graph is still built and written.
    if (game.scripts.empty())
        std::fprintf(stderr, "advtool: %s holds no script\n", opt.dir.c_str());
    const StoryGraph graph = BuildStoryGraph(game.scripts);
    // The DOT path skips the drawing, so it prints no progress lines.
    if (opt.dot) return Write(opt.out, StoryDot(graph));
    MapDrawing drawing;
    drawing.columns = opt.columns;
    // Captures progress by reference, which is valid because drawing and progress both live until
    // RunMap returns.
    drawing.progress = [&progress](const std::string& text) { progress.Say(text); };
    std::string why;
    auto svg = StoryToSvg(graph, drawing, &why);
    if (!svg) Fail("map: " + why);
    Write(opt.out, *svg);
    if (progress.Said()) progress.Say("written to " + opt.out);
}

}  // namespace

void AddMapCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "map",
        "Draw the story as a graph: scripts and labels as nodes; jumps, loads, choices, the "
        "battle choice's answers and timeout, conditions and fall-through as edges; parts no "
        "start script reaches dashed and grey, missing scripts and labels red");
    // Shared so that the values CLI11 parses into outlive AddMapCommand and are still there when
    // the callback runs.
    auto opt = std::make_shared<MapOptions>();
    cmd->add_option("DIR", opt->dir, "game folder with system.pkd, or a source tree (demo/source)")
        ->required();
    cmd->add_option("-o,--output", opt->out,
                    "file to write (replaced if it exists; never inside DIR); required for SVG");
    cmd->add_flag("--dot", opt->dot, "write the graph as DOT text (to stdout without -o)");
    cmd->add_flag("--columns", opt->columns,
                  "draw one column per script, labels in script order, whatever the story's size "
                  "(larger stories are always drawn so)");
    cmd->callback([opt] { RunMap(*opt); });
}

}  // namespace advtool
