// Package reads and script tokenizing: the work behind every script load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSetup.h"
#include "resource/PackArchive.h"
#include "script/ScriptReader.h"

namespace {

// Each line has a command, a quoted string, a trailing // note and a CRLF ending, so every line
// exercises the same token kinds and the text grows linearly with the line count.
std::string MakeScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "@text,1 \"line " + std::to_string(i) + " of the story, with words\" // note\r\n";
    return text;
}

void BM_Tokenize(benchmark::State& state) {
    // The script is built once, outside the timed loop, so only opening and tokenizing are
    // measured.
    std::string script = MakeScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ScriptReader reader;
        reader.OpenBytes("SCP\\bench.scp", script);
        benchmark::DoNotOptimize(reader.TokenCount());
    }
    // Throughput counts the whole script once per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
}
BENCHMARK(BM_Tokenize)->Arg(1000)->Arg(10000);

void BM_PackReadEntry(benchmark::State& state) {
    bench::TempFolder dir("advplay-bench-pack");
    std::vector<std::uint8_t> data(static_cast<size_t>(state.range(0)), 0x5A);
    bench::PackMaker maker;
    // 500 entries of equal size, all bytes 0x5A.
    for (int i = 0; i < 500; ++i) maker.Add("BG\\pic" + std::to_string(i) + ".png", data);
    PackArchive pack;
    // On failure the run is marked skipped and returns before any timing.
    if (!maker.WriteAndOpen(dir / "bench.pkd", &pack)) {
        state.SkipWithError("the package could not be made");
        return;
    }
    std::vector<std::uint8_t> buffer(data.size() + 1);
    // Each iteration reads the same entry, the 251st of 500, named in a different letter case from
    // the one added.
    for (auto _ : state) benchmark::DoNotOptimize(pack.ReadEntry("bg\\PIC250.png", buffer.data()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
// Entry sizes: 64 << 10 = 65536 bytes and 1 << 20 = 1048576 bytes.
BENCHMARK(BM_PackReadEntry)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
