#!/usr/bin/env bash
# Kills the program under a headless launcher (never the launcher) at random
# moments of a long key script, again and again. Every launcher must end
# within a second with 137 (128 + SIGKILL) and leave no program behind. The
# programs: the key-echo test program, reading or polling, and the gallery on
# a copy of the build's demo drive.
#
#   tests/soak/kill_loop.sh BUILD_DIR [COUNT] [SEED]    (COUNT defaults to 200)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: tests/soak/kill_loop.sh BUILD_DIR [COUNT] [SEED]" >&2
  exit 2
fi
bin=$1/bin
count=${2:-200}
RANDOM=${3:-1}
for program in palmtop keyecho; do
  if [ ! -x "$bin/$program" ]; then
    echo "kill_loop: $bin/$program is not built" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/share

# Long enough that no run ends before its kill: thousands of keys, a few
# pictures on the way.
{
  for i in $(seq 1 6000); do
    printf '"bdefghijk" DOWN F1 '
    [ $((i % 500)) -eq 0 ] && printf 'shot:%s/shot.pbm ' "$work"
  done
  printf '"q"\n'
} >"$work/keys"

# The gallery on a copy of the demo drive, when the build has one: cursor
# keys only, so that it neither writes nor ends.
demo=$1/demo
if [ -x "$demo/C/BIN/MOSAK.EXE" ]; then
  cp -r "$demo/C" "$demo/D" "$work/"
  for _ in $(seq 1 3000); do printf 'RIGHT DOWN LEFT UP '; done >"$work/gallery-keys"
fi

# The launcher's child, once it has one (empty when the launcher ended first).
child_of() {
  local launcher=$1 pid
  for _ in $(seq 1 500); do
    pid=$(pgrep -P "$launcher" || true)
    if [ -n "$pid" ]; then
      echo "$pid"
      return
    fi
    kill -0 "$launcher" 2>/dev/null || return 0
    sleep 0.002
  done
}

micros() { echo "${EPOCHREALTIME/./}"; }

# Whether the launcher has ended: gone, or a zombie that only wait reaps.
ended() {
  local state
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null || return 0
  [ "$state" = Z ]
}

failed=0
started=$(micros)
for run in $(seq 1 "$count"); do
  # In turn: a blocking reader, one that polls through the port and the
  # check as a menu does, and the gallery.
  case $((run % 3)) in
    0) runs=(--keys-file "$work/keys" "$bin/keyecho" --poll) ;;
    1) runs=(--keys-file "$work/keys" "$bin/keyecho") ;;
    *)
      if [ -f "$work/gallery-keys" ]; then
        runs=(--drive "C=$work/C" --drive "D=$work/D" --keys-file "$work/gallery-keys"
              'C:\BIN\MOSAK.EXE')
      else
        runs=(--keys-file "$work/keys" "$bin/keyecho")
      fi
      ;;
  esac
  "$bin/palmtop" --headless --timeout 20 --screenshot "$work/end.pbm" "${runs[@]}" \
    >/dev/null 2>"$work/err" &
  launcher=$!
  program=$(child_of "$launcher")
  if [ -z "$program" ]; then
    echo "run $run: the launcher ended before its program could be killed" >&2
    failed=1
    wait "$launcher" || true
    continue
  fi
  # A moment anywhere in the first 300 ms of the script.
  sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  kill -KILL "$program" 2>/dev/null || true
  killed=$(micros)
  while ! ended "$launcher" && [ $(($(micros) - killed)) -lt 1000000 ]; do
    sleep 0.005
  done
  took=$((($(micros) - killed) / 1000))
  if ended "$launcher"; then
    status=0
    wait "$launcher" || status=$?
    if [ "$status" -ne 137 ]; then
      echo "run $run: the launcher ended with $status, not 137 ($(head -c 200 "$work/err"))" >&2
      failed=1
    fi
  else
    echo "run $run: the launcher still runs $took ms after its program was killed" >&2
    kill -KILL "$launcher" 2>/dev/null || true
    wait "$launcher" || true
    failed=1
  fi
  # The program had its own process group: nothing of it may be left.
  if kill -0 -- "-$program" 2>/dev/null; then
    echo "run $run: processes of group $program are left" >&2
    kill -KILL -- "-$program" 2>/dev/null || true
    failed=1
  fi
  [ $failed -ne 0 ] && break
done
elapsed=$((($(micros) - started) / 1000000))
if [ $failed -ne 0 ]; then
  echo "kill_loop: FAILED"
  exit 1
fi
echo "kill_loop: $count kills, every launcher ended with 137 within a second (${elapsed} s)"
