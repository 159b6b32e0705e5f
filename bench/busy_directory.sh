#!/bin/bash
# Whole runs in a directory of many icons, quiet and while another process
# changes it: MOSAK's start plus ten rescans (F5), and a LOOKSEE browse of
# 100 icons (Start, then F5 99 times), each on ICONS icons (default 100,000).
# Under churn a file is added and removed again every 0.2 s for the whole run,
# and, as a harder case, every 0.01 s.
# Each round runs a quiet and a busy run back to back, so that both meet the
# same load on the machine; the figures are the medians of ROUNDS rounds of
# wall-clock time, and the ratio busy / quiet.
#
#   bench/busy_directory.sh [BUILD_DIR] [ROUNDS] [ICONS]
set -eu

build=${1:-build}
rounds=${2:-5}
count=${3:-100000}
palmtop=$build/bin/palmtop
for program in palmtop mosak looksee; do
  [ -x "$build/bin/$program" ] || { echo "build $program first" >&2; exit 1; }
done
icon=$build/demo/C/ICONS/ANCHOR.ICN
[ -f "$icon" ] || { echo "build demo_drive first" >&2; exit 1; }
command -v python3 >/dev/null || { echo "needs python3" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/busy-directory.XXXXXX")
churner=
cleanup() {
  if [ -n "$churner" ]; then kill "$churner" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir -p "$work/C/BIN" "$work/C/ICONS"
cp "$build/bin/mosak" "$work/C/BIN/MOSAK.EXE"
cp "$build/bin/looksee" "$work/C/BIN/LOOKSEE.EXE"
printf '[Settings]\r\nIconPath=C:\\ICONS\r\nMAXCONS=200\r\n' >"$work/C/BIN/MOSAK.CFG"
# The launcher too, so that a build during the runs changes nothing.
cp "$palmtop" "$work/palmtop"
palmtop=$work/palmtop
python3 - "$icon" "$work/C/ICONS" "$count" <<'EOF'
import os, sys
icon, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(icon, "rb").read()
for i in range(count):
    with open(os.path.join(folder, "I%07d.ICN" % i), "wb") as out:
        out.write(data)
EOF

interval=0.2
churn() {
  while :; do
    : >"$work/C/ICONS/CHURN.ICN"
    rm -f "$work/C/ICONS/CHURN.ICN"
    sleep "$interval"
  done
}

rescans=$(printf 'F5 %.0s' $(seq 10))
browse="ESC F4 $(printf 'F5 %.0s' $(seq 99))"

# Milliseconds of one whole run; the run ends with 124 when its keys run out.
run() {
  local start end status=0
  start=$(date +%s%N)
  "$palmtop" --headless --timeout 600 --clock 2026-12-23T15:07:09 --drive "C=$work/C" \
    --keys "$1" "${@:2}" >/dev/null 2>&1 || status=$?
  end=$(date +%s%N)
  if [ "$status" -ne 124 ]; then
    echo "run ended with $status, not 124" >&2
    exit 1
  fi
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
  local name=$1
  shift
  : >"$work/quiet" && : >"$work/busy"
  for ((r = 0; r < rounds; r++)); do
    run "$@" >>"$work/quiet"
    churn &
    churner=$!
    run "$@" >>"$work/busy"
    kill "$churner" 2>/dev/null || true
    wait "$churner" 2>/dev/null || true
    churner=
    rm -f "$work/C/ICONS/CHURN.ICN"
  done
  local quiet busy
  quiet=$(median <"$work/quiet")
  busy=$(median <"$work/busy")
  awk -v n="$name" -v q="$quiet" -v b="$busy" 'BEGIN {
    printf "  %-34s quiet %6d ms   busy %6d ms   ratio %.2f\n", n, q, b, (q > 0 ? b / q : 0)
  }'
}

for interval in 0.2 0.01; do
  echo "$count icons, churn every $interval s, median of $rounds paired rounds (wall clock):"
  measure "MOSAK start + 10 rescans" "$rescans" 'C:\BIN\MOSAK.EXE'
  measure "LOOKSEE browse of 100 icons" "$browse" 'C:\BIN\LOOKSEE.EXE' 'C:\ICONS'
done
