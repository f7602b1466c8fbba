#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for MINUTES each, one after the
# other, and prints a table of what each reached: executions, coverage
# (libFuzzer's cov: edges and ft: features) and whether it found a crash.
# The corpus each target grows and its full output are kept under WORK_DIR
# (default /tmp/advplay-fuzz-long), so a later run starts from them; a crash
# input lands there as crash-<hash>. Run it at low priority on a shared
# machine:  nice -n 19 scripts/fuzz-long.sh build-asan 10
# usage: scripts/fuzz-long.sh BUILD_DIR MINUTES [WORK_DIR] [TARGET...]
set -uo pipefail
dir=$(cd "$1" && pwd)
minutes=${2:-10}
work=${3:-/tmp/advplay-fuzz-long}
shift $(($# < 3 ? $# : 3))
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/fuzz-seeds.sh"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for fuzzer in "$dir"/bin/fuzz_*; do
        [ -x "$fuzzer" ] && targets+=("$(basename "$fuzzer")")
    done
fi

mkdir -p "$work"
table="$work/summary.txt"
printf '%-20s %12s %8s %8s  %s\n' target execs cov ft result > "$table"
failed=0
for name in "${targets[@]}"; do
    corpus="$work/$name/corpus"
    log="$work/$name/output.txt"
    mkdir -p "$corpus"
    seed "$name" "$corpus"
    echo "fuzzing $name for ${minutes} min ($(ls "$corpus" | wc -l) inputs), output in $log"
    "$dir/bin/$name" -max_total_time=$((minutes * 60)) -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$work/$name/" "$corpus" > "$log" 2>&1
    status=$?
    # The last status line libFuzzer printed ("#N ... cov: C ft: F ...").
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    # A run that ends on a leak prints its final figures twice: the first count.
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | head -n 1)
    [ -n "$execs" ] || execs=$(echo "$last" | sed -nE 's/^#([0-9]+).*/\1/p')
    cov=$(echo "$last" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
    ft=$(echo "$last" | sed -nE 's/.* ft: ([0-9]+).*/\1/p')
    result=ok
    if [ $status -ne 0 ]; then
        result="FAILED (exit $status): $(ls "$work/$name"/crash-* "$work/$name"/leak-* \
            "$work/$name"/timeout-* "$work/$name"/oom-* 2>/dev/null | tr '\n' ' ')"
        failed=1
    fi
    printf '%-20s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result" \
        >> "$table"
done
cat "$table"
exit $failed
