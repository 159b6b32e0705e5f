#!/usr/bin/env bash
# ico2icn's speed on a batch of real icons and pictures of mixed kinds,
# beside the bare cost of the same file work.
#
#   bench/ico2icn_mixed.sh [BUILD_DIR] [COUNT] [ROUNDS] [CACHE]
#
# The files: every .ico, .png and .bmp of the icon packages that
# bench/gather_corpus.sh unpacked into CACHE (default ~/.cache/mosak-corpus;
# run it first), photos left out, in a fixed order; an even sample of COUNT
# of them (default 10000) is copied into a temporary folder under numbered
# names. ico2icn converts them all in one call; the floor (bench/batch_floor.c)
# reads each whole and writes an icon's bytes, on one thread. ROUNDS rounds
# (default 5) of paired runs; the figures are the medians (bench/paired.sh).
# KINDS=1 also prints how the sample splits into kinds and sizes.
set -euo pipefail
# shellcheck source=bench/paired.sh
. "$(dirname "$0")/paired.sh"

build=${1:-build/default}
count=${2:-10000}
rounds=${3:-5}
cache=${4:-$HOME/.cache/mosak-corpus}
root=$(cd "$(dirname "$0")/.." && pwd)
ico2icn=$build/bin/ico2icn
[ -x "$ico2icn" ] || { echo "no $ico2icn: build the ico2icn target first" >&2; exit 1; }
[ -d "$cache/root" ] || { echo "no $cache/root: run bench/gather_corpus.sh first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ico2icn-mixed.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/floor" "$root/bench/batch_floor.c"

# The photo packages' pictures are not icons; everything else is.
find "$cache/root" -type f \( -iname '*.ico' -o -iname '*.png' -o -iname '*.bmp' \) -size +0 \
  -not -path '*/gnome-backgrounds*' -not -path '*/desktop-base*' | LC_ALL=C sort > "$work/all"
total=$(wc -l < "$work/all")
[ "$total" -ge "$count" ] || { echo "only $total files in $cache/root, not $count" >&2; exit 1; }
mkdir "$work/in"
awk -v n="$count" -v t="$total" 'BEGIN { k = 0 } { if (int(k * t / n) == NR - 1 && k < n) { print; k++ } }' \
  "$work/all" | {
  i=0
  while IFS= read -r file; do
    ext=${file##*.}
    cp "$file" "$work/in/$(printf '%05d' $i).${ext,,}"
    i=$((i + 1))
  done
}
inputs=("$work"/in/*)
[ "${#inputs[@]}" -eq "$count" ] || { echo "sampled ${#inputs[@]} files, not $count" >&2; exit 1; }
largest=$(find "$work/in" -type f -printf '%s\n' | sort -n | tail -1)
icon_bytes=$("$ico2icn" -o "$work/one.ICN" "${inputs[0]}" >/dev/null 2>&1 && stat -c %s "$work/one.ICN" || echo 0)

if [ "${KINDS:-0}" = 1 ]; then
  echo "sample by kind (file lists PNG sizes and ICO image counts):"
  (cd "$work/in" && file -b -- * | sed -E 's/, (8-bit|16-bit|1-bit|2-bit|4-bit)[^,]*//; s/ - .*//' |
    sed -E 's/(icon resource), [0-9]+ icons?,.*/\1/; s/^PC bitmap.*/BMP/' | sort | uniq -c | sort -rn | head -12)
fi

timed() { "$work/floor" time "$@"; }
run_floor() { rm -rf "$work/floor-out"; mkdir "$work/floor-out"
  timed "$work/floor" copy "$largest" "$icon_bytes" "$work/floor-out" "${inputs[@]}"; }
run_tool() { rm -rf "$work/out"; timed "$ico2icn" -q -o "$work/out/" "${inputs[@]}" || true; }

paired_rounds "$rounds" "$work/rounds"
written=$(find "$work/out" -type f | wc -l)

printf 'ico2icn on real icons: %d of %d files, %d rounds, medians (%s cores, load %s)\n' \
  "$count" "$total" "$rounds" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  floor (C, one thread): %.3f s wall, %.3f s CPU\n' "$(median "$work/rounds" fw)" "$(median "$work/rounds" fc)"
printf '  ico2icn:               %.3f s wall, %.3f s CPU, %d icons written\n' \
  "$(median "$work/rounds" tw)" "$(median "$work/rounds" tc)" "$written"
printf '  ratio to the floor:    wall %.2fx, CPU %.2fx (goal: <= 3)\n' \
  "$(median "$work/rounds" "tw / fw")" "$(median "$work/rounds" "tc / fc")"
