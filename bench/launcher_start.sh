#!/usr/bin/env bash
# What the launcher costs a headless run: times `palmtop --headless /bin/true`
# and `/bin/true` alone, one after the other in pairs, and prints the median
# of each and their ratio. The target is a ratio of at most 2: a headless run
# starts two programs, the launcher and its program, so 2 is what a launcher
# costs that starts as fast as /bin/true and does nothing else of note.
#
#   bench/launcher_start.sh [BUILD_DIR] [PAIRS]
#
# BUILD_DIR holds bin/palmtop (default build/default); PAIRS defaults to 200.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/default}"
pairs="${2:-200}"
palmtop="$build/bin/palmtop"
target=2
[ -x "$palmtop" ] || { echo "launcher_start: $palmtop is not built" >&2; exit 2; }

# Microseconds from bash's own clock: no process is started to read it.
now() { local t="${EPOCHREALTIME/./}"; echo "$((10#$t))"; }

bare=()
launched=()
for ((i = 0; i < pairs; ++i)); do
  t0="$(now)"
  /bin/true
  t1="$(now)"
  "$palmtop" --headless /bin/true
  t2="$(now)"
  bare+=("$((t1 - t0))")
  launched+=("$((t2 - t1))")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
b="$(median "${bare[@]}")"
l="$(median "${launched[@]}")"
ratio="$(awk -v l="$l" -v b="$b" 'BEGIN { printf "%.3f", l / b }')"
echo "/bin/true:                    median ${b} us over $pairs runs"
echo "palmtop --headless /bin/true: median ${l} us over $pairs runs"
echo "ratio: $ratio (target at most $target)"
awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }'
