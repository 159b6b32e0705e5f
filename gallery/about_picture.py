#!/usr/bin/env python3
"""Makes the gallery's about picture, 501 x 158 pixels, one bit deep: the
name MOSAK in large letters laid out of mosaic tiles between two small
mosaics of the demo drive's icons, a line of text, and a shelf of icons with
the gallery's own double-frame cursor on one of them.

    python3 gallery/about_picture.py [--preview FILE.png]

Writes gallery/about_picture.txt (the picture as text art, '#' ink, '.'
background) and gallery/about_picture.cpp (the image in the graphics
service's layout, compiled into the program). The icons come from
tools/icnart/art, the small text from the 8x8 font in
palmtop/fonts/font_data.cpp. The picture's top row is ink: the about window
puts it over the last row of its title bar.
"""

import argparse
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ART = os.path.join(ROOT, "tools", "icnart", "art")
FONT = os.path.join(ROOT, "palmtop", "fonts", "font_data.cpp")

WIDTH, HEIGHT = 501, 158

LETTERS = {
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
}
TILE, GAP = 9, 1             # a letter cell: a 9 x 9 tile and a 1-pixel joint
LETTER_GAP = 12
TOP = 8                      # the name and the side mosaics: y 8 to 75

SIDE_LEFT = ["icons/calc", "icons/clock", "icons/floppy", "icons/mail"]
SIDE_RIGHT = ["icons/house", "icons/music", "icons/globe", "icons/smiley"]
SHELF = ["icons/star", "icons/camera", "icons/book", "icons/phone", "icons/sun",
         "tools/rocket", "icons/printer", "icons/tree", "tools/palette", "icons/coffee"]
SHELF_TOP = 114
CELL_W, CELL_H = 50, 40
CURSOR_CELL = 3

TAGLINE = "The icon gallery of the HP 100LX and 200LX"
CREDIT = "Version 1.0 - press any key"


class Picture:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[0] * width for _ in range(height)]

    def set(self, x, y, ink=1):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = ink

    def box(self, x1, y1, x2, y2, ink=1):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.set(x, y, ink)

    def outline(self, x1, y1, x2, y2):
        for x in range(x1, x2 + 1):
            self.set(x, y1)
            self.set(x, y2)
        for y in range(y1, y2 + 1):
            self.set(x1, y)
            self.set(x2, y)

    def blit(self, art, x0, y0):
        for dy, row in enumerate(art):
            for dx, c in enumerate(row):
                if c == "#":
                    self.set(x0 + dx, y0 + dy)


def read_icon(name):
    with open(os.path.join(ART, name + ".txt")) as f:
        rows = [line.rstrip("\r\n") for line in f if line.strip()]
    if len(rows) != 32 or any(len(r) != 44 for r in rows):
        sys.exit("about_picture: %s is not 44 x 32 art" % name)
    return rows


def read_font():
    with open(FONT) as f:
        text = f.read()
    body = re.search(r"kGlyphs8x8\s*=\s*\{(.*?)\};", text, re.S)
    if body is None:
        sys.exit("about_picture: no kGlyphs8x8 in " + FONT)
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", body.group(1))]
    return {0x20 + i: values[8 * i:8 * i + 8] for i in range(len(values) // 8)}


def tile(pic, x, y, kind):
    """One mosaic stone: solid, with a highlight notch, or with a blank pip."""
    pic.box(x, y, x + TILE - 1, y + TILE - 1)
    if kind == 1:
        pic.set(x + 1, y + 1, 0)
        pic.set(x + 2, y + 1, 0)
        pic.set(x + 1, y + 2, 0)
    elif kind == 2:
        pic.box(x + 3, y + 3, x + 4, y + 4, 0)


def draw_name(pic, word):
    pitch = TILE + GAP
    letter_w = 5 * pitch - GAP
    total = len(word) * letter_w + (len(word) - 1) * LETTER_GAP
    x0 = (WIDTH - total) // 2
    for n, ch in enumerate(word):
        lx = x0 + n * (letter_w + LETTER_GAP)
        for r, row in enumerate(LETTERS[ch]):
            for c, cell in enumerate(row):
                if cell == "#":
                    tile(pic, lx + c * pitch, TOP + r * pitch, (r * 5 + c + n) % 2)
    return x0, x0 + total - 1


def draw_side(pic, names, x0):
    for i, name in enumerate(names):
        pic.blit(read_icon(name), x0 + (i % 2) * 48, TOP + (i // 2) * 36)


def draw_text(pic, font, text, y):
    x0 = (WIDTH - 8 * len(text)) // 2
    for i, ch in enumerate(text):
        for dy, bits in enumerate(font[ord(ch)]):
            for dx in range(8):
                if bits & (0x80 >> dx):
                    pic.set(x0 + 8 * i + dx, y + dy)


def draw_shelf(pic, names):
    x0 = (WIDTH - CELL_W * len(names)) // 2
    for i, name in enumerate(names):
        cx = x0 + i * CELL_W
        pic.blit(read_icon(name), cx + 3, SHELF_TOP + 4)
        if i == CURSOR_CELL:
            pic.outline(cx, SHELF_TOP, cx + CELL_W - 1, SHELF_TOP + CELL_H - 1)
            pic.outline(cx + 1, SHELF_TOP + 1, cx + CELL_W - 2, SHELF_TOP + CELL_H - 2)


def compose():
    pic = Picture(WIDTH, HEIGHT)
    pic.box(0, 0, WIDTH - 1, 0)
    left, right = draw_name(pic, "MOSAK")
    draw_side(pic, SIDE_LEFT, left - 8 - 92)
    draw_side(pic, SIDE_RIGHT, right + 9)
    for x in range(6, WIDTH - 6, 2):
        pic.set(x, 84)
    font = read_font()
    draw_text(pic, font, TAGLINE, 90)
    draw_text(pic, font, CREDIT, 101)
    draw_shelf(pic, SHELF)
    return pic


def image_bytes(pic):
    out = bytearray(struct.pack("<4H", 1, 1, pic.width, pic.height))
    for row in pic.rows:
        for x in range(0, pic.width, 8):
            byte = 0
            for bit in range(8):
                if x + bit < pic.width and row[x + bit]:
                    byte |= 0x80 >> bit
            out.append(byte)
    return bytes(out)


def write_cpp(path, data):
    lines = [
        "// Generated by gallery/about_picture.py, which also writes the picture as",
        "// text art to gallery/about_picture.txt; do not edit. Re-run the script.",
        "",
        '#include "gallery/about_picture.h"',
        "",
        "// clang-format off",
        "const std::array<uint8_t, AboutPictureBytes> AboutPicture = {",
    ]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines += ["};", "// clang-format on", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_png(path, pic, scale=2):
    raw = bytearray()
    for row in pic.rows:
        line = bytearray([0])
        for v in row:
            line += bytes([0 if v else 255]) * scale
        raw += bytes(line) * scale
    def chunk(kind, body):
        c = kind + body
        return struct.pack(">I", len(body)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    header = struct.pack(">2I5B", pic.width * scale, pic.height * scale, 8, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--preview", help="also write a PNG preview, twice the size")
    args = parser.parse_args()
    pic = compose()
    data = image_bytes(pic)
    assert len(data) == 8 + HEIGHT * ((WIDTH + 7) // 8) == 9962
    with open(os.path.join(HERE, "about_picture.txt"), "w") as f:
        for row in pic.rows:
            f.write("".join("#" if v else "." for v in row) + "\n")
    write_cpp(os.path.join(HERE, "about_picture.cpp"), data)
    if args.preview:
        write_png(args.preview, pic)


if __name__ == "__main__":
    main()
