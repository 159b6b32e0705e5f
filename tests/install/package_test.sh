#!/usr/bin/env bash
# The Debian package: made with cpack, reviewed by lintian (any error fails;
# so does any hardening tag, as the package is built with Debian's hardening
# flags; the warnings left are listed with their reasons in the README),
# its maintainer and dependencies named, then unpacked with dpkg -x into a
# temporary root and the installed tree's check run there:
#   tests/install/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null)
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"

command -v lintian >/dev/null || fail "lintian is not installed (tools/install-deps.sh installs it)"
status=0
review=$(lintian --info --display-info --fail-on error "$deb" 2>&1) || status=$?
printf '%s\n' "$review" | grep -E '^[EWI]: ' || true
[ "$status" = 0 ] || fail "lintian found errors in $(basename "$deb")"
if printf '%s\n' "$review" | grep -q ': hardening-'; then
  fail "lintian finds a program built without Debian's hardening flags"
fi

maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$maintainer" = "The MOSAK project authors <mosak@example.org>" ] || fail "Maintainer: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg -x "$deb" "$scratch/root"
"$here/check_installed.sh" "$scratch/root/usr"
# The desktop's files and the manual pages, as the package installs them.
"$here/desktop_test.sh" "$scratch/root/usr"
"$here/man_test.sh" "$scratch/root/usr"
echo "package_test: $(basename "$deb") (Depends: $depends)"
