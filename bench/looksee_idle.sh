#!/bin/sh
# LOOKSEE's processor use while it waits at its command loop, which polls the
# keyboard (the held-key port and the BIOS check) rather than sleeping in a
# blocking read.
#
#   bench/looksee_idle.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds bin/palmtop (built with the window front-end) and
# bin/looksee (default: build); SECONDS is the measuring time (default 10).
# The launcher runs LOOKSEE in its window on a private Xvfb display; one key
# sent to the window takes the about box away, so that LOOKSEE then sits in
# MenuGetCommand. The figure is the program's user + system time from
# /proc/PID/stat over the measuring time, as a share of one core; the
# launcher's own share is given beside it.
set -eu

build=${1:-build}
seconds=${2:-10}
palmtop=$build/bin/palmtop
looksee=$build/bin/looksee

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$palmtop" ] || { echo "no $palmtop: build the palmtop target first" >&2; exit 1; }
[ -x "$looksee" ] || { echo "no $looksee: build the looksee target first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/looksee-idle.XXXXXX")
xvfb=
launcher=
cleanup() {
  if [ -n "$launcher" ]; then kill "$launcher" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/C/BIN" "$work/C/ICONS"
ln -s "$(cd "$(dirname "$looksee")" && pwd)/looksee" "$work/C/BIN/LOOKSEE.EXE"

# A display number nobody uses.
display=
for n in $(seq 91 139); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

"$palmtop" --drive "C=$work/C" 'C:\BIN\LOOKSEE.EXE' 'C:\ICONS' >"$work/palmtop.log" 2>&1 &
launcher=$!

# LOOKSEE is the launcher's child.
pid=
for _ in $(seq 100); do
  pid=$(awk '{print $1}' "/proc/$launcher/task/$launcher/children" 2>/dev/null)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "LOOKSEE did not start" >&2; cat "$work/palmtop.log" >&2; exit 1; }

# Take the about box away: a key to the launcher's window.
window=
for _ in $(seq 100); do
  window=$(xdotool search --pid "$launcher" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" space
sleep 1

# Ticks of user + system time of a process, and its voluntary context
# switches (each wait of the keyboard check is one).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
p0=$(ticks "$pid"); l0=$(ticks "$launcher"); s0=$(switches "$pid"); t0=$(date +%s.%N)
sleep "$seconds"
p1=$(ticks "$pid"); l1=$(ticks "$launcher"); s1=$(switches "$pid"); t1=$(date +%s.%N)

kill -0 "$pid" 2>/dev/null || { echo "LOOKSEE ended while measured" >&2; exit 1; }
# A program asleep in a blocking read wakes about once a second; one that
# polls, many times a second. Fewer wake-ups mean the about box never went.
awk -v p="$((p1 - p0))" -v l="$((l1 - l0))" -v s="$((s1 - s0))" -v hz="$hz" \
    -v t0="$t0" -v t1="$t1" 'BEGIN {
  wall = t1 - t0
  if (s / wall < 20) {
    printf "LOOKSEE woke only %.0f times a second: not at its polling loop\n", s / wall > "/dev/stderr"
    exit 1
  }
  printf "LOOKSEE polling at its command loop for %.1f s (%.0f keyboard checks a second):\n", wall, s / wall
  printf "  %.2f%% of one core (%d ticks of 1/%d s)\n", 100 * p / hz / wall, p, hz
  printf "the launcher with its window meanwhile: %.2f%% of one core\n", 100 * l / hz / wall
}'
