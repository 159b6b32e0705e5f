#!/usr/bin/env bash
# What an idle window costs: MOSAK at its grid in the launcher's window on a
# virtual X display, nothing typed, for a while. Prints the launcher's
# wake-ups per second and its share of one core (targets: at most 2 a second
# and under 0.1%), and the same for the gallery for information. Then types
# one key and prints how long until the window shows its effect, as seen
# through the X server (an upper bound: the capture itself takes time).
#
#   bench/window_idle.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds bin/palmtop and demo/ (default build/default); SECONDS is
# the measuring time (default 10). Needs Xvfb, xdotool and ImageMagick's
# import.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/default}"
seconds="${2:-10}"
palmtop="$build/bin/palmtop"
max_wakeups=2
max_percent=0.1

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "window_idle: $tool is not installed" >&2; exit 2; }
done
[ -x "$palmtop" ] || { echo "window_idle: $palmtop is not built" >&2; exit 2; }
[ -d "$build/demo/C" ] || { echo "window_idle: $build/demo is not built" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
launcher_pid=""
cleanup() {
  if [ -n "$launcher_pid" ]; then kill "$launcher_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/demo" "$work/demo"

mkfifo "$work/ready"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/ready" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 number <"$work/ready"; then
  echo "window_idle: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

# CPU nanoseconds and wake-ups (voluntary and forced switches) of a process,
# all its threads together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
wakeups() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }'
}

await() {
  local _
  for _ in $(seq 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
window_shown() {
  window="$(xdotool search --onlyvisible --name '^palmtop' 2>/dev/null | head -n 1)"
  [ -n "$window" ]
}

window=""
"$palmtop" --scale 1 --drive C="$work/demo/C" --drive D="$work/demo/D" 'C:\BIN\MOSAK.EXE' \
  >"$work/out.txt" 2>"$work/err.txt" &
launcher_pid=$!
await window_shown || { echo "window_idle: no window" >&2; cat "$work/err.txt" >&2; exit 2; }
xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
program_pid="$(awk '{ print $1 }' "/proc/$launcher_pid/task/$launcher_pid/children")"
sleep 2  # the gallery draws its grid

l_cpu="$(cpu_ns "$launcher_pid")" l_wake="$(wakeups "$launcher_pid")"
p_cpu="$(cpu_ns "$program_pid")" p_wake="$(wakeups "$program_pid")"
sleep "$seconds"
l_cpu=$(( $(cpu_ns "$launcher_pid") - l_cpu )) l_wake=$(( $(wakeups "$launcher_pid") - l_wake ))
p_cpu=$(( $(cpu_ns "$program_pid") - p_cpu )) p_wake=$(( $(wakeups "$program_pid") - p_wake ))

rate() { awk -v n="$1" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }'; }
share() { awk -v n="$1" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * n / (s * 1e9) }'; }
printf '%-10s %14s %12s\n' "" "wake-ups/s" "% of a core"
printf '%-10s %14s %12s\n' launcher "$(rate "$l_wake")" "$(share "$l_cpu")"
printf '%-10s %14s %12s\n' gallery "$(rate "$p_wake")" "$(share "$p_cpu")"

# One key: the cursor moves to the next icon.
import -window "$window" "$work/before.ppm" >/dev/null 2>&1
start="${EPOCHREALTIME/./}"
xdotool key Right >/dev/null 2>&1
for _ in $(seq 200); do
  import -window "$window" "$work/after.ppm" >/dev/null 2>&1
  cmp -s "$work/before.ppm" "$work/after.ppm" || break
done
end="${EPOCHREALTIME/./}"
echo "a key reached the window within $(( (10#$end - 10#$start) / 1000 )) ms (capture included)"

echo "targets for the launcher: at most $max_wakeups wake-ups/s, under $max_percent% of a core"
awk -v w="$(rate "$l_wake")" -v c="$(share "$l_cpu")" -v mw="$max_wakeups" -v mc="$max_percent" \
  'BEGIN { exit !(w <= mw && c < mc) }'
