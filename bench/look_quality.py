#!/usr/bin/python3
"""How much ico2icn's icons look like their originals, per source family.

    bench/look_quality.py BUILD CORPUS [--rules NAME,...] [--sheet OUT.png]

CORPUS holds one folder per family (bench/gather_corpus.sh makes them). Each
file is made into a 44 x 32 one-bit icon by every rule: ico2icn's own rules
and, for comparison, ImageMagick (-threshold 50%, -monochrome) and netpbm
(pamscale, pamditherbw). Each icon is measured against the greyscale
reference: the source over white, as viewers show its lightness (sRGB luma),
area-scaled to the size the icon gives it.

  tone     SSIM of the icon and the reference, both blurred by a Gaussian of
           sigma 1 pixel (what the eye sees of the dots)
  outline  F1 of edge pixels: the icon's black/white boundaries against the
           reference's edges, each matched within one pixel
  blank    icons all white or all black where the reference has contrast,
           and how many of those ico2icn warned about

The table is printed per family and for all files. The outside tools get the
source flattened on white and scaled to the same size as ico2icn places it.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

W, H = 44, 32
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"

# name: ico2icn options
OUR_RULES = {
    "ours (default)": [],
    "--colours black": ["--colours", "black"],
    "--threshold 128": ["--threshold", "128"],
    "--dither": ["--dither"],
}
OUTSIDE_RULES = ["IM -threshold 50%", "IM -monochrome", "netpbm pamditherbw"]


def placement(width, height):
    """Where ico2icn puts a picture of this size: x, y, w, h."""
    if width == 32 and height == 32:
        return 6, 0, 32, 32
    if width * H >= height * W:
        w, h = W, max(1, (height * W * 2 + width) // (2 * width))
    else:
        w, h = max(1, (width * H * 2 + height) // (2 * height)), H
    return (W - w) // 2, (H - h) // 2, w, h


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, check=False, **kw)


def frames(path):
    """ImageMagick's frames of a file: (index, width, height)."""
    out = run([CONVERT, path, "-format", "%p %w %h\n", "info:"]).stdout.decode()
    result = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            result.append(tuple(int(p) for p in parts))
    return result


def source_frame(path):
    """The largest frame: the reference and the outside tools start there."""
    found = frames(path)
    if not found:
        return None
    return max(found, key=lambda f: (f[1] * f[2], -f[0]))


def flattened(path, frame, size):
    """The frame over white as 8-bit RGB, scaled (area mean) to size."""
    w, h = size
    out = run([CONVERT, f"{path}[{frame}]", "-background", "white", "-alpha", "remove",
               "-alpha", "off", "-colorspace", "sRGB", "-filter", "Box", "-resize",
               f"{w}x{h}!", "-depth", "8", "rgb:-"]).stdout
    if len(out) != w * h * 3:
        return None
    return np.frombuffer(out, np.uint8).reshape(h, w, 3).astype(np.float64)


def luma(rgb):
    return rgb @ np.array([0.2126, 0.7152, 0.0722])


def canvas(part, place, fill):
    x, y, w, h = place
    full = np.full((H, W), fill, np.float64)
    full[y:y + h, x:x + w] = part
    return full


def read_icn(path):
    data = open(path, "rb").read()
    if len(data) != 200:
        return None
    rows = np.frombuffer(data[8:], np.uint8).reshape(32, 6)
    bits = np.unpackbits(rows, axis=1)[:, :W]
    return np.where(bits == 1, 0.0, 255.0)


def gaussian(image, sigma):
    radius = int(3 * sigma + 0.5)
    xs = np.arange(-radius, radius + 1)
    k = np.exp(-xs * xs / (2 * sigma * sigma))
    k /= k.sum()
    pad = np.pad(image, radius, mode="reflect")
    rows = np.apply_along_axis(lambda r: np.convolve(r, k, mode="valid"), 1, pad)
    return np.apply_along_axis(lambda c: np.convolve(c, k, mode="valid"), 0, rows)


def ssim(a, b):
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mu_a, mu_b = gaussian(a, 1.5), gaussian(b, 1.5)
    va = gaussian(a * a, 1.5) - mu_a ** 2
    vb = gaussian(b * b, 1.5) - mu_b ** 2
    cov = gaussian(a * b, 1.5) - mu_a * mu_b
    s = ((2 * mu_a * mu_b + c1) * (2 * cov + c2)) / ((mu_a ** 2 + mu_b ** 2 + c1) * (va + vb + c2))
    return float(s.mean())


def edges_of_grey(grey):
    """Pixels beside a step of at least 64 in lightness."""
    e = np.zeros(grey.shape, bool)
    dx = np.abs(np.diff(grey, axis=1)) >= 64
    dy = np.abs(np.diff(grey, axis=0)) >= 64
    e[:, :-1] |= dx
    e[:, 1:] |= dx
    e[:-1, :] |= dy
    e[1:, :] |= dy
    return e


def grow(mask):
    g = mask.copy()
    g[1:, :] |= mask[:-1, :]
    g[:-1, :] |= mask[1:, :]
    g[:, 1:] |= mask[:, :-1]
    g[:, :-1] |= mask[:, 1:]
    g[1:, 1:] |= mask[:-1, :-1]
    g[:-1, :-1] |= mask[1:, 1:]
    g[1:, :-1] |= mask[:-1, 1:]
    g[:-1, 1:] |= mask[1:, :-1]
    return g


def outline(result, grey):
    ref = edges_of_grey(grey)
    ours = edges_of_grey(result)
    if not ref.any():
        return None
    if not ours.any():
        return 0.0
    precision = (ours & grow(ref)).sum() / ours.sum()
    recall = (ref & grow(ours)).sum() / ref.sum()
    return 0.0 if precision + recall == 0 else float(2 * precision * recall / (precision + recall))


def outside(rule, path, frame, size, work):
    w, h = size
    src = os.path.join(work, "src.png")
    run([CONVERT, f"{path}[{frame}]", "-background", "white", "-alpha", "remove", "-alpha", "off",
         src])
    if rule == "IM -threshold 50%":
        argv = [CONVERT, src, "-resize", f"{w}x{h}!", "-threshold", "50%"]
    elif rule == "IM -monochrome":
        argv = [CONVERT, src, "-resize", f"{w}x{h}!", "-monochrome"]
    else:
        pam = run(["sh", "-c", f"pngtopam '{src}' | pamscale -width {w} -height {h} | "
                   "ppmtopgm | pamditherbw | pamtopnm"]).stdout
        out = run([CONVERT, "pbm:-", "-depth", "8", "gray:-"], input=pam).stdout
        return np.frombuffer(out, np.uint8).reshape(h, w).astype(np.float64) \
            if len(out) == w * h else None
    out = run(argv + ["-depth", "8", "gray:-"]).stdout
    if len(out) != w * h:
        return None
    return np.frombuffer(out, np.uint8).reshape(h, w).astype(np.float64)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("corpus")
    parser.add_argument("--rules", help="comma-separated names of the rules to measure")
    parser.add_argument("--families", help="comma-separated families")
    args = parser.parse_args()
    ico2icn = os.path.join(args.build, "bin", "ico2icn")
    rules = list(OUR_RULES) + OUTSIDE_RULES
    if args.rules:
        rules = [r for r in rules if r in args.rules.split(",")]
    families = sorted(d for d in os.listdir(args.corpus)
                      if os.path.isdir(os.path.join(args.corpus, d)))
    if args.families:
        families = [f for f in families if f in args.families.split(",")]
    totals = {r: [[], [], 0, 0] for r in rules}
    for family in families:
        folder = os.path.join(args.corpus, family)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        cases = []
        for path in files:
            frame = source_frame(path)
            if frame is None:
                continue
            index, fw, fh = frame
            place = placement(fw, fh)
            rgb = flattened(path, index, (place[2], place[3]))
            if rgb is None:
                continue
            cases.append((path, index, place, luma(rgb)))
        if not cases:
            continue
        scores = {r: [[], [], 0, 0] for r in rules}
        with tempfile.TemporaryDirectory() as work:
            for rule in rules:
                warned = set()
                if rule in OUR_RULES:
                    out = os.path.join(work, "out")
                    os.makedirs(out, exist_ok=True)
                    done = run([ico2icn, *OUR_RULES[rule], *[c[0] for c in cases], "-o", out])
                    for line in done.stderr.decode(errors="replace").splitlines():
                        for c in cases:
                            if c[0] in line and ("blank" in line or "ink" in line):
                                warned.add(c[0])
                for path, index, place, grey in cases:
                    x, y, w, h = place
                    if rule in OUR_RULES:
                        name = os.path.splitext(os.path.basename(path))[0] + ".ICN"
                        icn = os.path.join(work, "out", name)
                        full = read_icn(icn) if os.path.exists(icn) else None
                        result = None if full is None else full[y:y + h, x:x + w]
                    else:
                        result = outside(rule, path, index, (w, h), work)
                    if result is None:
                        continue
                    s = scores[rule]
                    s[0].append(ssim(gaussian(result, 1.0), gaussian(grey, 1.0)))
                    o = outline(result, grey)
                    if o is not None:
                        s[1].append(o)
                    contrast = grey.max() - grey.min() >= 64
                    if contrast and (result.min() == result.max()):
                        s[2] += 1
                        s[3] += path in warned
        print(f"\n{family} ({len(cases)} files)")
        print(f"  {'rule':<22} {'tone':>6} {'outline':>8} {'blank/flooded (warned)':>24}")
        for rule in rules:
            s = scores[rule]
            t = totals[rule]
            t[0] += s[0]
            t[1] += s[1]
            t[2] += s[2]
            t[3] += s[3]
            tone = np.mean(s[0]) if s[0] else float("nan")
            line = np.mean(s[1]) if s[1] else float("nan")
            print(f"  {rule:<22} {tone:6.2f} {line:8.2f} {s[2]:>17} ({s[3]})")
    print("\nall families")
    print(f"  {'rule':<22} {'tone':>6} {'outline':>8} {'blank/flooded (warned)':>24}")
    for rule in rules:
        t = totals[rule]
        tone = np.mean(t[0]) if t[0] else float("nan")
        line = np.mean(t[1]) if t[1] else float("nan")
        print(f"  {rule:<22} {tone:6.2f} {line:8.2f} {t[2]:>17} ({t[3]})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
