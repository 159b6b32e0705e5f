#!/bin/bash
# MOSAK's start-up as a whole process: the launcher starts it on a drive with
# 44 icons and it runs until it waits for its first key (the launcher then
# ends it, status 124). Reports the processor time (user + system, launcher
# and MOSAK together, from bash's `times`) per run, averaged over RUNS runs.
# The gallery's own share, in-process, is BM_StartupToFirstGrid44 of
# mosak_bench.
#
#   bench/gallery_timing.sh [BUILD_DIR] [RUNS]
set -eu

build=${1:-build}
runs=${2:-50}
palmtop=$build/bin/palmtop
icons=$build/demo/C/ICONS
if [ ! -x "$palmtop" ] || [ ! -x "$build/bin/mosak" ]; then
  echo "build palmtop and mosak first" >&2
  exit 1
fi
[ -d "$icons" ] || { echo "build demo_drive first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mosak-timing.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/C/BIN" "$work/C/ICONS"
cp "$build/bin/mosak" "$work/C/BIN/MOSAK.EXE"
printf '[Settings]\r\nIconPath=C:\\ICONS\r\nMAXCONS=200\r\n' >"$work/C/BIN/MOSAK.CFG"
find "$icons" -maxdepth 1 -name '*.ICN' | sort | head -44 | xargs cp -t "$work/C/ICONS"

run() {
  for ((i = 0; i < runs; i++)); do
    "$palmtop" --headless --clock 2026-12-23T15:07:09 --drive "C=$work/C" "$1" \
      >/dev/null 2>&1 || [ $? -eq 124 ]
  done
  times
}
# `times` prints the shell's own line, then its children's: "XmY.YYYs XmZ.ZZZs".
milliseconds() {
  awk -v line="$1" -v runs="$runs" 'BEGIN {
    split(line, t, " ")
    total = 0
    for (i = 1; i <= 2; i++) { split(t[i], p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.1f", total * 1000 / runs
  }'
}
mosak=$(milliseconds "$(run 'C:\BIN\MOSAK.EXE' | tail -1)")
empty=$(milliseconds "$(run "$(command -v true)" | tail -1)")
echo "start-up to the first grid, 44 icons, $runs runs, CPU per run:"
echo "  launcher + MOSAK  $mosak ms"
echo "  launcher + true   $empty ms"
awk -v a="$mosak" -v b="$empty" 'BEGIN { printf "  MOSAK             %.1f ms\n", a - b }'
