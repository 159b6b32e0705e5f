#!/bin/sh
# Remakes the screenshots of docs/icnsaver.md with the headless launcher, on
# a copy of the demo drive that the build assembled.
#
#   docs/icnsaver-screenshots.sh [BUILD_DIR]     (default: build/default)
set -eu

build=${1:-build/default}
docs=$(cd "$(dirname "$0")" && pwd)
[ -d "$build/demo/C/PICTURES" ] || { echo "no $build/demo/C/PICTURES: build the tree first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/icnsaver-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo/C" "$work/C"
cp -r "$build/demo/D" "$work/D"
shot() { echo "shot:$docs/images/icnsaver-$1.png"; }

# From the gallery: F8, the list, SUNSET.PNG, the frame moved onto the sun's
# edge over the hills, the name box, saved, zoomed out (the whole picture at
# 1:2) and back, the threshold, help; F10 back to the gallery.
keys="F8 TAB DOWN DOWN DOWN $(shot open) ENTER"
# Eight pixels a key: 38 to the right and 20 down frame (304, 160).
i=0
while [ $i -lt 38 ]; do keys="$keys END"; i=$((i + 1)); done
i=0
while [ $i -lt 20 ]; do keys="$keys PGDN"; i=$((i + 1)); done
keys="$keys $(shot picture) ENTER $(shot name) \"sunrise\" ENTER $(shot saved)"
keys="$keys F7 $(shot zoom) F8 F4 F5 F5 $(shot threshold) F1 $(shot help) ENTER F10 F10"
"$build/bin/palmtop" --headless --clock 2026-12-23T15:07:09 --drive "C=$work/C" \
  --drive "D=$work/D" --keys "$keys" 'C:\BIN\MOSAK.EXE'
echo "wrote $docs/images/icnsaver-*.png"
