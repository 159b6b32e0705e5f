#!/usr/bin/env python3
"""Checks every #include "..." of every layer against the table of layers in
docs/architecture.md: a file may include its own layer and the layers its
layer lists, and theirs in turn.

    tools/check_layers.py [--root DIR] [--table FILE]

Prints one line per wrong include (file:line, the include, both layers) and
exits 1 when there is one; 2 when the table cannot be read.
"""

import argparse
import os
import re
import sys

MARKER = "<!-- layers:"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CODE = re.compile(r"`([^`]+)`")


def read_table(path):
    """The layers as {name: (entries, direct)}: entries are folders (ending
    in /) or header paths; direct the layers it names."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.startswith(MARKER))
    except StopIteration:
        raise ValueError(f"{path}: no '{MARKER}' line before the table")
    layers = {}
    for line in lines[start + 1:]:
        if not line.strip():
            if layers:
                break
            continue
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or set(cells[0]) <= set("- "):
            continue
        names = CODE.findall(cells[0])
        if not names:
            continue  # the heading row
        layers[names[0]] = (CODE.findall(cells[1]), CODE.findall(cells[2]))
    if not layers:
        raise ValueError(f"{path}: the table after '{MARKER}' has no layers")
    for name, (_, direct) in layers.items():
        for other in direct:
            if other not in layers:
                raise ValueError(f"{path}: layer {name} names {other}, which is not in the table")
    return layers


def closure(layers):
    """Each layer with every layer it may include, its own included."""
    allowed = {}

    def walk(name, seen):
        for other in layers[name][1]:
            if other not in seen:
                seen.add(other)
                walk(other, seen)
        return seen

    for name in layers:
        allowed[name] = walk(name, {name})
    return allowed


def layer_of(path, layers):
    """The layer a path belongs to: an exact header entry, else the longest
    folder entry it lies in; None when it lies in none."""
    best, best_len = None, -1
    for name, (entries, _) in layers.items():
        for entry in entries:
            if entry.endswith("/"):
                if path.startswith(entry) and len(entry) > best_len:
                    best, best_len = name, len(entry)
            elif path == entry:
                return name
    return best


def source_files(root, layers):
    folders = sorted({e for entries, _ in layers.values() for e in entries if e.endswith("/")})
    for folder in folders:
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    full = os.path.join(dirpath, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")
    for entries, _ in layers.values():
        for entry in entries:
            if not entry.endswith("/") and os.path.isfile(os.path.join(root, entry)):
                yield entry


def check(root, layers):
    allowed = closure(layers)
    wrong = []
    seen = set()
    for rel in source_files(root, layers):
        if rel in seen:
            continue
        seen.add(rel)
        mine = layer_of(rel, layers)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = os.path.normpath(os.path.join(os.path.dirname(rel), m.group(1)))
                if "/" in m.group(1) and not m.group(1).startswith("."):
                    target = os.path.normpath(m.group(1))
                target = target.replace(os.sep, "/")
                theirs = layer_of(target, layers)
                if theirs is None or theirs not in allowed[mine]:
                    wrong.append(f'{rel}:{number}: #include "{m.group(1)}": layer {mine} '
                                 f'may not include {theirs or "a file outside the layers"}')
    return wrong


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--table")
    args = parser.parse_args()
    table = args.table or os.path.join(args.root, "docs", "architecture.md")
    try:
        layers = read_table(table)
    except (OSError, ValueError) as e:
        print(f"layers: {e}", file=sys.stderr)
        return 2
    wrong = check(args.root, layers)
    for line in wrong:
        print(line, file=sys.stderr)
    if wrong:
        print(f"layers: {len(wrong)} include(s) cross the layers of {table}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
