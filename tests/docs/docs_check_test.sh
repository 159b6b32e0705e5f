#!/usr/bin/env bash
# tools/docs_examples.py catches a broken example: a page whose lines build on
# each other passes; with one line broken (the folder the next lines write
# into never made, as the rose example once was) it fails, naming the page's
# line, the line and its output, and runs nothing after it; a file the page
# never told the reader to make is not there; a skip marker must say why.
#   tests/docs/docs_check_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../tools/docs_examples.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DOCS_TEST_AFTER="$work/after"
fail() { echo "docs check test: $*" >&2; exit 1; }

# Runs the check on one page; its status in $status, its output in $out.
run() {
  rm -f "$DOCS_TEST_AFTER"
  status=0
  out=$("$check" "$build" "$1" 2>&1) || status=$?
}

run "$here/example-page.md"
[ "$status" = 0 ] || fail "the good page failed ($status):"$'\n'"$out"
[ -e "$DOCS_TEST_AFTER" ] || fail "the good page's last line did not run"
case "$out" in *"6 command lines in 1 pages, 1 blocks skipped"*) ;;
  *) fail "the good page was not run line by line:"$'\n'"$out" ;; esac

grep -v '^    mkdir rose$' "$here/example-page.md" > "$work/no-mkdir.md"
run "$work/no-mkdir.md"
[ "$status" = 1 ] || fail "the page without mkdir gave $status:"$'\n'"$out"
case "$out" in *"no-mkdir.md:6: ended with status 1:"*"ico2icn -o - build/default"*"rose/STAR.ICN: No such file or directory"*) ;;
  *) fail "the failure does not name the line and its output:"$'\n'"$out" ;; esac
[ ! -e "$DOCS_TEST_AFTER" ] || fail "lines after the failing one ran"

# The scratch folder holds the build and nothing the page did not make.
printf '%s\n\n    %s\n' "# A page" 'ls build/default/bin/ico2icn && ! ls icons winicons 2>/dev/null' \
  > "$work/only-build.md"
run "$work/only-build.md"
[ "$status" = 0 ] || fail "the scratch folder holds more than the build:"$'\n'"$out"

sed 's/skip (the synopsis)/skip/' "$here/example-page.md" > "$work/no-reason.md"
run "$work/no-reason.md"
[ "$status" = 1 ] || fail "a marker without a reason gave $status"
case "$out" in *"no-reason.md:21: the marker before this block must be"*) ;;
  *) fail "the marker without a reason was not named:"$'\n'"$out" ;; esac
echo "docs check test: passed"
