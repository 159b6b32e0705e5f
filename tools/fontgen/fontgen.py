#!/usr/bin/env python3
"""Makes the virtual palmtop's three fonts (8x8, 10x11, 16x12 cells, code page
437 from 20h to FFh) from Debian's console VGA fonts and writes them as C++.

    python3 tools/fontgen/fontgen.py [--out palmtop/fonts/font_data.cpp]
                                     [--preview DIR]

How each font is made (see README.md):
  8x8    Uni2-VGA8 as it is, but for the characters in DRAWN_8.
  16x12  Uni2-VGA14 cut to 12 rows (the "8x12 base"), every column doubled.
  10x11  the 8x12 base with one more row taken out of the x-height band,
         set one column in from the left of the 10-wide cell.
Box drawing, shades and blocks are generated for each cell so that they fill
it exactly and join their neighbours; the few characters the sources lack or
draw wrongly are drawn here.
"""

import argparse
import os
import sys
import unicodedata

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from psf import read_psf  # noqa: E402

CONSOLE_FONTS = "/usr/share/consolefonts"
VGA8 = "Uni2-VGA8.psf.gz"
VGA14 = "Uni2-VGA14.psf.gz"
FIRST, LAST = 0x20, 0xFF


def unicode_of(code):
    """The character code page 437 shows for `code` (7Fh is the house)."""
    return "\u2302" if code == 0x7F else bytes([code]).decode("cp437")


def blank(width, height):
    return [[0] * width for _ in range(height)]


def art(lines, width, height):
    """A glyph from rows of '#' and '.'; missing rows are blank."""
    g = blank(width, height)
    for y, line in enumerate(lines):
        for x, ch in enumerate(line):
            if ch == "#":
                g[y][x] = 1
    return g


def ink_rows(g):
    return [y for y, row in enumerate(g) if any(row)]


# ---------------------------------------------------------------------------
# Characters drawn here, in the sources' style (2-pixel stems).

# Uni2-VGA8 lacks these, maps them to glyphs of other characters (the Greek
# letters: its alpha is a sharp s, its gamma a box-drawing tee) or draws them
# oddly (superscript n). Capitals on rows 0-6, small letters on rows 2-6.
DRAWN_8 = {
    "\u03b1": ["", "", ".###.##.", "##.###..", "##..##..", "##.###..", ".###.##."],
    "\u0393": ["#######.", ".##...#.", ".##.....", ".##.....", ".##.....", ".##.....", "####...."],
    "\u03c0": ["", "", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##.."],
    "\u03a3": ["#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######."],
    "\u03c3": ["", "", ".######.", "##.##...", "##.##...", "##.##...", ".###...."],
    "\u03c4": ["", "", ".###.##.", "##.###..", "...##...", "...##...", "...###.."],
    "\u03a6": [".######.", "...##...", ".######.", "##.##.##", ".######.", "...##...", ".######."],
    "\u0398": ["..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###..."],
    "\u03a9": ["..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###."],
    "\u03b4": ["..####..", ".##.....", "..##....", ".#####..", "##..##..", "##..##..", ".####..."],
    "\u03c6": [".....##.", "....##..", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....",
                "##......"],
    "\u03b5": ["", "", "..####..", ".##.....", ".####...", ".##.....", "..####.."],
    "\u20a7": ["####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##.....#"],
    "\u221e": ["", "", ".##.##..", "#..#..#.", "#..#..#.", ".##.##.."],
    "\u2229": [".####...", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "##..##.."],
    "\u2261": ["", "#######.", "", "#######.", "", "#######."],
    "\u207f": ["##.##...", ".##.##..", ".##.##..", ".##.##.."],
}

# Uni2-VGA14 lacks these. Drawn in its 14-row cell (capitals on rows 2-11)
# so that they are cut down like the rest.
DRAWN_14 = {
    "\u20a7": [
        "",
        "",
        "####....",
        "##.##...",
        "##.##...",
        "##.##.#.",
        "####.###",
        "##....#.",
        "##....#.",
        "##....#.",
        "##....#.",
        "##.....#",
    ],
    "\u221e": ["", "", "", "", "", ".##.##..", "#..#..#.", "#..#..#.", "#..#..#.", ".##.##.."],
    "\u2229": ["", "", "", "", "..###...", ".##.##..", "##...##.", "##...##.", "##...##.",
               "##...##.", "##...##.", "##...##."],
    "\u2261": ["", "", "", "", ".######.", "", "", ".######.", "", "", ".######."],
    "\u207f": ["", "", "", "##.##...", ".##.##..", ".##.##..", ".##.##..", ".##.##.."],
}


# Where taking a row out of the 12-row glyph spoils it.
DRAWN_11 = {
    "\u2261": ["", "", ".######.", "", ".######.", "", ".######."],
}


def reversed_not(font):
    """7-pixel-wide mirror of the source's not sign (AAh) for AAh's twin A9h."""
    g = [row[:] for row in font.get(ord("\u00ac"))]
    return [row[6::-1] + row[7:] for row in g]


def source_glyph(font, drawn, ch):
    if ch == "\u2310":
        return reversed_not(font)
    if ch == "\u00a0":
        return blank(font.width, font.height)
    if ch in drawn:
        return art(drawn[ch], font.width, font.height)
    return font.get(ord(ch))


# ---------------------------------------------------------------------------
# Box drawing, shades and blocks, generated for each cell.

# Code page 437 box drawing: (up, down, left, right), 0 none, 1 single, 2 double.
BOX = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0),
    0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0),
    0xBB: (0, 2, 2, 0), 0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1),
    0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2),
    0xC7: (2, 2, 0, 1), 0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2),
    0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1),
    0xD3: (2, 0, 0, 1), 0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}


class Geometry:
    """Where a cell's lines run. Vertical strokes are `stem` columns wide (as
    the glyphs' stems), horizontal ones a single row; a double line is two
    strokes with a gap between."""

    def __init__(self, width, height, stem, row):
        self.width, self.height = width, height
        left = (width - stem) // 2
        self.single_cols = (left, left + stem - 1)
        self.double_cols = ((left - stem, left - 1), (left + stem, left + 2 * stem - 1))
        self.single_rows = (row, row)
        self.double_rows = ((row - 1, row - 1), (row + 1, row + 1))


def box(geo, arms):
    w, h = geo.width, geo.height
    up, down, left, right = arms
    g = blank(w, h)
    vstyle, hstyle = max(up, down), max(left, right)

    def band(style, single, double):
        # (first, last) of the strokes together, and of the gap between them.
        if style == 1:
            return single, None
        if style == 2:
            return (double[0][0], double[1][1]), (double[0][1] + 1, double[1][0] - 1)
        return None, None

    vband, vgap = band(vstyle, geo.single_cols, geo.double_cols)
    hband, hgap = band(hstyle, geo.single_rows, geo.double_rows)

    def fill(x0, x1, y0, y1, value=1):
        for y in range(max(y0, 0), min(y1, h - 1) + 1):
            for x in range(max(x0, 0), min(x1, w - 1) + 1):
                g[y][x] = value

    # Each arm runs from its edge across the other axis' band, so that corners
    # close; a double arm is filled solid and its gap cleared afterwards.
    far_top, far_bottom = (hband if hband else (h // 2, h // 2))
    far_left, far_right = (vband if vband else (w // 2, w // 2))
    if up:
        fill(vband[0], vband[1], 0, far_bottom)
    if down:
        fill(vband[0], vband[1], far_top, h - 1)
    if left:
        fill(0, far_right, hband[0], hband[1])
    if right:
        fill(far_left, w - 1, hband[0], hband[1])

    # A double line's gap runs on through the junction when the line goes
    # straight on, meets the other axis' gap when that is double, and stops
    # at a single stroke that crosses it.
    if vgap:
        if (up and down) or not hstyle:
            top, bottom = 0, h - 1
        elif hstyle == 2:
            top, bottom = (0, hgap[1]) if up else (hgap[0], h - 1)
        elif hstyle == 1:
            top, bottom = (0, hband[0] - 1) if up else (hband[1] + 1, h - 1)
        fill(vgap[0], vgap[1], top, bottom, 0)
    if hgap:
        if (left and right) or not vstyle:
            x0, x1 = 0, w - 1
        elif vstyle == 2:
            x0, x1 = (0, vgap[1]) if left else (vgap[0], w - 1)
        elif vstyle == 1:
            x0, x1 = (0, vband[0] - 1) if left else (vband[1] + 1, w - 1)
        fill(x0, x1, hgap[0], hgap[1], 0)
    # A single line that goes straight on crosses whatever it meets.
    if vstyle == 1 and up and down:
        fill(vband[0], vband[1], 0, h - 1)
    if hstyle == 1 and left and right:
        fill(0, w - 1, hband[0], hband[1])
    return g


def shade(width, height, level):
    """B0h-B2h: light, medium and dark shade. Light is a sparse lattice that
    repeats across cells (period 4 where the width allows, else 5), dark its
    inverse, medium a checkerboard."""
    g = blank(width, height)
    for y in range(height):
        for x in range(width):
            if level == 2:
                on = (x + y) % 2 == 0
            else:
                if width % 4 == 0:
                    light = x % 4 == (2 if y % 2 == 0 else 0)
                else:
                    light = (x - 2 * y) % 5 == 0
                on = light if level == 1 else not light
            g[y][x] = int(on)
    return g


def blocks(width, height, split):
    """DBh-DFh. `split` is the first row of the lower half block."""
    full = [[1] * width for _ in range(height)]
    lower = [[int(y >= split)] * width for y in range(height)]
    upper = [[int(y < split)] * width for y in range(height)]
    half = width // 2
    left = [[int(x < half) for x in range(width)] for _ in range(height)]
    right = [[int(x >= half) for x in range(width)] for _ in range(height)]
    return {0xDB: full, 0xDC: lower, 0xDD: left, 0xDE: right, 0xDF: upper}


def graphics(code, geo, split):
    if code in BOX:
        return box(geo, BOX[code])
    if 0xB0 <= code <= 0xB2:
        return shade(geo.width, geo.height, code - 0xAF)
    if 0xDB <= code <= 0xDF:
        return blocks(geo.width, geo.height, split)[code]
    return None


# ---------------------------------------------------------------------------
# Fitting the 14-row VGA glyphs into 12 rows, and then into 11.


def floats(g):
    """Ink that ends well above the baseline (quotes, superscripts)."""
    rows = ink_rows(g)
    return rows and rows[-1] <= 8


def remove_rows(g, count, candidates):
    """Takes out `count` rows, each time the candidate row that its neighbours
    best stand in for (an exact repeat costs nothing); ties go to the row
    nearest the middle of the candidates."""
    g = [row[:] for row in g]
    candidates = list(candidates)
    for _ in range(count):
        middle = (candidates[0] + candidates[-1]) / 2

        def cost(y):
            def diff(a, b):
                return sum(p != q for p, q in zip(a, b))

            near = [g[n] for n in (y - 1, y + 1) if 0 <= n < len(g)]
            return (min(diff(g[y], n) for n in near), abs(y - middle))

        y = min(candidates, key=cost)
        del g[y]
        candidates = [c if c < y else c - 1 for c in candidates if c != y]
    return g


def fit_12(g14, ch):
    """The 8x12 base: rows 2-13 of the 14-row glyph (capitals on 0-9,
    descenders on 10-11). Glyphs reaching into rows 0-1 keep their ink:
    floating ones move down, capitals with accents give up repeated rows of
    their body, lowercase accents lose their top row."""
    rows = ink_rows(g14)
    if not rows or rows[0] >= 2:
        return g14[2:]
    if floats(g14):
        return g14[rows[0] : rows[0] + 12]
    if unicodedata.category(ch) == "Ll":
        return g14[2:]
    g = g14[rows[0] :]
    return remove_rows(g, len(g) - 12, range(1, 12 - rows[0]))


def fit_11(g12):
    """10x11: one row out of the x-height band (rows 3-9), so capitals are 9
    rows and small letters 6, with the baseline on row 8."""
    return remove_rows(g12, 1, range(3, 10))


# ---------------------------------------------------------------------------


def build(sources):
    vga8, vga14 = sources
    fonts = {}

    geo8 = Geometry(8, 8, 2, 4)
    font8 = []
    for code in range(FIRST, LAST + 1):
        g = graphics(code, geo8, 4)
        if g is None:
            g = source_glyph(vga8, DRAWN_8, unicode_of(code))
        font8.append(g)
    fonts[0x0808] = (8, 8, font8)

    base = {}
    for code in range(FIRST, LAST + 1):
        ch = unicode_of(code)
        base[code] = fit_12(source_glyph(vga14, DRAWN_14, ch), ch)

    geo16 = Geometry(16, 12, 4, 6)
    font16 = []
    for code in range(FIRST, LAST + 1):
        g = graphics(code, geo16, 6)
        if g is None:
            g = [[p for p in row for _ in (0, 1)] for row in base[code]]
        font16.append(g)
    fonts[0x100C] = (16, 12, font16)

    geo10 = Geometry(10, 11, 2, 5)
    font10 = []
    for code in range(FIRST, LAST + 1):
        g = graphics(code, geo10, 6)
        if g is None:
            ch = unicode_of(code)
            g = art(DRAWN_11[ch], 8, 11) if ch in DRAWN_11 else fit_11(base[code])
            g = [[0] + row + [0] for row in g]
            if code == ord("_"):  # underlines run on from cell to cell
                g = [[1] * 10 if any(row) else row for row in g]
        font10.append(g)
    fonts[0x0A0B] = (10, 11, font10)

    for width, height, glyphs in fonts.values():
        for g in glyphs:
            assert len(g) == height and all(len(row) == width for row in g)
    return fonts


def encode(g, width):
    out = []
    for row in g:
        for byte in range((width + 7) // 8):
            value = 0
            for bit in range(8):
                x = byte * 8 + bit
                if x < width and row[x]:
                    value |= 0x80 >> bit
            out.append(value)
    return out


HEADER = """\
// Generated by tools/fontgen/fontgen.py; do not edit. Re-run it instead.
//
// Glyphs of code page 437 from 20h to FFh for the graphics service's fonts
// 0808h, 0A0Bh and 100Ch, derived from the console fonts of Debian's
// console-setup-linux {version}:
//   {vga8}   the 8x8 font 0808h, but for the glyphs named below;
//   {vga14}  cut to 8x12, then doubled across for 100Ch and
//                      squeezed to 8x11 in a 10x11 cell for 0A0Bh.
// Licence of the sources, from /usr/share/doc/console-setup-linux/copyright:
//   "All console fonts are public domain by nature."
// Box drawing, shades and blocks (B0h-DFh) are generated for each cell. The
// generator also draws what the sources lack or get wrong: the peseta,
// infinity, intersection and identity signs and superscript n, and for 0808h
// the Greek letters; the reversed not sign is the not sign mirrored.
"""


def emit(fonts, version):
    lines = [HEADER.format(version=version, vga8=VGA8, vga14=VGA14)]
    lines.append('#include "palmtop/fonts/font_data.h"\n')
    lines.append("namespace palmtop::font_data {\n")
    names = {0x0808: "kGlyphs8x8", 0x0A0B: "kGlyphs10x11", 0x100C: "kGlyphs16x12"}
    lines.append("// clang-format off")
    for fid, (width, height, glyphs) in fonts.items():
        lines.append(f"const std::array<uint8_t, {len(glyphs)} * {height * ((width + 7) // 8)}> "
                     f"{names[fid]} = {{")
        for code, g in enumerate(glyphs, FIRST):
            data = ", ".join(f"0x{b:02X}" for b in encode(g, width))
            lines.append(f"  {data},  // {code:02X}h")
        lines.append("};")
    lines.append("// clang-format on\n")
    lines.append("}  // namespace palmtop::font_data")
    return "\n".join(lines) + "\n"


def write_pbm(path, pixels):
    height, width = len(pixels), len(pixels[0])
    with open(path, "wb") as f:
        f.write(f"P4\n{width} {height}\n".encode())
        for row in pixels:
            for x in range(0, width, 8):
                f.write(bytes([sum(row[x + i] << (7 - i) for i in range(8) if x + i < width)]))


SAMPLE = [
    "The quick brown fox jumps over the lazy dog.",
    "THE QUICK BROWN FOX 0123456789 (){}[]<>!?@#$%&*",
    "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00e9\u00e8\u00e7\u00f1\u00c7\u00c9\u00c5\u00e5\u00e6"
    "\u00c6\u00d1 \u00a3\u00a5\u0192 \u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6"
    "\u0398\u03a9\u03b4 \u00b1\u2265\u2264\u00f7\u2248\u00b0\u221a\u207f\u00b2\u20a7\u2310"
    "\u221e\u2229\u2261",
    "MOSAK  LOOKSEE  C:\\_DAT\\ICONS\\FILE_NAME.ICN  gjpqy",
    "\u2554\u2550\u2566\u2550\u2557\u250c\u2500\u252c\u2500\u2510\u2552\u2550\u2564\u2550\u2555"
    "\u2553\u2500\u2565\u2500\u2556 \u2591\u2591\u2592\u2592\u2593\u2593\u2588\u2588\u2584\u2580"
    "\u258c\u2590",
    "\u2551 \u2551 \u2551\u2502 \u2502 \u2502\u2502 \u2502 \u2502\u2551 \u2551 \u2551",
    "\u2560\u2550\u256c\u2550\u2563\u251c\u2500\u253c\u2500\u2524\u255e\u2550\u256a\u2550\u2561"
    "\u255f\u2500\u256b\u2500\u2562 \u2591\u2591\u2592\u2592\u2593\u2593\u2588\u2588\u2580\u2584"
    "\u2590\u258c",
    "\u255a\u2550\u2569\u2550\u255d\u2514\u2500\u2534\u2500\u2518\u2558\u2550\u2567\u2550\u255b"
    "\u2559\u2500\u2568\u2500\u255c \u2320 \u2588\u2580\u2588\u2584\u2588\u2588",
    "                      \u2321 \u2584\u2588\u2580\u2588\u2580\u2584",
]


def preview(fonts, folder):
    """A sheet per font: every glyph 16 to a row in a grid, then sample text."""
    os.makedirs(folder, exist_ok=True)
    to_code = {unicode_of(c): c for c in range(FIRST, LAST + 1)}
    for fid, (width, height, glyphs) in fonts.items():
        columns = max(len(s) for s in SAMPLE)
        grid_w = 16 * (width + 1) + 1
        sheet_w = max(grid_w, columns * width) + 4
        rows = []
        for r in range(14):
            band = blank(sheet_w, height + 1)
            for i in range(16):
                g = glyphs[r * 16 + i]
                for y in range(height):
                    for x in range(width):
                        band[y + 1][2 + i * (width + 1) + x] = g[y][x]
            rows += band
        rows += blank(sheet_w, 4)
        for text in SAMPLE:
            band = blank(sheet_w, height)
            for i, ch in enumerate(text):
                g = glyphs[to_code[ch] - FIRST]
                for y in range(height):
                    for x in range(width):
                        band[y][2 + i * width + x] = g[y][x]
            rows += band
        rows += blank(sheet_w, 2)
        write_pbm(os.path.join(folder, f"font_{fid:04X}.pbm"), rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.join(here, "..", "..", "palmtop", "fonts", "font_data.cpp")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default=CONSOLE_FONTS, help="folder of the console fonts")
    parser.add_argument("--version", default=None, help="console-setup-linux version to cite")
    parser.add_argument("--out", default=default_out)
    parser.add_argument("--preview", help="also write PBM sheets of the fonts to this folder")
    args = parser.parse_args()

    sources = [read_psf(os.path.join(args.fonts, name)) for name in (VGA8, VGA14)]
    fonts = build(sources)
    version = args.version or package_version("console-setup-linux")
    with open(os.path.normpath(args.out), "w") as f:
        f.write(emit(fonts, version))
    if args.preview:
        preview(fonts, args.preview)


def package_version(package):
    try:
        with open("/var/lib/dpkg/status", encoding="utf-8") as f:
            stanza = f.read().split(f"Package: {package}\n", 1)[1].split("\n\n", 1)[0]
        return next(line.split(": ", 1)[1] for line in stanza.splitlines()
                    if line.startswith("Version: "))
    except (OSError, IndexError, StopIteration):
        return "(version unknown)"


if __name__ == "__main__":
    main()
