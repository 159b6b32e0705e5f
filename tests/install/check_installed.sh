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

for program in palmtop ico2icn icn2png icn-thumbnailer; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
  version=$("$prefix/bin/$program" --version 2>&1) || fail "$program --version failed"
  [[ $version == "$program "[0-9]* ]] || fail "$program --version says: $version"
  help=$("$prefix/bin/$program" --help 2>&1) || fail "$program --help failed"
  [[ $help == "usage: $program "* ]] || fail "$program --help says: ${help%%$'\n'*}"
done

# Every program stripped (`cmake --install --strip`, as the README says, and
# the package): no debug information, no compiler's notes.
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  sections=$(readelf -SW "$file" 2>/dev/null)
  [[ $sections != *" .debug_"* && $sections != *" .comment "* ]] ||
    fail "${file#"$prefix"/} is not stripped"
done < <(find "$prefix/bin" "$prefix/libexec/mosak" -type f -print0)

# The demo drives and nothing else: no build files, no empty folders.
demo=$prefix/share/mosak/demo
for entry in "$demo"/* "$demo"/.[!.]*; do
  [ -e "$entry" ] || continue
  [[ -d $entry && $(basename "$entry") == [A-Z] ]] || fail "share/mosak/demo holds ${entry#"$demo"/}"
done
stray=$(find "$demo" \( -name CMakeFiles -o -name '*.cmake' -o -name Makefile -o -name .made -o -empty \) -printf '%P ')
[ -z "$stray" ] || fail "share/mosak/demo holds $stray"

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

# The icon editor from the program drive D:, on an icon of the demo copy.
status=0
"$prefix/bin/palmtop" --demo --headless 'D:\BIN\ICN200LX.EXE' 'C:\ICONS\CALC.ICN' \
  >"$scratch/editor.out" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the demo's icon editor ended with $status: $(cat "$scratch/editor.out")"

# The batch tools on a demo icon.
mkdir -p "$scratch/out"
"$prefix/bin/ico2icn" "$prefix/share/mosak/demo/C/WINICONS/STAR.ICO" -o "$scratch/out" ||
  fail "ico2icn failed on a demo icon"
[ "$(stat -c %s "$scratch/out/STAR.ICN" 2>/dev/null)" = 200 ] || fail "ico2icn wrote no 200-byte STAR.ICN"
"$prefix/bin/icn2png" "$scratch/out/STAR.ICN" -o "$scratch/out" || fail "icn2png failed"
[ "$(head -c 8 "$scratch/out/STAR.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "icn2png wrote no PNG"

# Compressed as Debian compresses (gzip -9n): no file name, no time stamp.
gzipped_plainly() {
  gzip -t "$1" 2>/dev/null && [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 1f8b080000000000 ]
}

# The manual pages read as such, compressed; none left uncompressed.
for page in palmtop ico2icn icn2png; do
  file=$prefix/share/man/man1/$page.1.gz
  [ -f "$file" ] || { fail "no manual page $page(1)"; continue; }
  gzipped_plainly "$file" || fail "$page.1.gz is not compressed with gzip -9n"
  man -l -P cat "$file" 2>/dev/null | grep -q "^NAME" || fail "man -l $page.1.gz shows no NAME"
done
plain=$(find "$prefix/share/man" -type f ! -name '*.gz' -printf '%P ')
[ -z "$plain" ] || fail "manual pages not compressed: $plain"

docs=$prefix/share/doc/mosak
[ -f "$docs/README.md" ] || fail "README.md is not in share/doc/mosak"
gzipped_plainly "$docs/changelog.Debian.gz" || fail "no changelog.Debian.gz compressed with gzip -9n"
# The copyright file in Debian's machine-readable format, its licence the
# repository's LICENSE.
licence=$(cd "$(dirname "$0")/../.." && pwd)/LICENSE
if [ -f "$docs/copyright" ]; then
  head -n 1 "$docs/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$licence")" "$docs/copyright" ||
    fail "copyright does not name LICENSE's holders"
  body=$(sed -n '/^License: Expat$/,$p' "$docs/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
  [ "$body" = "$(sed -n '/^Permission is hereby granted/,$p' "$licence")" ] ||
    fail "copyright's licence text is not LICENSE's"
else
  fail "no copyright file in share/doc/mosak"
fi

after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the installed tree was written: $(diff <(echo "$before") <(echo "$after") | head -5)"

if [ "$failures" -gt 0 ]; then
  echo "check_installed: $failures failure(s) in $prefix" >&2
  exit 1
fi
echo "check_installed: $prefix runs the demo and the tools"
