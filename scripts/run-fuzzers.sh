#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a short while.
# usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
dir=$1
secs=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
for fuzzer in "$dir"/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    seeds="$root/tests/fuzz/seeds/$name"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
    echo "fuzzing $name for ${secs}s"
    "$fuzzer" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
done
