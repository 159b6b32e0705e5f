#!/usr/bin/env bash
# Installs the Debian packages that the build, every test and CI need: the one
# list of them (.ci/run and the README's commands call this script). Installs
# only what dpkg does not already hold, so a second run does nothing and asks
# for nothing; runs apt-get through sudo when not root.
#
#   tools/install-deps.sh          install what is missing
#   tools/install-deps.sh --list   print the list, one package a line
#
# A new need: add its package to the group it serves, one a line.
set -euo pipefail

packages=(
  # The build: compiler, CMake and Ninja, the libraries.
  cmake
  ninja-build
  g++
  pkg-config
  libpng-dev
  libdeflate-dev
  zlib1g-dev
  libsdl2-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  python3

  # The window tests: a virtual X display, keys typed into it, its screenshots.
  xvfb
  xauth
  xdotool
  x11-utils
  imagemagick
  # The window's screenshot key finds the pictures folder with xdg-user-dir.
  xdg-user-dirs

  # The icon cross-checks against tools no one here wrote.
  icoutils
  netpbm

  # The install and package checks: the manual pages, the Debian package and
  # its review.
  man-db
  mandoc
  groff-base
  dpkg-dev
  file
  lintian

  # The desktop's checks: the entries', metainfo's and MIME type's own
  # validators and xdg-utils with both of its ways to ask for a file's type.
  desktop-file-utils
  appstream
  shared-mime-info
  xdg-utils
  libfile-mimeinfo-perl
  libglib2.0-bin

  # The benchmarks: bench/look_quality.py's and bench/look_sheets.py's arrays.
  python3-numpy

  # The web page (tests/web/run.sh): Debian's Emscripten, and the browser and
  # Node its checks run in (npm too, where the nodejs package lacks it).
  emscripten
  chromium
  nodejs

  # CI: the lint, the sanitizer and fuzz builds (clang with its runtime).
  clang-format
  shellcheck
  clang
  libclang-rt-14-dev
)

# Debian's nodejs comes without npm, which is a package of its own there;
# other builds of nodejs (NodeSource's) bring npm along and conflict with it.
command -v npm >/dev/null 2>&1 || packages+=(npm)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these packages are missing and sudo is not there to install them:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
