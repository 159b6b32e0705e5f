#!/usr/bin/env bash
# The quick PNG reader against libpng's on every PNG of the real corpus: each
# PNG picture and each PNG image inside an icon or cursor file is read by
# both, and the pixels compared byte for byte.
#
#   bench/ico2icn_png_paths.sh [BUILD_DIR] [CACHE]
#
# CACHE is what bench/gather_corpus.sh unpacked (default ~/.cache/mosak-corpus).
# Prints the counts; lists any file that differs and exits 1 then.
set -euo pipefail

build=${1:-build/default}
cache=${2:-$HOME/.cache/mosak-corpus}
compare=$build/bin/ico2icn_png_paths
[ -x "$compare" ] || { echo "no $compare: build the ico2icn_png_paths target first" >&2; exit 1; }
[ -d "$cache/root" ] || { echo "no $cache/root: run bench/gather_corpus.sh first" >&2; exit 1; }

find "$cache/root" -type f \( -iname '*.png' -o -iname '*.ico' -o -iname '*.cur' \) -size +0 |
  LC_ALL=C sort | "$compare"
