#!/usr/bin/env bash
# Set-up, build and run for advplay on a Debian machine.
#   ./dev.sh demo   install what is missing, build, build the demo game, play it
#   ./dev.sh test   install what is missing, build, run every test headless
#                   (normal build, sanitizer build with the fuzzers run briefly)
#   ./dev.sh package  build the Debian package build/package/advplay_*.deb
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v '^\s*#' scripts/debian-packages.txt | grep -v '^\s*$')
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build() {  # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j"$JOBS"
}

run_demo() {
    build build
    local args=(--game build/demo-game)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: the demo runs headless for 600 frames and prints its log."
        args+=(--headless --frames 600 --log-stderr)
    fi
    exec build/bin/advplay "${args[@]}" "$@"
}

run_tests() {
    scripts/check-format.sh
    # The libraries must form a tree: each links once, no cycle among them.
    scripts/check-library-tree.sh
    build build -DADVPLAY_WERROR=ON
    (cd build && ctest --output-on-failure -j"$JOBS")
    # The demo's scripts and the demo game as built must lint clean, with no
    # warning but those its scripts mark as meant.
    build/bin/advtool lint --werror demo/source
    build/bin/advtool lint --werror build/demo-game
    # Sanitizer build: address and undefined behaviour, with the fuzz targets.
    build build-asan -DADVPLAY_WERROR=ON -DADVPLAY_SANITIZE=ON -DADVPLAY_FUZZ=ON -DADVPLAY_BENCH=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    # Dynamic TLS is not tracked: the leak checker's record of it can hold a
    # stale block of a module the graphics stack loaded and dropped, and its
    # scan of that block then crashes the check at exit.
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
        ctest --output-on-failure -j"$JOBS")
    scripts/run-fuzzers.sh build-asan "${FUZZ_SECONDS:-20}"
}

# The Debian package of the normal build: build/package/advplay_VERSION_ARCH.deb.
make_package() {
    build build
    (cd build && cpack)
}

case "${1:-}" in
    demo) shift; install_packages; run_demo "$@" ;;
    test) install_packages; run_tests ;;
    package) install_packages; make_package ;;
    *) echo "usage: $0 demo|test|package" >&2; exit 2 ;;
esac
