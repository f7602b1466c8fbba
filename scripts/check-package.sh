#!/usr/bin/env bash
# Checks the Debian package as a system would take it: the validators of its
# metadata, then an install with apt, the installed programs and demo run
# headless, and the removal, which must leave nothing behind. Run as root
# (CI): it installs and removes the package system-wide.
#   scripts/check-package.sh build/package/advplay_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== validators"
appstreamcli validate --no-net dist/org.advplay.advplay.metainfo.xml
desktop-file-validate dist/org.advplay.advplay.desktop
lintian --fail-on error "$deb"

echo "== install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$deb"
test "$(/usr/bin/advplay --version)" = "advplay $(dpkg-deb -f "$deb" Version)"
/usr/bin/advtool --help > /dev/null
# The installed demo, headless through its opening to the title; saves go to a
# folder of the check's own (root could write the installed game's folder).
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" /usr/bin/advplay --game /usr/share/games/advplay/demo \
    --headless --frames 600 --frame-ms 16 --save-dir "$work/saves" --log-stderr \
    2> "$work/demo.log"
grep -q "Enter mainloop" "$work/demo.log"
grep -q "screen mode 1 -> 6" "$work/demo.log" || { cat "$work/demo.log"; exit 1; }

echo "== remove"
apt-get remove -y advplay
for path in /usr/bin/advplay /usr/bin/advtool /usr/share/games/advplay; do
    if [ -e "$path" ]; then
        echo "left behind after removal: $path" >&2
        exit 1
    fi
done
echo "package: $(basename "$deb") checked"
