#!/usr/bin/python3
"""Contact sheets for docs/batch-tools.md: the same real icons under each rule.

    bench/look_sheets.py BUILD CORPUS OUT_DIR [PER_FAMILY]

For each family of CORPUS (bench/gather_corpus.sh) the first PER_FAMILY
files (default 6) become one row each of docs/images/look-FAMILY.png: the
greyscale reference, then the icon under each rule of bench/look_quality.py,
every cell 44 x 32 at twice its size, with a grey line between cells.
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import look_quality as q  # noqa: E402

SCALE = 2
GAP = 2
COLUMNS = ["reference"] + list(q.OUR_RULES) + q.OUTSIDE_RULES


def cell(image):
    return np.kron(image, np.ones((SCALE, SCALE)))


def main():
    build, corpus, out = sys.argv[1], sys.argv[2], sys.argv[3]
    per = int(sys.argv[4]) if len(sys.argv) > 4 else 6
    ico2icn = os.path.join(build, "bin", "ico2icn")
    os.makedirs(out, exist_ok=True)
    print("columns: " + ", ".join(COLUMNS))
    for family in sorted(os.listdir(corpus)):
        folder = os.path.join(corpus, family)
        if not os.path.isdir(folder):
            continue
        rows = []
        with tempfile.TemporaryDirectory() as work:
            for name in sorted(os.listdir(folder)):
                if len(rows) == per:
                    break
                path = os.path.join(folder, name)
                frame = q.source_frame(path)
                if frame is None:
                    continue
                index, fw, fh = frame
                place = q.placement(fw, fh)
                x, y, w, h = place
                rgb = q.flattened(path, index, (w, h))
                if rgb is None:
                    continue
                cells = [q.canvas(q.luma(rgb), place, 255.0)]
                for rule in COLUMNS[1:]:
                    if rule in q.OUR_RULES:
                        icn = os.path.join(work, "cell.ICN")
                        q.run([ico2icn, "-q", *q.OUR_RULES[rule], path, "-o", icn])
                        full = q.read_icn(icn) if os.path.exists(icn) else None
                    else:
                        part = q.outside(rule, path, index, (w, h), work)
                        full = None if part is None else q.canvas(part, place, 255.0)
                    cells.append(full if full is not None else np.full((q.H, q.W), 128.0))
                rows.append(cells)
        if not rows:
            continue
        cw, ch = q.W * SCALE, q.H * SCALE
        sheet = np.full((len(rows) * (ch + GAP) + GAP, len(COLUMNS) * (cw + GAP) + GAP), 160.0)
        for r, cells in enumerate(rows):
            for c, image in enumerate(cells):
                top, left = GAP + r * (ch + GAP), GAP + c * (cw + GAP)
                sheet[top:top + ch, left:left + cw] = cell(image)
        target = os.path.join(out, f"look-{family}.png")
        pgm = sheet.astype(np.uint8).tobytes()
        header = f"P5 {sheet.shape[1]} {sheet.shape[0]} 255\n".encode()
        subprocess.run([q.CONVERT, "pgm:-", "-strip", "-define", "png:compression-level=9",
                        target], input=header + pgm, check=True)
        print(f"{target}: {len(rows)} icons, {os.path.getsize(target)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
