// The engine's CPU time while the story waits for a click, in real time (no
// virtual clock), with unchanged frames left out and with every frame drawn
// (--redraw-always). Two waits are measured on the demo game's first page:
// with the message window shown (its wait marker turns: a new picture every
// 33 ms) and hidden by a right click (nothing moves). Each figure is the CPU
// time all of one run's threads spent over 10 s of the wait, read from the
// kernel's per-thread run times (nanoseconds) at the start and the end of
// that window, so the start-up is not part of it. Target: with frames left
// out, a wait with nothing moving costs at most 2% of one core.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSetup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The page waits from about 2.5 s after the start (frame 150 at 60 frames a
// second, after the hiding click); the window is measured from 4 s on.
constexpr auto kSettle = std::chrono::seconds(4);
constexpr auto kWindow = std::chrono::seconds(10);

// Nanoseconds every live thread of `pid` has run so far; -1 when the process
// is gone.
long long RunNanoseconds(pid_t pid) {
    std::error_code error;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    bool any = false;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long ns = 0;
        if (stat >> ns) {
            total += ns;
            any = true;
        }
    }
    return any ? total : -1;
}

pid_t StartEngine(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ADVPLAY_EXE));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ADVPLAY_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

// Per cent of one core the wait costs over the measured window; negative
// when the engine ended before the window did.
double IdlePercent(const fs::path& game, const std::string& inputFile, bool redrawAlways) {
    // Enough frames to outlast the window; the run is stopped after it.
    std::vector<std::string> args = {"--game",   game.string(), "--headless", "--start",
                                     "--frames", "3600",        "--input",    inputFile};
    if (redrawAlways) args.push_back("--redraw-always");
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartEngine(args);
    if (pid < 0) return -1;
    std::this_thread::sleep_until(start + kSettle);
    const long long before = RunNanoseconds(pid);
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_until(from + kWindow);
    const long long after = RunNanoseconds(pid);
    const double real = std::chrono::duration<double>(Clock::now() - from).count();
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "bench_idle: the engine ended before the measured wait\n");
        return -1;
    }
    return 100.0 * static_cast<double>(after - before) / 1e9 / real;
}

}  // namespace

int main() {
    bench::TempFolder game("advplay-idle");
    if (!game.CopyFrom(ADVPLAY_DEMO_GAME)) return 1;
    const std::string shown = (game / "shown.txt").string();
    const std::string hidden = (game / "hidden.txt").string();
    std::ofstream(shown) << "# nothing: the page waits\n";
    std::ofstream(hidden) << "150 rclick 400 300\n";
    std::printf("idle CPU over 10 s of waiting for a click (%% of one core)\n");
    std::printf("%-34s %12s %14s\n", "", "frames left", "every frame");
    for (const auto& [name, input] :
         {std::pair<const char*, std::string>{"window shown (marker turning)", shown},
          std::pair<const char*, std::string>{"window hidden (nothing moves)", hidden}}) {
        const double saving = IdlePercent(game.Path(), input, false);
        const double always = IdlePercent(game.Path(), input, true);
        std::printf("%-34s %11.1f%% %13.1f%%\n", name, saving, always);
    }
    std::printf("target: window hidden, frames left out: at most 2%%\n");
    return 0;
}
