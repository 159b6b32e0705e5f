#!/usr/bin/env bash
# The Debian package: made with cpack, unpacked with dpkg -x into a temporary
# root, its dependencies named, and the installed tree's check run there:
#   tests/install/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null)
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || { echo "package_test: cpack made no .deb" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng; do
  [[ $depends == *"$library"* ]] || { echo "package_test: Depends lacks $library: $depends" >&2; exit 1; }
done
dpkg -x "$deb" "$scratch/root"
"$here/check_installed.sh" "$scratch/root/usr"
echo "package_test: $(basename "$deb") (Depends: $depends)"
