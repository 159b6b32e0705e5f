#!/usr/bin/env bash
# Builds the "fuzz" preset and runs every fuzz target on its seed corpus for
# a fixed number of runs, two at a time (a few minutes on two cores). Exits
# non-zero when a target finds anything: a crash, a sanitizer report, a leak,
# a timeout. New inputs go to a scratch corpus, never into fuzz/corpus.
#
#   fuzz/run.sh [--build DIR] [--scale K]   (K multiplies every run count)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
scale=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) echo "usage: fuzz/run.sh [--build DIR] [--scale K]" >&2; exit 2 ;;
  esac
done

# Runs per target, set so that each takes well under a minute on one core.
declare -A runs=(
  [icn]=300000 [ico]=300000 [keyscript]=300000 [config]=100000
  [setup]=30000 [scan]=20000 [putimage]=60000 [query]=20000
)

if [ "$build" = build/fuzz ]; then
  cmake --preset fuzz >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DMOSAK_FUZZ=ON -DMOSAK_TESTS=OFF -DMOSAK_BENCH=OFF \
    -DMOSAK_WINDOW=OFF >/dev/null
fi
targets=()
for name in "${!runs[@]}"; do targets+=("fuzz_$name"); done
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

# Called by name from xargs below, which shellcheck cannot follow.
# shellcheck disable=SC2317
run_one() {
  local name=$1 count=$2 len=4096
  # The scan cuts IconPath at 511 characters; longer inputs only slow it.
  [ "$name" = scan ] && len=600
  # Multi-image icons and pictures run to a few kilobytes.
  [ "$name" = ico ] && len=16384
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  if "$build/bin/fuzz_$name" -runs="$count" -max_len="$len" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$name/found/" "$work/$name/corpus" "fuzz/corpus/$name" \
      >"$work/$name/log" 2>&1; then
    echo "fuzz_$name: $(grep -a '^Done' "$work/$name/log")"
  else
    echo "fuzz_$name: FOUND SOMETHING"
    tail -n 60 "$work/$name/log"
    for f in "$work/$name/found/"*; do
      [ -e "$f" ] && { echo "input $(basename "$f") (base64):"; base64 -w0 "$f"; echo; }
    done
    return 1
  fi
}
export -f run_one
export build work

failed=0
# The single-quoted script is expanded by the inner bash.
# shellcheck disable=SC2016
for name in "${!runs[@]}"; do
  echo "$name $((runs[$name] * scale))"
done | xargs -P 2 -n 2 bash -c 'run_one "$0" "$1"' || failed=1
exit $failed
