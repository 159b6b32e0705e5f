#!/usr/bin/env bash
# The desktop's files of an installed tree, used as a desktop uses them:
#   tests/install/desktop_test.sh BUILD_DIR   (installs into a temporary prefix)
#   tests/install/desktop_test.sh PREFIX      (a tree already installed)
# The menu entries and the metainfo pass their validators; the icon theme has
# each size; under a temporary XDG_DATA_HOME and XDG_CONFIG_HOME the type of
# palmtop icons is found by name and by content, xdg-open hands an .ICN to
# LOOKSEE, and the thumbnailer's Exec line, run as a file manager runs it,
# draws the icon. Nothing outside the temporary folder is written.
set -euo pipefail
trap 'echo "desktop_test: line $LINENO failed: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -f "$1/CMakeCache.txt" ]; then
  prefix=$scratch/prefix
  cmake --install "$1" --prefix "$prefix" >/dev/null
else
  prefix=$(cd "$1" && pwd)
fi
share=$prefix/share
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_DATA_DIRS=/usr/share
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p "$HOME" "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
failures=0
fail() {
  echo "desktop_test: $*" >&2
  failures=$((failures + 1))
}
id=org.mosak.Mosak
type=image/x-hp-palmtop-icon

# Validators: silent on success, each finding a line.
for entry in $id.desktop org.mosak.Looksee.desktop; do
  out=$(desktop-file-validate "$share/applications/$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
done
grep -qx "MimeType=$type;image/vnd.microsoft.icon;" "$share/applications/org.mosak.Looksee.desktop" ||
  fail "LOOKSEE's entry does not handle .ICN and .ICO"
out=$(appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
# The tree as a whole: the metainfo's desktop entry and icon are there.
mkdir -p "$scratch/root"
ln -s "$prefix" "$scratch/root/usr"
out=$(appstreamcli validate-tree --no-net "$scratch/root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q "<release version=\"$("$prefix/bin/palmtop" --version | cut -d' ' -f2)\"" \
  "$share/metainfo/$id.metainfo.xml" || fail "the metainfo's release is not the programs' version"

# The icon theme: a square PNG of each size, with the drawing's ink, and an SVG.
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || { fail "no ${size}x${size} icon"; continue; }
  python3 "$here/png_pixels.py" "$png" >"$scratch/pixels" || { fail "$png is not a PNG"; continue; }
  [ "$(head -1 "$scratch/pixels")" = "$size $size" ] || fail "$png is $(head -1 "$scratch/pixels")"
  grep -q '^48 56 16 255$' "$scratch/pixels" || fail "$png has no pixel of the palmtop's ink"
  grep -q ' 0$' "$scratch/pixels" || fail "$png has no transparent pixel around the drawing"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" 2>/dev/null || fail "no scalable icon"

# The type of palmtop icons, by name in any case and by the 8-byte header.
cp "$share/mime/packages/mosak.xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"
icon=$(find "$share/mosak/demo" -name '*.ICN' | sort | sed -n 1p)
mkdir -p "$scratch/icons"
cp "$icon" "$scratch/icons/X.ICN"
cp "$icon" "$scratch/icons/lower.icn"
cp "$icon" "$scratch/icons/headed.bin"
printf 'not an icon' >"$scratch/icons/other.bin"
# Each of xdg-mime's ways to ask: the plain one (mimetype) and GNOME's (gio).
for desktop in "" GNOME; do
  for file in X.ICN lower.icn headed.bin; do
    got=$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query filetype "$scratch/icons/$file" 2>&1) || true
    [ "$got" = "$type" ] || fail "xdg-mime query filetype $file (desktop '${desktop:-none}') says: $got"
  done
  got=$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query filetype "$scratch/icons/other.bin" 2>&1) || true
  [ "$got" != "$type" ] || fail "a file without the header is taken for a palmtop icon"
done

# xdg-open: LOOKSEE's entry as the default for the type opens the file in
# `palmtop --looksee`; a stand-in palmtop on PATH says what it was given.
# xdg-open uses the desktop's entries only when a display is named: the
# stand-in never opens it.
cp "$share/applications/"*.desktop "$XDG_DATA_HOME/applications/"
xdg-mime default org.mosak.Looksee.desktop "$type"
got=$(xdg-mime query default "$type")
[ "$got" = org.mosak.Looksee.desktop ] || fail "xdg-mime query default $type says: $got"
mkdir -p "$scratch/stub"
cat >"$scratch/stub/palmtop" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$scratch/opened"
STUB
chmod +x "$scratch/stub/palmtop"
DISPLAY=:mosak-test PATH=$scratch/stub:$PATH xdg-open "$scratch/icons/X.ICN" >"$scratch/open.out" 2>&1 ||
  fail "xdg-open X.ICN failed: $(cat "$scratch/open.out")"
for _ in $(seq 50); do [ -s "$scratch/opened" ] && break; sleep 0.1; done
[ "$(cat "$scratch/opened" 2>/dev/null)" = "$(printf -- '--looksee\n%s' "$scratch/icons/X.ICN")" ] ||
  fail "xdg-open X.ICN ran palmtop with: $(cat "$scratch/opened" 2>/dev/null)"

# The thumbnailer, as a file manager runs it: the entry's Exec line with %i,
# %o and %s put in, the installed programs on PATH.
thumbnailer=$share/thumbnailers/mosak.thumbnailer
grep -qx "MimeType=$type;" "$thumbnailer" || fail "the thumbnailer is not for $type"
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
for size in 88 256 16; do
  out=$scratch/thumb-$size.png
  line=${exec_line//%i/\'$scratch/icons/X.ICN\'}
  line=${line//%o/\'$out\'}
  line=${line//%s/$size}
  PATH=$prefix/bin:$PATH sh -c "$line" || { fail "the thumbnailer failed at $size: $line"; continue; }
  python3 "$here/png_pixels.py" "$out" >"$scratch/thumb-$size" || { fail "no PNG at $size"; continue; }
  # Each icon pixel's centre: black or white as in the icon, opaque.
  python3 - "$icon" "$scratch/thumb-$size" "$size" <<'PY' || fail "thumbnail at $size is not the icon"
import sys
icon = open(sys.argv[1], "rb").read()
lines = open(sys.argv[2]).read().split("\n")
size = int(sys.argv[3])
width, height = map(int, lines[0].split())
expected_height = round(size * 32 / 44)
if (width, height) != (size, expected_height):
    sys.exit(f"thumbnail is {width}x{height}, not {size}x{expected_height}")
if size < 44:
    sys.exit(0)
for y in range(32):
    for x in range(44):
        black = icon[8 + 6 * y + x // 8] >> (7 - x % 8) & 1
        ox, oy = int((x + 0.5) * width / 44), int((y + 0.5) * height / 32)
        got = lines[1 + oy * width + ox]
        want = "0 0 0 255" if black else "255 255 255 255"
        if got != want:
            sys.exit(f"icon pixel {x},{y} is {got} at {ox},{oy}, not {want}")
PY
done
out=$(PATH=$prefix/bin:$PATH icn-thumbnailer "$scratch/icons/other.bin" "$scratch/no.png" 64 2>&1) &&
  fail "the thumbnailer took a file that is no icon"
[ ! -e "$scratch/no.png" ] || fail "the thumbnailer wrote a picture of a file that is no icon"

if [ "$failures" -gt 0 ]; then
  echo "desktop_test: $failures failure(s) in $prefix" >&2
  exit 1
fi
echo "desktop_test: $prefix's desktop files work"
