#!/usr/bin/python3
"""Whether two builds of ico2icn make the same icons, byte for byte.

    bench/look_same.py OLD_BUILD NEW_BUILD [CACHE] [-- OPTIONS...]

Every .ico, .png and .bmp under CACHE/root (default ~/.cache/mosak-corpus,
bench/gather_corpus.sh fills it), photos included, is converted by both
builds' ico2icn with OPTIONS (default: none, the default rule), and again
with --background and with --reverse. Prints how many icons were compared
and lists every input whose icons differ; exits 1 when any do. Meant for a
change that should move no result: a faster rule that must choose as the
old one did.
"""

import argparse
import os
import subprocess
import sys
import tempfile

BATCH = 500  # inputs per ico2icn call


def inputs(cache):
    found = []
    for top, _, names in os.walk(os.path.join(cache, "root")):
        for name in names:
            path = os.path.join(top, name)
            if name.lower().endswith((".ico", ".png", ".bmp")) and os.path.getsize(path) > 0:
                found.append(path)
    return sorted(found)


def convert(ico2icn, options, files, out):
    os.makedirs(out, exist_ok=True)
    for k in range(0, len(files), BATCH):
        subprocess.run([ico2icn, "-q", *options, *files[k : k + BATCH], "-o", out + "/"],
                       capture_output=True, check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("cache", nargs="?", default=os.path.expanduser("~/.cache/mosak-corpus"))
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    files = inputs(args.cache)
    differ = 0
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        # Numbered names: the outputs of files of one name in several folders
        # must not meet.
        named = []
        for k, path in enumerate(files):
            link = os.path.join(work, "in", "%06d%s" % (k, os.path.splitext(path)[1].lower()))
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(path, link)
            named.append(link)
        for extra in ([], ["--background"], ["--reverse"]):
            options = [*args.options, *extra]
            label = " ".join(options) or "(default)"
            old = os.path.join(work, "old")
            new = os.path.join(work, "new")
            subprocess.run(["rm", "-rf", old, new], check=True)
            convert(os.path.join(args.old, "bin", "ico2icn"), options, named, old)
            convert(os.path.join(args.new, "bin", "ico2icn"), options, named, new)
            olds, news = set(os.listdir(old)), set(os.listdir(new))
            for name in sorted(olds ^ news):
                print("%s: only one build wrote %s" % (label, name))
                differ += 1
            same = 0
            for name in sorted(olds & news):
                with open(os.path.join(old, name), "rb") as a, open(os.path.join(new, name), "rb") as b:
                    if a.read() == b.read():
                        same += 1
                    else:
                        index = int(os.path.splitext(name)[0])
                        print("%s: %s differs" % (label, files[index]))
                        differ += 1
            compared += len(olds & news)
            print("%s: %d icons compared, %d the same" % (label, len(olds & news), same))
    print("in all: %d icons compared, %d differ" % (compared, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
