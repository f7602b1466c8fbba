// The engine's CPU time while the story waits for a click, in real time (no
// virtual clock), with unchanged frames left out and with every frame drawn
// (--redraw-always). Two waits are measured on the demo game's first page:
// with the message window shown (its wait marker turns: a new picture every
// 33 ms) and hidden by a right click (nothing moves). The start-up is taken
// out by subtracting a short run from a long one. Target: with frames left
// out, a wait with nothing moving costs at most 2% of one core.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Cost {
    double cpuSeconds = 0;
    double realSeconds = 0;
};

// Runs the engine to its end; its user + system CPU time and the real time.
Cost RunEngine(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ADVPLAY_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ADVPLAY_EXE, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Cost cost;
    cost.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "bench_idle: the engine failed (status %d)\n", status);
    return cost;
}

// Per cent of one core the wait costs between frame `shortFrames` and
// `longFrames` (60 frames a second).
double IdlePercent(const std::filesystem::path& game, const std::string& inputFile,
                   bool redrawAlways, int shortFrames, int longFrames) {
    auto run = [&](int frames) {
        std::vector<std::string> args = {"--game",  game.string(), "--headless",
                                         "--start", "--frames",    std::to_string(frames),
                                         "--input", inputFile};
        if (redrawAlways) args.push_back("--redraw-always");
        return RunEngine(args);
    };
    const Cost a = run(shortFrames);
    const Cost b = run(longFrames);
    const double real = b.realSeconds - a.realSeconds;
    return real > 0 ? 100.0 * (b.cpuSeconds - a.cpuSeconds) / real : 0.0;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path game = fs::temp_directory_path() / ("advplay-idle-" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::copy(ADVPLAY_DEMO_GAME, game, fs::copy_options::recursive);
    const std::string shown = (game / "shown.txt").string();
    const std::string hidden = (game / "hidden.txt").string();
    std::ofstream(shown) << "# nothing: the page waits\n";
    std::ofstream(hidden) << "150 rclick 400 300\n";
    // The first page has waited from about frame 120 on; 600 frames more are
    // 10 s of waiting.
    constexpr int kShort = 240, kLong = 840;
    std::printf("idle CPU over 10 s of waiting for a click (%% of one core)\n");
    std::printf("%-34s %12s %14s\n", "", "frames left", "every frame");
    for (const auto& [name, input] :
         {std::pair<const char*, std::string>{"window shown (marker turning)", shown},
          std::pair<const char*, std::string>{"window hidden (nothing moves)", hidden}}) {
        const double saving = IdlePercent(game, input, false, kShort, kLong);
        const double always = IdlePercent(game, input, true, kShort, kLong);
        std::printf("%-34s %11.1f%% %13.1f%%\n", name, saving, always);
    }
    std::printf("target: window hidden, frames left out: at most 2%%\n");
    fs::remove_all(game);
    return 0;
}
