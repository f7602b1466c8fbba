#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a short while, each seeded
# with its own small corpus (tests/fuzz/corpus) and real inputs: the demo
# game's packages, the PNG test suite, the demo's scripts (fuzz-seeds.sh).
# usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
dir=$(cd "$1" && pwd)
secs=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/fuzz-seeds.sh"

for fuzzer in "$dir"/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    seed "$name" "$corpus"
    echo "fuzzing $name for ${secs}s ($(ls "$corpus" | wc -l) seeds)"
    "$fuzzer" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=0 "$corpus" 2>&1 | tail -n 1
    rm -rf "$corpus"
done
