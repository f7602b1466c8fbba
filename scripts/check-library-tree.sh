#!/usr/bin/env bash
# Checks that the project's libraries form a tree: no library depends on
# itself through others, so each links once and no CMake file needs to
# repeat a link group. The graph is the one CMake itself writes
# (--graphviz) for a fresh configuration of the source tree.
#
#   scripts/check-library-tree.sh [SOURCE_DIR]
set -euo pipefail

src=${1:-.}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if grep -rn --include=CMakeLists.txt --include='*.cmake' LINK_INTERFACE_MULTIPLICITY \
    "$src/CMakeLists.txt" "$src/src" "$src/cmake" "$src/tests" "$src/bench" "$src/tools"; then
    echo "library tree: a CMake file repeats a link group" >&2
    exit 1
fi

cmake -S "$src" -B "$work/build" --graphviz="$work/libraries.dot" > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; exit 1; }
# The edges between the project's own libraries, "from to" a line.
grep -ohE '// advplay_[a-z0-9_]+ -> advplay_[a-z0-9_]+$' "$work/libraries.dot" |
    awk '{print $2, $4}' | sort -u > "$work/edges"
if ! tsort "$work/edges" > /dev/null 2> "$work/loop"; then
    echo "library tree: the libraries depend on each other in a cycle:" >&2
    cat "$work/loop" >&2
    exit 1
fi
echo "library tree: $(wc -l < "$work/edges") links between the project's libraries, no cycle"
