#!/usr/bin/env bash
# Plays the built demo game through every screen on the virtual clock and
# keeps what the engine showed and played, so that two builds can be
# compared byte for byte (a change meant to move code about must not change
# a pixel, a sample or a log line).
#
# Two runs, the keys of the demo playthrough test: the first from the
# opening through the menu, a save, the history, the settings and the story
# to its ending; the second through both galleries, the sound mode, a load
# from the title and the title and quit questions. Each keeps a screenshot
# every 5 frames, the mix (--audio-dump), the log and the files the engine
# wrote.
#
#   scripts/playthrough.sh BUILD_DIR OUT_DIR        record
#   scripts/playthrough.sh --compare DIR_A DIR_B    list what differs
# The frames that show the save and load screens with the saved slot (in
# the first run about frames 290..315, in the second 395..405), and the
# slot's record when the two saves fall in different seconds, show the time
# of day the slot was saved at: they differ between any two recordings.
set -euo pipefail

if [ "${1:-}" = "--compare" ]; then
    a=$2 b=$3
    (cd "$a" && find . -type f | sort) > /tmp/playthrough-a.$$
    (cd "$b" && find . -type f | sort) > /tmp/playthrough-b.$$
    status=0
    if ! cmp -s /tmp/playthrough-a.$$ /tmp/playthrough-b.$$; then
        echo "the two hold different files:"
        diff /tmp/playthrough-a.$$ /tmp/playthrough-b.$$ || true
        status=1
    fi
    same=0 differ=0
    while read -r f; do
        [ -f "$b/$f" ] || continue
        if cmp -s "$a/$f" "$b/$f"; then same=$((same + 1)); else echo "differs: $f"; differ=$((differ + 1)); fi
    done < /tmp/playthrough-a.$$
    rm -f /tmp/playthrough-a.$$ /tmp/playthrough-b.$$
    echo "$same files the same, $differ differ"
    [ $differ -eq 0 ] || status=1
    exit $status
fi

build=$(cd "$1" && pwd)
out=$2
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo-game" "$work/game"

keys() {  # keys FIRST STEP KEY...: one press every STEP frames from FIRST
    local frame=$1 step=$2
    shift 2
    for key in "$@"; do
        echo "$frame key $key"
        frame=$((frame + step))
    done
}

run() {  # run NAME FRAMES [LAST_SHOT]: plays $work/NAME.txt
    local name=$1 frames=$2 last=${3:-$2} shots=()
    mkdir -p "$out/$name"
    for ((f = 5; f <= last; f += 5)); do shots+=(--screenshot "$f:$out/$name/frame$(printf %05d $f).png"); done
    (cd "$work/game" && XDG_RUNTIME_DIR=$work "$build/bin/advplay" --game . --headless --log-stderr \
        --frame-ms 16 --frames "$frames" --input "$work/$name.txt" --audio-dump "$out/$name/mix.wav" \
        "${shots[@]}" 2> "$work/$name.log" > /dev/null) || echo "$name: exit $?" >> "$out/$name/exit.txt"
    # The game folder's temporary path is the one part of the log that
    # changes from run to run.
    sed "s|$work|WORK|g" "$work/$name.log" > "$out/$name/log.txt"
    mkdir -p "$out/$name/files"
    (cd "$work/game" && find . -maxdepth 2 \( -name '*.dat' -o -name '*.bmp' \) -exec cp --parents {} "$out/$name/files" \;)
}

{
    keys 2 1 Escape
    keys 10 1 Return
    keys 60 20 Return Return Return Return Return
    keys 200 30 Backspace Right Return Return Escape Escape
    keys 400 10 PageUp PageUp PageDown Escape
    keys 460 30 Backspace Left Left Return Down Escape Escape
    echo "700 keydown Left Ctrl"
    for ((f = 710; f < 2400; f += 10)); do echo "$f key Return"; done
    echo "2400 keyup Left Ctrl"
    echo "2420 key Escape"
} > "$work/first.txt"
run first 2700

{
    keys 2 1 Escape
    keys 10 10 Down Down Return
    keys 50 20 Right Return
    keys 130 50 Return Escape
    keys 220 10 Down Return
    keys 250 1 Escape
    keys 280 10 Down Return Right Return
    keys 330 1 Escape
    keys 360 10 Up Up Up Return
    keys 410 1 Return
    keys 450 30 Backspace Left Return Left Return
    keys 620 10 Up Up Return
    keys 660 20 Left Return
} > "$work/second.txt"
run second 900 680  # the quit question ends it after frame 680
echo "recorded in $out: $(find "$out" -type f | wc -l) files"
