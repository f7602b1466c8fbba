// advtool on large stories, run as the author runs it (the program, as a
// child process): `map` to SVG of a story of 5 000 labels, as 50 scripts of
// 100 labels and as one script of 5 000, each label with a page, a jump
// under a condition to a label across its script, and now and then a choice
// or a load of another script; the best of three runs. Target: under 10 s.
// And `lint` of a 50 MB script of short lines (a label, a statement, a wait
// and a jump each): its peak resident memory, read from the kernel's account
// of the child. Target: within 5 times the script's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSetup.h"
#include "BenchTiming.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLabels = 5000;
constexpr std::uintmax_t kLintScriptBytes = 50'000'000;

struct Run {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0;
};

// Runs advtool with these arguments, its output thrown away.
Run Advtool(const std::vector<std::string>& args) {
    std::fflush(nullptr);  // what is buffered is not the child's to write
    const auto start = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv = {const_cast<char*>(ADVTOOL_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ADVTOOL_EXE, argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = bench::Seconds(bench::Clock::now() - start);
    run.maxRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A source tree of `scripts` scripts sharing kLabels labels.
void WriteStory(const fs::path& dir, int scripts) {
    const int per = kLabels / scripts;
    fs::create_directories(dir / "system" / "SCP");
    for (int s = 0; s < scripts; ++s) {
        const std::string name = s == 0 ? "startup" : "part" + std::to_string(s);
        std::ofstream out(dir / "system" / "SCP" / (name + ".scp"));
        for (int i = 0; i < per; ++i) {
            out << "l" << i << ":\n@text,0 {\n  テキスト\n}\n";
            out << "if( $[1] == " << i << " ){\n  @jump *l" << (i * 37 + 11) % per << "\n}\n";
            if (i % 20 == 0)
                out << "@select {\n  はい,*l" << (i * 7) % per << "\n  いいえ,*l"
                    << (i * 13 + 5) % per << "\n}\n";
            if (i % 10 == 5 && scripts > 1)
                out << "if( $[2] == 1 ){\n  @load part" << 1 + (s + i) % (scripts - 1) << "\n}\n";
        }
    }
}

void WriteLintScript(const fs::path& dir) {
    fs::create_directories(dir / "system" / "SCP");
    std::ofstream out(dir / "system" / "SCP" / "startup.scp");
    for (int i = 0; static_cast<std::uintmax_t>(out.tellp()) < kLintScriptBytes; ++i)
        out << "l" << i << ":\n$[1] = 1\n@wait 10\n@jump *l" << i << "\n";
}

}  // namespace

int main() {
    bench::TempFolder dir("advplay-advtool");
    std::printf("advtool map to SVG, %d labels (best of 3)\n", kLabels);
    double worst = 0;
    for (int scripts : {50, 1}) {
        const fs::path game = dir / ("story" + std::to_string(scripts));
        WriteStory(game, scripts);
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            const Run run = Advtool({"map", game.string(), "-o", (dir / "story.svg").string()});
            if (!run.ok) {
                std::fprintf(stderr, "bench_advtool: map failed\n");
                return 1;
            }
            best = std::min(best, run.seconds);
        }
        worst = std::max(worst, best);
        std::printf("  %2d %-8s %8.2f s\n", scripts, scripts == 1 ? "script" : "scripts", best);
    }
    std::printf("target: under 10 s: %s\n", worst < 10 ? "met" : "MISSED");

    const fs::path lintGame = dir / "lint";
    WriteLintScript(lintGame);
    const auto bytes = fs::file_size(lintGame / "system" / "SCP" / "startup.scp");
    const Run lint = Advtool({"lint", lintGame.string()});
    const double ratio = static_cast<double>(lint.maxRssKb) * 1024 / static_cast<double>(bytes);
    std::printf("advtool lint of a %.0f MB script: %.0f MB at most (%.1f x the script), %.1f s\n",
                static_cast<double>(bytes) / 1e6, static_cast<double>(lint.maxRssKb) / 1024, ratio,
                lint.seconds);
    std::printf("target: within 5 x the script: %s\n", ratio <= 5 ? "met" : "MISSED");
    return 0;
}
