"""Reader for Linux console fonts (PSF 1 and 2, gzipped or not) with their
Unicode tables. A glyph is a list of rows, each a list of 0/1 pixels."""

import gzip
import struct


def _open(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return data


class BitmapFont:
    """width x height cell; glyphs maps a Unicode code point to rows."""

    def __init__(self, name, width, height, glyphs):
        self.name = name
        self.width = width
        self.height = height
        self.glyphs = glyphs

    def get(self, code_point):
        return self.glyphs.get(code_point)


def _rows(data, offset, width, height):
    stride = (width + 7) // 8
    rows = []
    for y in range(height):
        row = data[offset + y * stride : offset + (y + 1) * stride]
        rows.append([(row[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
    return rows


def read_psf(path):
    data = _open(path)
    if data[:2] == b"\x36\x04":
        mode, charsize = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, height, header = 8, charsize, 4
        has_table = bool(mode & 6)
        table_at = header + count * charsize

        def entries(pos):
            # Per glyph: UCS-2 values, 0xFFFE starts sequences, 0xFFFF ends.
            codes, in_seq = [], False
            while True:
                (v,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if v == 0xFFFF:
                    return codes, pos
                if v == 0xFFFE:
                    in_seq = True
                elif not in_seq:
                    codes.append(v)

    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, charsize, height, width = struct.unpack_from("<7I", data, 4)
        has_table = bool(flags & 1)
        table_at = header + count * charsize

        def entries(pos):
            # Per glyph: UTF-8 code points, 0xFE starts sequences, 0xFF ends.
            codes, in_seq, start = [], False, pos
            while data[pos] != 0xFF:
                if data[pos] == 0xFE:
                    if not in_seq:
                        codes += [ord(c) for c in data[start:pos].decode("utf-8")]
                    in_seq = True
                pos += 1
            if not in_seq:
                codes += [ord(c) for c in data[start:pos].decode("utf-8")]
            return codes, pos + 1

    else:
        raise ValueError(f"{path}: not a PSF font")
    glyphs = {}
    pos = table_at
    for index in range(count):
        rows = _rows(data, header + index * charsize, width, height)
        if has_table:
            codes, pos = entries(pos)
        else:
            codes = [index]
        for code in codes:
            glyphs.setdefault(code, rows)
    return BitmapFont(path, width, height, glyphs)
