#!/usr/bin/env python3
"""Packs drive folders (C, D, ... under ROOT) into one file for the web page.

Format, little-endian: b"PDRV1\\n", then per entry: kind (1 directory,
2 file), u16 path length, the path (UTF-8, "C/BIN/MOSAK.CFG"), u32 mode bits,
u32 modification time (seconds), u32 size, the bytes. A program's file
(BIN/*.EXE) becomes a stub naming the module's program.
"""
import os
import struct
import sys

PROGRAMS = {"MOSAK.EXE": "MOSAK", "LOOKSEE.EXE": "LOOKSEE", "ICN200LX.EXE": "ICNEDIT",
            "ICNSAVER.EXE": "ICNSAVER"}


def main():
    root, out = sys.argv[1], sys.argv[2]
    chunks = [b"PDRV1\n"]
    for drive in sorted(os.listdir(root)):
        top = os.path.join(root, drive)
        if len(drive) != 1 or not os.path.isdir(top):
            continue
        for folder, dirs, files in os.walk(top):
            dirs.sort()
            rel = os.path.relpath(folder, root).replace(os.sep, "/")
            info = os.stat(folder)
            chunks.append(entry(1, rel, info.st_mode & 0o777, int(info.st_mtime), b""))
            for name in sorted(files):
                if name.startswith(".made"):
                    continue
                path = os.path.join(folder, name)
                info = os.stat(path)
                if name in PROGRAMS and os.path.basename(folder) == "BIN":
                    data = ("PALMTOP-WEB " + PROGRAMS[name] + "\n").encode()
                else:
                    with open(path, "rb") as f:
                        data = f.read()
                chunks.append(entry(2, rel + "/" + name, info.st_mode & 0o777,
                                    int(info.st_mtime), data))
    with open(out, "wb") as f:
        f.write(b"".join(chunks))


def entry(kind, path, mode, mtime, data):
    name = path.encode()
    return struct.pack("<BH", kind, len(name)) + name + struct.pack("<III", mode, mtime,
                                                                     len(data)) + data


if __name__ == "__main__":
    main()
