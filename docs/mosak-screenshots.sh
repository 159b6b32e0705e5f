#!/bin/sh
# Remakes the screenshots of docs/mosak.md with the headless launcher, on a
# copy of the demo drive that the build assembled.
#
#   docs/mosak-screenshots.sh [BUILD_DIR]     (default: build/default)
set -eu

build=${1:-build/default}
docs=$(cd "$(dirname "$0")" && pwd)
[ -d "$build/demo/C" ] || { echo "no $build/demo/C: build the tree first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mosak-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo/C" "$work/C"

status=0
"$build/bin/palmtop" --headless --clock 2026-12-23T15:07:09 --drive "C=$work/C" \
  --keys "RIGHT RIGHT shot:$docs/images/mosak-gallery.png DOWN DOWN DOWN DOWN RIGHT" \
  --screenshot "$docs/images/mosak-scrolled.png" 'C:\BIN\MOSAK.EXE' || status=$?
# The key script runs out while MOSAK waits for the next key: 124.
[ "$status" -eq 124 ] || { echo "palmtop ended with $status" >&2; exit 1; }
echo "wrote $docs/images/mosak-gallery.png and mosak-scrolled.png"
