#!/bin/sh
# The web page's build and checks, for CI. Installs nothing: it needs
# Debian's emscripten, chromium, nodejs and npm, python3, and the native
# build of the default preset (made here when missing) for the native side.
#   tests/web/run.sh [--seeds N-M] [--bench]
set -eu
cd "$(dirname "$0")/../.."
seeds=1-40
bench=0
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) seeds=$2; shift 2 ;;
    --bench) bench=1; shift ;;
    *) echo "usage: tests/web/run.sh [--seeds N-M] [--bench]" >&2; exit 2 ;;
  esac
done
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm
if [ ! -x build/default/bin/palmtop ] || [ ! -d build/default/demo/C ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target palmtop mosak looksee icnedit icnsaver ico2icn demo_drive
fi
(cd tests/web && npm ci --no-audit --no-fund --silent)
# The checks write only into temporary folders: the browser's home too.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache"
python3 tests/web/compare.py --native build/default --site build/wasm/site --seeds "$seeds"
node tests/web/browser_test.js --native build/default --site build/wasm/site
if [ "$bench" = 1 ]; then
  node tests/web/bench.js --site build/wasm/site
fi
