#!/usr/bin/env bash
# The project's lint, as CI runs it: every C++ file as clang-format leaves it,
# every shell script clean under shellcheck. Stops at the first finding and
# says how to mend it. The compiler's extra warnings are checked by the build
# itself (the presets turn warnings into errors). The layers are checked against
# the table of docs/architecture.md.
#
#   tools/lint.sh          check the tracked files
#   tools/lint.sh --fix    reformat the C++ files in place, then check
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
[ "${1:-}" = --fix ] && fix=1

need() {
  command -v "$1" >/dev/null 2>&1 && return
  echo "lint: $1 is not installed (Debian: apt-get install $2)" >&2
  exit 2
}
need clang-format clang-format
need shellcheck shellcheck

mapfile -t cxx < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
# Shell scripts: by suffix, and any tracked file whose first line names a shell.
mapfile -t shells < <(git ls-files | while read -r f; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sh) echo "$f" ;;
    *.*) ;;
    *) head -c 64 "$f" 2>/dev/null | head -n 1 | grep -qE '^#!.*\b(ba)?sh\b' && echo "$f" ;;
  esac
done)

if [ $fix = 1 ]; then
  clang-format -i "${cxx[@]}"
fi

if ! out=$(clang-format --dry-run --Werror "${cxx[@]}" 2>&1); then
  first=$(printf '%s\n' "$out" | grep -m1 -oE '^[^:]+' || true)
  echo "lint: $first is not formatted as .clang-format says:" >&2
  printf '%s\n' "$out" | head -n 12 >&2
  echo "mend: clang-format -i $first   (or tools/lint.sh --fix)" >&2
  exit 1
fi

for f in "${shells[@]}"; do
  if ! out=$(shellcheck -x -f gcc "$f" 2>&1); then
    echo "lint: shellcheck finds in $f:" >&2
    printf '%s\n' "$out" | head -n 12 >&2
    echo "mend: change the script as each line says (https://www.shellcheck.net/wiki/SCnnnn" \
      "explains each code), or disable one check on its line with a reason" >&2
    exit 1
  fi
done

# The layers of docs/architecture.md: no include from above or beside.
if ! out=$(python3 tools/check_layers.py 2>&1); then
  printf '%s\n' "$out" | head -n 12 >&2
  echo "mend: include only the layers that docs/architecture.md lets this layer use, or move" \
    "the code to the layer it belongs to (and the table with it)" >&2
  exit 1
fi

echo "lint: ${#cxx[@]} C++ files formatted, ${#shells[@]} shell scripts clean, layers kept"
