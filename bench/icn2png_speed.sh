#!/bin/sh
# icn2png's speed on a large batch, beside the bare cost of the same file
# work.
#
#   bench/icn2png_speed.sh [BUILD_DIR] [COUNT] [ROUNDS]
#
# BUILD_DIR holds bin/icn2png, bin/ico2icn and bin/icogen (default:
# build/default). COUNT palmtop icons (default 10000) are made from the demo
# Windows icons by ico2icn; icn2png turns them all into PNG pictures in one
# call, into a fresh directory. The floor (bench/batch_floor.c, built here
# with cc) does the same file work in plain system calls on one thread: per
# file open, read 200 bytes, close, create, write as many bytes as an
# average picture, close.
#
# Each of ROUNDS rounds (default 7) runs the floor and icn2png back to back,
# in turns first; the figures printed are the medians over the rounds of
# each round's ratio, so that a machine busy with other work moves both
# sides of each ratio alike.
set -eu
# shellcheck source=bench/paired.sh
. "$(dirname "$0")/paired.sh"

build=${1:-build/default}
count=${2:-10000}
rounds=${3:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
icn2png=$build/bin/icn2png
for tool in icn2png ico2icn icogen; do
  [ -x "$build/bin/$tool" ] || { echo "no $build/bin/$tool: build the $tool target first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/icn2png-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/floor" "$root/bench/batch_floor.c"

# The icons: the demo art, repeated into COUNT Windows icons, converted once.
"$build/bin/icogen" "$root/tools/icogen/art" "$work/demo" >/dev/null
mkdir "$work/ico"
demo_count=$(find "$work/demo" -type f | wc -l)
repeat=$(( (count + demo_count - 1) / demo_count ))
i=0
while [ $i -lt "$repeat" ]; do cat "$work"/demo/*.ICO; i=$((i + 1)); done |
  head -c $((count * 766)) > "$work/all.bin"
(cd "$work/ico" && split -b 766 -a 5 -d --additional-suffix=.ICO "$work/all.bin" I)
"$build/bin/ico2icn" -o "$work/in" "$work"/ico/*.ICO
"$icn2png" -o "$work/probe" "$work"/in/I00000.ICN
png_bytes=$(wc -c < "$work/probe/I00000.png")

timed() { "$work/floor" time "$@"; }
run_floor() { rm -rf "$work/floor-out"; mkdir "$work/floor-out"
  timed "$work/floor" copy 200 "$png_bytes" "$work/floor-out" "$work"/in/*.ICN; }
run_tool() { rm -rf "$work/out"; timed "$icn2png" -o "$work/out" "$work"/in/*.ICN; }

paired_rounds "$rounds" "$work/rounds"
out_count=$(find "$work/out" -type f | wc -l)
[ "$out_count" -eq "$count" ] || { echo "icn2png wrote $out_count files, not $count" >&2; exit 1; }

printf 'icn2png speed: %d icons in one call (%d-byte pictures), %d rounds, medians (machine: %s cores, load %s)\n' \
  "$count" "$png_bytes" "$rounds" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  floor (C, one thread):  %.3f s wall, %.3f s CPU\n' "$(median "$work/rounds" fw)" "$(median "$work/rounds" fc)"
printf '  icn2png:                %.3f s wall, %.3f s CPU (%.1f us wall per icon)\n' \
  "$(median "$work/rounds" tw)" "$(median "$work/rounds" tc)" "$(median "$work/rounds" "tw * 1000000 / $count")"
printf '  ratio to the floor:     wall %.2fx (target <= 1.3), CPU %.2fx\n' \
  "$(median "$work/rounds" "tw / fw")" "$(median "$work/rounds" "tc / fc")"
