#!/usr/bin/env bash
# How much CPU a program waiting for a key costs in the window: runs keyecho
# (waiting in a blocking read) and keyecho --poll (polling the keyboard port
# and the key check in a loop, as a menu does) in the launcher's window on a
# virtual X display, for a while each, and prints the CPU time the program and
# the launcher used. The target is below 1% of one core each.
#
#   bench/waiting_cpu.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds bin/palmtop and bin/keyecho (default build/default);
# SECONDS is the measuring time per run (default 10). Needs Xvfb and xdotool.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/default}"
seconds="${2:-10}"
palmtop="$build/bin/palmtop"
keyecho="$build/bin/keyecho"
target_percent=1

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "waiting_cpu: $tool is not installed" >&2; exit 2; }
done
for program in "$palmtop" "$keyecho"; do
  [ -x "$program" ] || { echo "waiting_cpu: $program is not built" >&2; exit 2; }
done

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

# Xvfb picks a free display and writes its number once it takes clients.
mkfifo "$work/ready"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/ready" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 number <"$work/ready"; then
  echo "waiting_cpu: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

ticks_per_second="$(getconf CLK_TCK)"

# User + system clock ticks of a process and all its threads.
ticks() {
  local stat rest
  stat="$(cat "/proc/$1/stat")"
  rest="${stat##*) }"
  # shellcheck disable=SC2086
  set -- $rest
  echo $(( ${12} + ${13} ))
}

# Polls a command until it succeeds, for at most 30 s.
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
program_started() { grep -q '^START ' "$work/out.txt"; }
launcher_ended() { ! kill -0 "$launcher_pid" 2>/dev/null; }

percent() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }

printf '%-16s %14s %10s %14s %10s\n' "keyecho mode" "program CPU s" "program %" "launcher CPU s" "launcher %"
worst=0
for mode in "" "--poll"; do
  window=""
  # shellcheck disable=SC2086  # an empty mode is no argument
  "$palmtop" --scale 2 "$keyecho" $mode >"$work/out.txt" 2>"$work/err.txt" &
  launcher_pid=$!
  await window_shown || { echo "waiting_cpu: no window" >&2; cat "$work/err.txt" >&2; exit 2; }
  await program_started || { echo "waiting_cpu: keyecho did not start" >&2; exit 2; }
  program_pid="$(awk '{ print $1 }' "/proc/$launcher_pid/task/$launcher_pid/children")"

  launcher_before="$(ticks "$launcher_pid")"
  program_before="$(ticks "$program_pid")"
  sleep "$seconds"
  launcher_used=$(( $(ticks "$launcher_pid") - launcher_before ))
  program_used=$(( $(ticks "$program_pid") - program_before ))

  xdotool windowfocus --sync "$window" key q >/dev/null 2>&1 || true
  await launcher_ended || kill "$launcher_pid"
  wait "$launcher_pid" 2>/dev/null || true
  launcher_pid=""

  printf '%-16s %14s %10s %14s %10s\n' "${mode:-read}" \
    "$(awk -v t="$program_used" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')" \
    "$(percent "$program_used")" \
    "$(awk -v t="$launcher_used" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')" \
    "$(percent "$launcher_used")"
  for used in "$program_used" "$launcher_used"; do
    [ "$used" -gt "$worst" ] && worst="$used"
  done
done

limit=$(( ticks_per_second * seconds * target_percent / 100 ))
echo "measured over $seconds s each; target below $target_percent% of one core"
if [ "$worst" -ge "$limit" ] && [ "$limit" -gt 0 ]; then
  echo "waiting_cpu: over the target" >&2
  exit 1
fi
