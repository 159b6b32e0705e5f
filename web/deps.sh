#!/bin/sh
# Builds zlib and libpng for the web from Debian's source packages, with
# Debian's emcc, into OUT (the wasm build folder's deps/): include/ and lib/.
# apt runs with a private deb-src list and private state folders, so the
# machine's apt setup is left as it is. A finished OUT is kept.
set -eu
out=$1
[ -f "$out/lib/libpng.a" ] && [ -f "$out/lib/libz.a" ] && exit 0
work=$out/work
rm -rf "$work" && mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
  "$out/include" "$out/lib"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat > "$work/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
LIST
: > "$work/apt/status"
aptopts="-o Dir::Etc::SourceList=$work/apt/sources.list -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State=$work/apt -o Dir::State::Lists=$work/apt/lists -o Dir::State::status=$work/apt/status
  -o Dir::Cache=$work/apt/cache -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get -q $aptopts update >"$work/apt.log" 2>&1
cd "$work"
# shellcheck disable=SC2086
apt-get -q $aptopts source --download-only libpng1.6 zlib >>"$work/apt.log" 2>&1
for dsc in *.dsc; do dpkg-source -x --no-check "$dsc" >>"$work/apt.log" 2>&1; done
export NODE_PATH=/usr/share/nodejs
z=$(find . -maxdepth 1 -type d -name "zlib-*" | head -n1)/
for c in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr; do
  emcc -O2 -DNDEBUG -c "$z$c.c" -o "z-$c.o"
done
emar rcs "$out/lib/libz.a" z-*.o
cp "$z/zlib.h" "$z/zconf.h" "$out/include/"
p=$(find . -maxdepth 1 -type d -name "libpng1.6-*" | head -n1)/
cp "$p/scripts/pnglibconf.h.prebuilt" "$out/include/pnglibconf.h"
cp "$p/png.h" "$p/pngconf.h" "$out/include/"
for c in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
  pngwio pngwrite pngwtran pngwutil; do
  emcc -O2 -DNDEBUG -DPNG_ARM_NEON_OPT=0 -I"$out/include" -c "$p$c.c" -o "png-$c.o"
done
emar rcs "$out/lib/libpng.a" png-*.o
cd / && rm -rf "$work"
