#!/bin/sh
# ico2icn's speed on a large batch, beside the bare cost of the same file
# work and beside the tool a user would otherwise reach for.
#
#   bench/ico2icn_speed.sh [BUILD_DIR] [COUNT] [ROUNDS]
#
# BUILD_DIR holds bin/ico2icn and bin/icogen (default: build/default). COUNT
# icons (default 10000) are made by copying the demo Windows icons; ico2icn
# converts them all in one call into a fresh directory. The floor
# (bench/batch_floor.c, built here with cc) does the same file work in plain
# system calls on one thread: per file open, read, close, create, write 200
# bytes, close. ImageMagick's `mogrify -format pbm` converts a sample of
# MOGRIFY_SAMPLE icons (default 50; 0 leaves it out), as it takes about a
# tenth of a second per icon.
#
# Each of ROUNDS rounds (default 7) runs the floor and ico2icn back to back,
# in turns first, and mogrify; a round's ratios compare runs made moments
# apart, and the figures printed are the medians of those ratios, so that a
# machine busy with other work moves both sides of each ratio alike. Every
# run sees its inputs warm in the page cache.
set -eu
# shellcheck source=bench/paired.sh
. "$(dirname "$0")/paired.sh"

build=${1:-build/default}
count=${2:-10000}
rounds=${3:-7}
sample=${MOGRIFY_SAMPLE:-50}
root=$(cd "$(dirname "$0")/.." && pwd)
ico2icn=$build/bin/ico2icn
icogen=$build/bin/icogen

[ -x "$ico2icn" ] || { echo "no $ico2icn: build the ico2icn target first" >&2; exit 1; }
[ -x "$icogen" ] || { echo "no $icogen: build the icogen target first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ico2icn-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/floor" "$root/bench/batch_floor.c"

# The icons: the demo art, repeated and cut into COUNT files by one split.
"$icogen" "$root/tools/icogen/art" "$work/demo" >/dev/null
mkdir "$work/in" "$work/sample"
demo_count=$(find "$work/demo" -type f | wc -l)
repeat=$(( (count + demo_count - 1) / demo_count ))
i=0
while [ $i -lt "$repeat" ]; do cat "$work"/demo/*.ICO; i=$((i + 1)); done |
  head -c $((count * 766)) > "$work/all.bin"
(cd "$work/in" && split -b 766 -a 5 -d --additional-suffix=.ICO "$work/all.bin" I)
find "$work/in" -type f -printf '%f\n' | sort | head -n "$sample" |
  while read -r f; do cp "$work/in/$f" "$work/sample/"; done
mogrify=
if [ "$sample" -gt 0 ] && command -v mogrify >/dev/null 2>&1; then mogrify=mogrify; fi

# "WALL CPU" of one run of the command.
timed() { "$work/floor" time "$@"; }
run_floor() { rm -rf "$work/floor-out"; mkdir "$work/floor-out"
  timed "$work/floor" copy 766 200 "$work/floor-out" "$work"/in/*.ICO; }
run_tool() { rm -rf "$work/out"; timed "$ico2icn" -o "$work/out" "$work"/in/*.ICO; }
if [ -n "$mogrify" ]; then
  run_extra() { rm -rf "$work/pbm"; mkdir "$work/pbm"
    timed mogrify -path "$work/pbm" -format pbm "$work"/sample/*.ICO 2>/dev/null; }
fi

paired_rounds "$rounds" "$work/rounds"
out_count=$(find "$work/out" -type f | wc -l)
[ "$out_count" -eq "$count" ] || { echo "ico2icn wrote $out_count files, not $count" >&2; exit 1; }

# Medians (bench/paired.sh): mw is mogrify's wall.
printf 'ico2icn speed: %d icons in one call, %d rounds, medians (machine: %s cores, load %s)\n' \
  "$count" "$rounds" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  floor (C, one thread):  %.3f s wall, %.3f s CPU\n' "$(median "$work/rounds" fw)" "$(median "$work/rounds" fc)"
printf '  ico2icn:                %.3f s wall, %.3f s CPU (%.1f us wall per icon)\n' \
  "$(median "$work/rounds" tw)" "$(median "$work/rounds" tc)" "$(median "$work/rounds" "tw * 1000000 / $count")"
printf '  ratio to the floor:     wall %.2fx (target <= 1.0), CPU %.2fx (target <= 1.5)\n' \
  "$(median "$work/rounds" "tw / fw")" "$(median "$work/rounds" "tc / fc")"
if [ -n "$mogrify" ]; then
  printf '  mogrify -format pbm:    %.1f ms wall per icon (%d icons per round)\n' \
    "$(median "$work/rounds" "mw * 1000 / $sample")" "$sample"
  printf '  ratio mogrify / ico2icn, per icon: %.0f\n' \
    "$(median "$work/rounds" "(mw / $sample) / (tw / $count)")"
else
  echo "  mogrify: left out (not installed, or MOGRIFY_SAMPLE=0)"
fi
