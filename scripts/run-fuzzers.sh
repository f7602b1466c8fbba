#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a short while, each seeded
# with its own small corpus (tests/fuzz/corpus) and real inputs: the demo
# game's packages, the PNG test suite, the demo's scripts (fuzz-seeds.sh).
# Prints each target's executions and their rate, and the whole run's time;
# a target that fails (a crash input is written to the current folder) ends
# the run with its status and the end of its output.
# usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
dir=$(cd "$1" && pwd)
secs=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/fuzz-seeds.sh"

# The value of one of libFuzzer's final statistics in the output file.
stat() {
    grep -oE "stat::$1: *[0-9]+" "$2" | grep -oE '[0-9]+$' || echo '?'
}

for fuzzer in "$dir"/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    output=$(mktemp)
    seed "$name" "$corpus"
    echo "fuzzing $name for ${secs}s ($(ls "$corpus" | wc -l) seeds)"
    status=0
    "$fuzzer" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=1 "$corpus" \
        > "$output" 2>&1 || status=$?
    if [ $status -ne 0 ]; then
        tail -n 60 "$output"
        rm -rf "$corpus" "$output"
        echo "$name failed (exit $status)"
        exit $status
    fi
    # A game object whose constructor allocates is made anew for every
    # input, several times slower: keep its constructor off the heap.
    if grep -q "allocates when it is made" "$output"; then
        grep "allocates when it is made" "$output"
        rm -rf "$corpus" "$output"
        exit 1
    fi
    echo "  $(stat number_of_executed_units "$output") runs," \
        "$(stat average_exec_per_sec "$output") per second"
    rm -rf "$corpus" "$output"
done
echo "every fuzz target ran clean; $SECONDS s in all"
