# Sourced by the fuzz scripts. seed NAME CORPUS fills the folder CORPUS with
# the starting inputs of fuzz target NAME: the small seeds kept for it in
# tests/fuzz/corpus/NAME, then real inputs where there are some (the demo
# game's small packages, the PNG test suite, the WAV and Ogg test files, the demo's
# scripts and CONFIG lists). Needs $dir (the build folder) and $root (the
# source tree).
seed() {
    local name=$1 corpus=$2
    if [ -d "$root/tests/fuzz/corpus/$name" ]; then
        cp "$root/tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
    fi
    case "$name" in
        # The demo's packages small enough for the target's input bound.
        fuzz_pack) find "$dir/demo-game" -name '*.pkd' -size -16k -exec cp {} "$corpus"/ \; 2>/dev/null || true ;;
        fuzz_png) find "$root/tests/data/pngsuite" -name '*.png' -size -2k -exec cp {} "$corpus"/ \; ;;
        fuzz_wav) find "$root/tests/data/wav" -name '*.wav' -size -5k -exec cp {} "$corpus"/ \; ;;
        fuzz_ogg) find "$root/tests/data/vorbis" -name '*.ogg' -size -8k -exec cp {} "$corpus"/ \; ;;
        fuzz_tokenizer) find "$root/demo/source" -name '*.scp' -exec cp {} "$corpus"/ \; ;;
        # The demo's smaller scripts: the interpreter, lint and map skip
        # inputs over 4 KB.
        fuzz_interpreter | fuzz_lint | fuzz_map | fuzz_translate_scan)
            find "$root/demo/source" -name '*.scp' -size -4k -exec cp {} "$corpus"/ \; ;;
        # The demo's CONFIG lists.
        fuzz_config_lists) find "$root/demo/source" -path '*CONFIG/*MODE.TXT' -exec cp {} "$corpus"/ \; ;;
    esac
}
