#!/usr/bin/env bash
# `cmake --install --strip`, as the README says, into a temporary prefix, then
# the installed tree's check:
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
"$here/check_installed.sh" "$prefix"
