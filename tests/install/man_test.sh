#!/usr/bin/env bash
# The manual pages of an installed tree:
#   tests/install/man_test.sh BUILD_DIR   (installs into a temporary prefix)
#   tests/install/man_test.sh PREFIX      (a tree already installed)
# Each page, installed compressed, formats without a warning under man,
# mandoc -Tlint and groff -ww, has the sections a reader looks for, and names every option of
# its program's --help.
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -f "$1/CMakeCache.txt" ]; then
  prefix=$scratch/prefix
  cmake --install "$1" --prefix "$prefix" >/dev/null
else
  prefix=$(cd "$1" && pwd)
fi
export HOME=$scratch MANWIDTH=80
failures=0
fail() {
  echo "man_test: $*" >&2
  failures=$((failures + 1))
}

for program in palmtop ico2icn icn2png icn-thumbnailer; do
  page=$prefix/share/man/man1/$program.1.gz
  [ -f "$page" ] || { fail "no manual page $program(1)"; continue; }
  zcat "$page" >"$scratch/page.1"
  out=$(mandoc -Tlint "$scratch/page.1" 2>&1) || true
  [ -z "$out" ] || fail "mandoc -Tlint $program.1: $out"
  out=$(groff -ww -z -man "$scratch/page.1" 2>&1) || true
  [ -z "$out" ] || fail "groff -ww $program.1: $out"
  text=$(man -l -P cat "$page" 2>"$scratch/man.err") || fail "man -l $program.1 failed"
  [ ! -s "$scratch/man.err" ] || fail "man -l $program.1: $(cat "$scratch/man.err")"
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO")
  [ "$program" = palmtop ] && sections+=(KEYS)
  for section in "${sections[@]}"; do
    grep -qx "$section" <<<"$text" || fail "$program(1) has no $section"
  done
  grep -q "mosak $("$prefix/bin/$program" --version | cut -d' ' -f2)" <<<"$text" ||
    fail "$program(1) does not carry the programs' version"
  # Every option the program lists, in its page's OPTIONS.
  options=$(sed -n '/^OPTIONS$/,/^[A-Z][A-Z ]*$/p' <<<"$text" | sed -n '2,$p' | sed '$d')
  # (Options are what the usage lines show and what begins a line of the
  # table, up to the gap before its meaning.)
  listed=$("$prefix/bin/$program" --help |
    sed -nE -e '/^(usage:| {6,}\[)/p' -e 's/^ +(-[^ ].*)/\1/p' | sed -E 's/  .*//')
  while read -r option; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$options" ||
      fail "$program(1)'s OPTIONS lack $option of --help"
  done < <(grep -oE -- '(^|[ [(|,])--?[a-z][a-z-]*' <<<"$listed" |
    grep -oE -- '--?[a-z][a-z-]*' | sort -u)
done
zgrep -q 'F11' "$prefix/share/man/man1/palmtop.1.gz" || fail "palmtop(1) does not say how to open the menu"

if [ "$failures" -gt 0 ]; then
  echo "man_test: $failures failure(s) in $prefix" >&2
  exit 1
fi
echo "man_test: the manual pages of $prefix read cleanly"
