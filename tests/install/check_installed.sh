#!/usr/bin/env bash
# Runs what a user runs first from an installed tree, never from the build:
#   tests/install/check_installed.sh PREFIX
# PREFIX holds bin/, libexec/, share/ as `cmake --install` or the Debian
# package (unpacked with dpkg -x, PREFIX = ROOT/usr) leaves them. Writes only
# inside a temporary folder, which stands in for the user's home.
set -euo pipefail
prefix=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_DATA_HOME"
failures=0
fail() {
  echo "check_installed: $*" >&2
  failures=$((failures + 1))
}

# Nothing under the prefix may change: the demo runs on the user's copy.
before=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)

for program in palmtop ico2icn icn2png; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
  version=$("$prefix/bin/$program" --version 2>&1) || fail "$program --version failed"
  [[ $version == "$program "[0-9]* ]] || fail "$program --version says: $version"
done

# The demo, headless: one key, then the key script runs out (124).
status=0
"$prefix/bin/palmtop" --demo --headless --keys 'RIGHT' --screenshot "$scratch/demo.png" \
  >"$scratch/demo.out" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "palmtop --demo ended with $status: $(cat "$scratch/demo.out")"
[ -s "$scratch/demo.png" ] || fail "palmtop --demo wrote no screenshot"
[ -f "$XDG_DATA_HOME/mosak/demo/C/BIN/MOSAK.CFG" ] ||
  fail "the demo copy is not in \$XDG_DATA_HOME/mosak/demo"
ls "$XDG_DATA_HOME"/mosak/demo/C/ICONS/*.ICN >/dev/null 2>&1 || fail "the demo copy has no icons"
[ -z "$(find "$XDG_DATA_HOME/mosak/demo" -name '*.EXE')" ] || fail "the demo copy holds programs"

# The gallery on a folder of the user's own, its settings in XDG_CONFIG_HOME.
mkdir -p "$scratch/my icons"
cp "$prefix/share/mosak/demo/C/ICONS/ANCHOR.ICN" "$scratch/my icons/"
status=0
XDG_CONFIG_HOME=$scratch/config "$prefix/bin/palmtop" --headless --keys '' --gallery \
  "$scratch/my icons" >"$scratch/gallery.out" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "palmtop --gallery ended with $status: $(cat "$scratch/gallery.out")"
[ -f "$scratch/config/mosak/BIN/MOSAK.CFG" ] || fail "palmtop --gallery made no settings"

# The batch tools on a demo icon.
mkdir -p "$scratch/out"
"$prefix/bin/ico2icn" "$prefix/share/mosak/demo/C/WINICONS/STAR.ICO" -o "$scratch/out" ||
  fail "ico2icn failed on a demo icon"
[ "$(stat -c %s "$scratch/out/STAR.ICN" 2>/dev/null)" = 200 ] || fail "ico2icn wrote no 200-byte STAR.ICN"
"$prefix/bin/icn2png" "$scratch/out/STAR.ICN" -o "$scratch/out" || fail "icn2png failed"
[ "$(head -c 8 "$scratch/out/STAR.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "icn2png wrote no PNG"

# The manual pages read as such.
for page in palmtop ico2icn icn2png; do
  file=$prefix/share/man/man1/$page.1
  [ -f "$file" ] || { fail "no manual page $page(1)"; continue; }
  man -l -P cat "$file" 2>/dev/null | grep -q "^NAME" || fail "man -l $page.1 shows no NAME"
done
[ -f "$prefix/share/doc/mosak/README.md" ] || fail "README.md is not in share/doc/mosak"

after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the installed tree was written: $(diff <(echo "$before") <(echo "$after") | head -5)"

if [ "$failures" -gt 0 ]; then
  echo "check_installed: $failures failure(s) in $prefix" >&2
  exit 1
fi
echo "check_installed: $prefix runs the demo and the tools"
