#!/bin/sh
# ico2icn's speed on a large batch, beside the tool a user would otherwise
# reach for and beside the bare file system cost of the same work.
#
#   bench/ico2icn_speed.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR holds bin/ico2icn and bin/icogen (default: build). COUNT icons
# (default 10000) are made by copying the demo Windows icons; ico2icn
# converts them all in one call into a fresh directory. ImageMagick's
# `mogrify -format pbm` converts 500 of them (enough to know its rate). The
# floor is what reading COUNT files of 766 bytes and writing COUNT files of
# 200 bytes costs with plain tools (cat and split), one process each.
# The fast figures are the best of three runs, mogrify's (minutes) is one
# run; all see the files warm in the page cache, as they were just made.
set -eu

build=${1:-build}
count=${2:-10000}
sample=500
ico2icn=$build/bin/ico2icn
icogen=$build/bin/icogen
root=$(cd "$(dirname "$0")/.." && pwd)

[ -x "$ico2icn" ] || { echo "no $ico2icn: build the ico2icn target first" >&2; exit 1; }
[ -x "$icogen" ] || { echo "no $icogen: build the icogen target first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ico2icn-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Seconds since the epoch with nanoseconds.
now() { date +%s.%N; }
# Best (smallest) of three timings of the command "$@" run after "prepare".
best_of_three() {
  best=
  for _ in 1 2 3; do
    prepare
    t0=$(now)
    "$@"
    t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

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
in_bytes=$(cat "$work"/in/*.ICO | wc -c)

# ico2icn: every icon in one call, into a fresh directory.
prepare() { rm -rf "$work/out"; }
t_ico2icn=$(best_of_three "$ico2icn" -o "$work/out" "$work"/in/*.ICO)
out_count=$(find "$work/out" -type f | wc -l)
out_bytes=$(cat "$work"/out/*.ICN | wc -c)
[ "$out_count" -eq "$count" ] || { echo "ico2icn wrote $out_count files, not $count" >&2; exit 1; }

# The floor: the same reads and writes with plain tools, one process each.
head -c $((count * 200)) /dev/zero > "$work/small.bin"
read_all() { cat "$work"/in/*.ICO > /dev/null; }
write_all() {
  (cd "$work/floor" && split -b 200 -a 5 -d --additional-suffix=.ICN "$work/small.bin" I)
}
prepare() { :; }
t_read=$(best_of_three read_all)
prepare() { rm -rf "$work/floor"; mkdir "$work/floor"; }
t_write=$(best_of_three write_all)
t_floor=$(echo "$t_read + $t_write" | bc -l)

# mogrify on the sample.
if command -v mogrify >/dev/null 2>&1; then
  mkdir "$work/pbm"
  t0=$(now)
  mogrify -path "$work/pbm" -format pbm "$work"/sample/*.ICO
  t1=$(now)
  t_mogrify=$(echo "$t1 - $t0" | bc -l)
  per_mogrify=$(echo "$t_mogrify / $sample" | bc -l)
  est_mogrify=$(echo "$per_mogrify * $count" | bc -l)
fi

printf 'icons: %d Windows icons, %d bytes read; %d palmtop icons, %d bytes written\n' \
  "$count" "$in_bytes" "$out_count" "$out_bytes"
printf 'ico2icn, %d icons in one call:     %.3f s wall (%.1f us per icon)\n' \
  "$count" "$t_ico2icn" "$(echo "$t_ico2icn * 1000000 / $count" | bc -l)"
printf 'floor, same I/O with plain tools: %.3f s wall (cat reads %.3f s, split writes %.3f s)\n' \
  "$t_floor" "$t_read" "$t_write"
if [ -n "${t_mogrify:-}" ]; then
  printf 'mogrify -format pbm, %d icons:     %.3f s wall (%.1f ms per icon)\n' \
    "$sample" "$t_mogrify" "$(echo "$per_mogrify * 1000" | bc -l)"
  printf 'mogrify at that rate, %d icons: %.1f s\n' "$count" "$est_mogrify"
  printf 'ratio (mogrify / ico2icn, per icon): %.0f\n' "$(echo "$est_mogrify / $t_ico2icn" | bc -l)"
else
  echo "mogrify: not installed (ImageMagick), no comparison"
fi
