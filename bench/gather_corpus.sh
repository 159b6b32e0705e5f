#!/usr/bin/env bash
# Gathers real icons and pictures from Debian's packages for
# bench/look_quality.py: each package is downloaded and unpacked into a cache
# folder (nothing is installed), then a fixed sample of its ICO, BMP and PNG
# files is linked under CACHE/corpus/FAMILY/.
#   bench/gather_corpus.sh [CACHE] [PER_FAMILY]
# CACHE defaults to ~/.cache/mosak-corpus, PER_FAMILY to 60.
set -euo pipefail
cache=${1:-$HOME/.cache/mosak-corpus}
per=${2:-60}
# family=package...: the families the quality table has rows for.
families=(
  "oxygen=oxygen-icon-theme"
  "gnome-colors=gnome-colors-common"
  "pidgin=pidgin-data"
  "gimp=gimp-data"
  "wine=libwine"
  "idle=idle-python3.11"
  "adwaita=adwaita-icon-theme"
  "wx=wx3.2-examples"
  "photos=gnome-backgrounds desktop-base"
)
mkdir -p "$cache/debs" "$cache/root" "$cache/corpus"
for entry in "${families[@]}"; do
  family=${entry%%=*}
  for package in ${entry#*=}; do
    if ! ls "$cache/debs/${package}"_*.deb >/dev/null 2>&1; then
      (cd "$cache/debs" && apt-get download -q "$package" >/dev/null)
    fi
    if [ ! -d "$cache/root/$package" ]; then
      mkdir -p "$cache/root/$package"
      dpkg -x "$cache/debs/${package}"_*.deb "$cache/root/$package"
    fi
  done
  rm -rf "${cache:?}/corpus/$family"
  mkdir -p "$cache/corpus/$family"
  # Every file of the kinds read, in a fixed order; an even sample of them.
  # Wine's icons are resources of its programs (icotool's wrestool takes
  # them out); photos that come as WebP or JPEG become PNG files.
  list=$(mktemp)
  for package in ${entry#*=}; do
    root="$cache/root/$package"
    if [ "$family" = wine ] && [ ! -d "$root.icons" ]; then
      mkdir -p "$root.icons"
      find "$root" -type f -name '*.exe' | LC_ALL=C sort | while IFS= read -r exe; do
        wrestool -x -t14 -o "$root.icons" "$exe" 2>/dev/null || true
      done
    fi
    if [ "$family" = photos ] && [ ! -d "$root.png" ]; then
      mkdir -p "$root.png"
      find "$root" -type f \( -iname '*.webp' -o -iname '*.jpg' \) | LC_ALL=C sort |
        while IFS= read -r photo; do
          base=$(basename "$photo")
          convert "$photo" -resize '1920x1080>' "$root.png/${base%.*}.png"
        done
    fi
    for tree in "$root" "$root.icons" "$root.png"; do
      [ -d "$tree" ] || continue
      find "$tree" -type f \( -iname '*.ico' -o -iname '*.bmp' -o -iname '*.png' \) -size +0
    done
  done | LC_ALL=C sort >"$list"
  total=$(wc -l <"$list")
  step=$(((total + per - 1) / per))
  [ "$step" -ge 1 ] || step=1
  n=0
  while IFS= read -r file; do
    if [ $((n % step)) -eq 0 ]; then
      ext=${file##*.}
      ln -sf "$file" "$cache/corpus/$family/$(printf '%04d' "$n").${ext,,}"
    fi
    n=$((n + 1))
  done <"$list"
  rm -f "$list"
  echo "$family: $(find "$cache/corpus/$family" -type l | wc -l) of $total files"
done
echo "corpus: $cache/corpus"
