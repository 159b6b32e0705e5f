#!/usr/bin/env bash
# What the launcher costs a headless run: times `palmtop --headless /bin/true`
# and `/bin/true` alone, one after the other in pairs, and prints the median
# of each and their ratio. The target is a ratio of at most 2: a headless run
# starts two programs, the launcher and its program, so 2 is what a launcher
# costs that starts as fast as /bin/true and does nothing else of note.
#
# Then the demo's start: `palmtop --demo` against the same gallery run with
# its drives named (--drive C=... --drive D=... C:\BIN\MOSAK.EXE on a copy
# of the build's demo drives), both headless with an empty key script, in
# pairs. The target is a ratio of at most 1.5: the demo only finds its copy.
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
ok=1
awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || ok=0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$build/demo" "$work/drives"
export XDG_DATA_HOME="$work/data" HOME="$work"
"$palmtop" --demo --headless --keys '' >/dev/null 2>&1 || true # the first run copies
named=()
demo=()
for ((i = 0; i < pairs; ++i)); do
  t0="$(now)"
  "$palmtop" --headless --keys '' --drive C="$work/drives/C" --drive D="$work/drives/D" \
    'C:\BIN\MOSAK.EXE' >/dev/null 2>&1 || true
  t1="$(now)"
  "$palmtop" --demo --headless --keys '' >/dev/null 2>&1 || true
  t2="$(now)"
  named+=("$((t1 - t0))")
  demo+=("$((t2 - t1))")
done
n="$(median "${named[@]}")"
d="$(median "${demo[@]}")"
demo_target=1.5
demo_ratio="$(awk -v d="$d" -v n="$n" 'BEGIN { printf "%.3f", d / n }')"
echo "gallery, drives named:        median ${n} us over $pairs runs"
echo "gallery, --demo:              median ${d} us over $pairs runs"
echo "ratio: $demo_ratio (target at most $demo_target)"
awk -v r="$demo_ratio" -v t="$demo_target" 'BEGIN { exit !(r <= t) }' || ok=0
[ "$ok" -eq 1 ]
